// The share group: its default objects of name 0, teardown in dependency order, and the draw
// state's references.
#include <gtest/gtest.h>

#include <tg4/Draw.h>
#include <tg4/SharedContext.h>
#include "DriverProgramSupport.h"
#include "LinkTestSupport.h"
#include "TextureTestSupport.h"

namespace {

TEST(DriverShareGroup, ANewGroupHoldsTheObjectsOfNameZero) {
  // Create returns the base type; the cast to SharedContextES is how the test reaches the
  // containers.
  auto* group = static_cast<EGL::SharedContextES*>(EGL::g_SharedContextContainer.Create());
  ASSERT_NE(nullptr, group);
  EGL::NamedObjectContainer* named[] = {&group->m_ProgramContainer, &group->m_TextureContainer,
                                        &group->m_BufferContainer, &group->m_FrameBufferContainer,
                                        &group->m_RenderBufferContainer};
  // Each of the five containers already holds an object named 0, so the first name it hands out is
  // 1.
  for (EGL::NamedObjectContainer* container : named) {
    EXPECT_NE(nullptr, container->GetObject(0, 0));
    EXPECT_EQ(1u, container->GetUnusedName());
  }
  EXPECT_EQ(EGL::ProgramObject::kProgram,
            static_cast<EGL::ProgramObject*>(group->m_ProgramContainer.GetObject(0, 0))->GetKind());
  auto* texture = static_cast<EGL::Texture*>(group->m_TextureContainer.GetObject(0, 0));
  const EGL::TextureLevel* level = texture->GetLevel(0);
  ASSERT_NE(nullptr, level);
  EXPECT_EQ(1, level->GetWidth());
  EXPECT_EQ(1, level->GetHeight());
  // The default texture is a single texel whose bytes are all zero.
  const uint8_t* texel = tg4test::StoredTexel(level, 0, 0);
  for (uint16_t i = 0; i < level->GetBytesPerTexel(); ++i) EXPECT_EQ(0, texel[i]);
  // The group's default program counts as the one live program.
  EXPECT_EQ(1, EGL::Program::GetLiveCount());
  // Releasing the last group empties the global container and ends the default program with it.
  group->Release();
  EXPECT_EQ(nullptr, EGL::g_SharedContextContainer.GetHead());
  EXPECT_EQ(0, EGL::Program::GetLiveCount());
}

TEST(DriverShareGroup, TeardownReleasesWhatObjectsStillAttach) {
  auto* group = static_cast<EGL::SharedContextES*>(EGL::g_SharedContextContainer.Create());
  // kNoName lets the container pick the name; each container here gives 1, since its name-0 object
  // already exists.
  auto* texture = static_cast<EGL::Texture*>(group->m_TextureContainer.Create(uint32_t(EGL::NamedObject::kNoName)));
  ASSERT_NE(nullptr, texture->CreateLevel(0, 0, tg4test::kRgba, tg4test::kUByte, 8, 8));
  auto* fb = static_cast<EGL::FrameBuffer*>(group->m_FrameBufferContainer.Create(uint32_t(EGL::NamedObject::kNoName)));
  // These attachments give the texture and the group's default render buffer references held by
  // another object of the same group.
  fb->GetUnit(0)->SetTexture(texture, 0, 0);
  fb->GetUnit(1)->SetRenderBuffer(static_cast<EGL::RenderBuffer*>(group->m_RenderBufferContainer.GetObject(0, 0)));
  EGL::Program* program = tg4test::ProgramFrom(group->m_ProgramContainer, tg4test::kVertexMain, tg4test::kFragmentMain);
  ASSERT_EQ(1, program->Link());
  auto* buffer = static_cast<EGL::Buffer*>(group->m_BufferContainer.Create(uint32_t(EGL::NamedObject::kNoName)));
  ASSERT_EQ(1, buffer->Alloc(64, EGL::kGlStaticDraw, 0));
  EXPECT_EQ(1u, texture->GetName());
  EXPECT_EQ(1u, fb->GetName());
  EXPECT_EQ(1u, buffer->GetName());
  group->Release();
  // A count of 0 shows that both the linked program and the default one ended with the group.
  EXPECT_EQ(0, EGL::Program::GetLiveCount());
}

TEST(DriverDraw, SlotsHoldOneReferenceEach) {
  EGL::ProgramContainer programs;
  EGL::Program* program = programs.CreateProgram();
  auto* a = new EGL::VertexObject;
  auto* b = new EGL::VertexObject;
  {
    EGL::Draw draw;
    // Present with no program returns 0 without using the null command.
    EXPECT_EQ(0, draw.Present(nullptr));  // no program
    draw.SetProgram(program);
    EXPECT_EQ(program, draw.GetProgram());
    EXPECT_EQ(1, program->GetRefCount());
    draw.SetProgram(program);
    // Setting the same program again keeps one reference.
    EXPECT_EQ(1, program->GetRefCount());
    draw.SetAttribute(0, a);
    draw.SetAttribute(7, b);
    // Slot 8 is ignored: a's count stays 1 and GetAttribute(8) is null.
    draw.SetAttribute(8, a);  // out of range: nothing
    EXPECT_EQ(1, a->GetRefCount());
    EXPECT_EQ(nullptr, draw.GetAttribute(8));
    EXPECT_EQ(b, draw.GetAttribute(7));
    draw.SetAttribute(0, nullptr);
    EXPECT_EQ(0, a->GetRefCount());
    draw.SetAttribute(3, a);
    // kAllAttributes with null clears every slot at once, dropping the references to both a and b.
    draw.SetAttribute(EGL::Draw::kAllAttributes, nullptr);
    EXPECT_EQ(0, a->GetRefCount());
    EXPECT_EQ(0, b->GetRefCount());
    EXPECT_EQ(nullptr, draw.GetAttribute(7));
    draw.SetAttribute(1, b);
    draw.CheckValidation();
  }
  // The Draw's destructor dropped the program and the reference in slot 1 to b.
  EXPECT_EQ(0, program->GetRefCount());
  EXPECT_EQ(0, b->GetRefCount());
  a->Release();
  b->Release();
}

}  // namespace
