// Frame-buffer attachments: the register image of a render buffer or a texture level, what a
// unit reports, reference handover between attachments, and completeness decided by unit 0.
#include <gtest/gtest.h>

#include <tg4/FrameBuffer.h>
#include "TextureTestSupport.h"

namespace {

using namespace tg4test;

// A render buffer as the outside library fills it, with two memories.
EGL::RenderBuffer* FilledRenderBuffer() {
  // A fresh render buffer reports a reference count of 0 until something attaches it. The caller
  // ends it with Release.
  auto* rb = new EGL::RenderBuffer;
  rb->m_Width = 16;
  rb->m_Height = 8;
  rb->m_Stride = 16;
  rb->m_Layout = 0x23;
  rb->m_Format = kWordRGB565;
  rb->m_Samples = 4;
  rb->m_pMemory[0] = __drv_memory_alloc(256, 64);
  rb->m_pMemory[1] = __drv_memory_alloc(256, 64);
  // Index 1 selects the second memory, so the register address and GetMemory below come from
  // m_pMemory[1], not m_pMemory[0].
  rb->m_CurrentIndex = 1;
  return rb;
}

TEST(DriverFrameBufferUnit, RegisterImageOfEachAttachment) {
  EGL::FrameBufferUnit unit;
  // The fields are preloaded with nonzero values, so the checks after show GetRegister clearing
  // each one and returning 0 when nothing is attached.
  EGL::FB_REG reg{0xF5, 0x77, 9, 9, 9};
  EXPECT_EQ(0, unit.GetRegister(&reg));  // nothing attached: cleared
  EXPECT_EQ(0, reg.layout);
  EXPECT_EQ(0, reg.kept);
  EXPECT_EQ(0, reg.stride);
  EXPECT_EQ(0u, reg.address);
  EXPECT_EQ(0u, reg.format);
  // A null register pointer is accepted and returns 0.
  EXPECT_EQ(0, unit.GetRegister(nullptr));

  EGL::RenderBuffer* rb = FilledRenderBuffer();
  unit.SetRenderBuffer(rb);
  reg = {0xF0, 0x77, 0, 0, 0};
  EXPECT_EQ(1, unit.GetRegister(&reg));
  // The layout is merged. The caller's 0xF0 supplies bits 4-7, and rb->m_Layout 0x23 contributes
  // only its low nibble 3, giving 0xF3. The `kept` field passes through untouched.
  EXPECT_EQ(0xF3, reg.layout);  // bits 4-7 kept
  EXPECT_EQ(0x77, reg.kept);
  EXPECT_EQ(16, reg.stride);
  EXPECT_EQ(rb->m_pMemory[1]->GetPhysical(), reg.address);
  EXPECT_EQ(kWordRGB565, reg.format);
  EXPECT_EQ(4u, unit.GetSamples());
  EXPECT_EQ(rb->m_pMemory[1], unit.GetMemory());
  EXPECT_EQ(16u, unit.Width());
  EXPECT_EQ(8u, unit.Height());

  TextureHolder texture;
  EGL::TextureLevel* level = texture->CreateLevel(0, 1, kRgb, kUShort565, 5, 3);
  ASSERT_NE(nullptr, level);
  // Attaching a texture level drops the render buffer, so GetRenderBuffer turns null.
  unit.SetTexture(texture.texture, 1, 7);
  EXPECT_EQ(nullptr, unit.GetRenderBuffer());
  reg = {0xA0, 0, 0, 0, 0};
  EXPECT_EQ(1, unit.GetRegister(&reg));
  // For a texture, the level's swizzle is ORed onto the caller's 0xA0. Stride, address, memory and
  // size come from the level, and samples read 0.
  EXPECT_EQ(0xA0 | level->GetSwizzle(), reg.layout);
  EXPECT_EQ(level->GetStride(), reg.stride);
  EXPECT_EQ(level->GetPhysical(), reg.address);
  EXPECT_EQ(kWordRGB565, reg.format);
  EXPECT_EQ(0u, unit.GetSamples());
  EXPECT_EQ(level->GetMemory(), unit.GetMemory());
  EXPECT_EQ(5u, unit.Width());
  EXPECT_EQ(3u, unit.Height());

  // A missing or compressed level leaves the image as it was.
  unit.SetTexture(texture.texture, 2, 0);
  // Level 2 does not exist yet, so GetRegister returns 0 and leaves every field as the caller set
  // it (stride 3 here). Memory and width read as empty.
  reg = {1, 2, 3, 4, 5};
  EXPECT_EQ(0, unit.GetRegister(&reg));
  EXPECT_EQ(3, reg.stride);
  EXPECT_EQ(nullptr, unit.GetMemory());
  EXPECT_EQ(0u, unit.Width());
  // Once level 2 exists but is ETC1, the result is still 0 and the address stays 4.
  ASSERT_NE(nullptr, texture->CreateLevel(0, 2, kEtc1, kUByte, 8, 8));
  EXPECT_EQ(0, unit.GetRegister(&reg));
  EXPECT_EQ(4u, reg.address);

  // The render buffer was already detached by SetTexture, so the test's own Release at the end is
  // what ends rb.
  unit.ReleaseBuffer();
  EXPECT_EQ(nullptr, unit.GetTexture());
  EXPECT_EQ(0, unit.GetLevel());
  rb->Release();
}

TEST(DriverFrameBufferUnit, AttachingTakesOneReferenceAndDropsTheOther) {
  EGL::RenderBuffer* rb = FilledRenderBuffer();
  TextureHolder texture;
  {
    EGL::FrameBufferUnit unit;
    unit.SetRenderBuffer(rb);
    // Setting the same render buffer again keeps the count at 1, not 2.
    unit.SetRenderBuffer(rb);  // the same object: nothing changes
    EXPECT_EQ(1, rb->GetRefCount());
    unit.SetTexture(texture.texture, 0, 0);
    // Switching to a texture releases the render buffer (1 to 0) and takes one texture reference.
    EXPECT_EQ(0, rb->GetRefCount());
    EXPECT_EQ(1, texture->GetRefCount());
    // Setting the same texture with another level changes only the level; the texture's count
    // stays 1.
    unit.SetTexture(texture.texture, 3, 0);
    EXPECT_EQ(1, texture->GetRefCount());
    EXPECT_EQ(3, unit.GetLevel());
    unit.SetRenderBuffer(rb);
    EXPECT_EQ(0, texture->GetRefCount());
  }
  // Leaving the scope destroys the unit, which drops the reference taken by the last
  // SetRenderBuffer, so the count goes from 1 to 0.
  EXPECT_EQ(0, rb->GetRefCount());
  rb->Release();
}

TEST(DriverFrameBuffer, CompletenessIsDecidedByUnitZero) {
  TextureHolder rgb;
  ASSERT_NE(nullptr, rgb->CreateLevel(0, 0, kRgba, kUByte, 4, 4));
  TextureHolder etc1;
  ASSERT_NE(nullptr, etc1->CreateLevel(0, 0, kEtc1, kUByte, 8, 8));
  EGL::RenderBuffer* rb = FilledRenderBuffer();

  enum Attach { kNothing, kRenderBuffer, kTexture, kMissingLevel, kEtc1, kOnlyUnit1 };
  // Each pair is an attachment and its expected Completeness. Only a render buffer or an existing
  // uncompressed level on unit 0 gives 1. A missing level, an ETC1 level, or an attachment on unit
  // 1 alone gives 0.
  const std::pair<Attach, int> cases[] = {{kNothing, 0},      {kRenderBuffer, 1}, {kTexture, 1},
                                          {kMissingLevel, 0}, {kEtc1, 0},         {kOnlyUnit1, 0}};
  for (const auto& c : cases) {
    auto* fb = new EGL::FrameBuffer;
    EGL::FrameBufferUnit* unit0 = fb->GetUnit(0);
    switch (c.first) {
      case kNothing: break;
      case kRenderBuffer: unit0->SetRenderBuffer(rb); break;
      case kTexture: unit0->SetTexture(rgb.texture, 0, 0); break;
      case kMissingLevel: unit0->SetTexture(rgb.texture, 1, 0); break;
      case kEtc1: unit0->SetTexture(etc1.texture, 0, 0); break;
      case kOnlyUnit1: fb->GetUnit(1)->SetRenderBuffer(rb); break;
    }
    EXPECT_EQ(c.second, fb->Completeness()) << c.first;
    // Completeness also stores its answer in m_Complete.
    EXPECT_EQ(c.second, fb->m_Complete) << c.first;
    fb->ReleaseBuffers();
    // Both outcomes must hold with the attachments gone, so a 1 here can only come from the value
    // kept in m_Complete.
    EXPECT_EQ(c.second, fb->Completeness()) << c.first;  // known complete stays so
    fb->Release();
  }
  // GetUnit(4) returns null rather than a unit.
  EXPECT_EQ(nullptr, EGL::FrameBuffer().GetUnit(4));
  // Every frame buffer dropped rb, through ReleaseBuffers or Release, so only the test's reference
  // is left to end.
  EXPECT_EQ(0, rb->GetRefCount());
  rb->Release();
}

}  // namespace
