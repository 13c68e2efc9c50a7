// Driver programs: attach and detach rules, the container's GL errors, the info log, bindings,
// the hook chain, and Link filling the register block and device memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <tg4/Program.h>
#include "DriverProgramSupport.h"
#include "LinkTestSupport.h"
#include "pxgpu/host/GpuSimControl.h"

namespace {

using EGL::kFragmentShader;
using EGL::kVertexShader;
using tg4test::kFragmentMain;
using tg4test::kVertexMain;

// Each test gets its own container; the stack shared by programs is gone with the last one.
class DriverProgram : public ::testing::Test {
 protected:
  // ReleaseAll must come before the checks. Programs left in the container would keep the live
  // count above 0 and the shared stack allocated.
  void TearDown() override {
    container.ReleaseAll();
    EXPECT_EQ(0, EGL::Program::GetLiveCount());
    EXPECT_EQ(nullptr, EGL::Program::GetSharedStack());
  }
  EGL::ProgramContainer container;
};

TEST_F(DriverProgram, AttachAndDetachRules) {
  EGL::Program* program = container.CreateProgram();
  EGL::Shader* vertex = container.CreateShader(kVertexShader);
  EGL::Shader* second = container.CreateShader(kVertexShader);
  EGL::Shader* fragment = container.CreateShader(kFragmentShader);
  // Attaching null returns 0.
  EXPECT_EQ(0, program->AttachShader(nullptr));
  EXPECT_EQ(0, program->AttachShader(vertex));
  // A second shader of the same stage is refused with GL_INVALID_OPERATION (0x502), and the first
  // one stays attached.
  EXPECT_EQ(0x502, program->AttachShader(second));
  EXPECT_EQ(vertex, program->GetVertexShader());
  EXPECT_EQ(0, program->AttachShader(fragment));
  EXPECT_EQ(fragment, program->GetFragmentShader());
  EXPECT_EQ(0, program->GetLinkStatus());
  // Attaching sets the link-requested flag without linking, so the link status stays 0.
  EXPECT_EQ(1, program->GetLinkRequested());

  // Detaching null gives GL_INVALID_VALUE (0x501); detaching a shader that is not attached gives
  // 0x502.
  EXPECT_EQ(0x501, program->DetachShader(nullptr));
  EXPECT_EQ(0x502, program->DetachShader(second));
  // A deleted shader lives on while the program holds it.
  EXPECT_EQ(0, container.DeleteShader(vertex->GetName()));
  EXPECT_EQ(1, vertex->IsDeleted());
  // Deleting marks the shader and drops it to a count of 0, yet the program can still detach it
  // below.
  EXPECT_EQ(0, vertex->GetRefCount());
  EXPECT_EQ(0, program->DetachShader(vertex));
  EXPECT_EQ(nullptr, program->GetVertexShader());
  EXPECT_EQ(0, program->DetachShader(fragment));
  // A second detach of the same shader fails with 0x502.
  EXPECT_EQ(0x502, program->DetachShader(fragment));
  // The vertex slot is empty again, so the vertex shader refused earlier now attaches.
  EXPECT_EQ(0, program->AttachShader(second));
}

TEST_F(DriverProgram, ContainerAnswersWithGlErrors) {
  // Shaders and programs draw names from one space: the first object gets 0, the next ones 1 and
  // 2.
  EGL::Program* program0 = container.CreateProgram();  // name 0, as in a share group
  EGL::Shader* shader = container.CreateShader(kVertexShader);
  EGL::Program* program = container.CreateProgram();
  ASSERT_EQ(0u, program0->GetName());
  ASSERT_EQ(1u, shader->GetName());
  ASSERT_EQ(2u, program->GetName());
  EXPECT_EQ(nullptr, container.CreateShader(EGL::SHADER_TYPE(0x1234)));

  // Deletes here are the refused ones (or name 0, which does nothing); -1: not tried.
  struct Case {
    uint32_t name;
    int getShader, getProgram, deleteShader, deleteProgram;
  };
  // Each row gives a name and the codes expected from GetShader, GetProgram, DeleteShader and
  // DeleteProgram. Looking up name 0 gives 0x501. Unknown name 7 gives 0x501 everywhere. Asking
  // for a name as the wrong kind gives 0x502.
  const Case cases[] = {
      {0, 0x501, 0x501, 0, 0},
      {7, 0x501, 0x501, 0x501, 0x501},
      {1, 0, 0x502, -1, 0x502},
      {2, 0x502, 0, 0x502, -1},
  };
  for (const Case& c : cases) {
    // The pointers are preloaded with valid objects, so a refusal visibly writes null.
    EGL::Shader* s = shader;  // a refusal must clear it
    EGL::Program* p = program;
    EXPECT_EQ(c.getShader, container.GetShader(c.name, &s)) << c.name;
    EXPECT_EQ(c.getShader == 0 ? shader : nullptr, s) << c.name;
    EXPECT_EQ(c.getProgram, container.GetProgram(c.name, &p)) << c.name;
    EXPECT_EQ(c.getProgram == 0 ? program : nullptr, p) << c.name;
    if (c.deleteShader != -1) { EXPECT_EQ(c.deleteShader, container.DeleteShader(c.name)) << c.name; }
    if (c.deleteProgram != -1) { EXPECT_EQ(c.deleteProgram, container.DeleteProgram(c.name)) << c.name; }
  }
  // The object named 0 is still there, so the deletes of name 0 did nothing.
  EXPECT_EQ(program0, container.GetObject(0, 0));
  EXPECT_EQ(0, shader->IsDeleted());
  EXPECT_EQ(0, program->IsDeleted());
  EXPECT_EQ(0, container.DeleteShader(1));
  // A deleted name is unknown (0x501), and a null out pointer is accepted.
  EXPECT_EQ(0x501, container.GetShader(1, nullptr));
  EXPECT_EQ(0, container.DeleteProgram(2));
  EXPECT_EQ(0x501, container.DeleteProgram(2));
  // With both 1 and 2 free, 1 is returned.
  EXPECT_EQ(1u, container.GetUnusedName());  // freed names are handed out again
}

TEST_F(DriverProgram, ReleaseAllDropsProgramsBeforeTheirShaders) {
  // The shaders sit nearer the head than their program: a plain walk would release them until
  // gone while the program still holds them.
  EGL::Program* program = tg4test::ProgramFrom(container, kVertexMain, kFragmentMain);
  EGL::Program* holder = container.CreateProgram();
  // The holder takes a second reference to the vertex shader. That shader can therefore only be
  // freed once both programs are gone.
  ASSERT_EQ(0, holder->AttachShader(program->GetVertexShader()));
  program->AddRef();  // another holder: released until gone all the same
  container.ReleaseAll();
  // A null head shows that every object left the container.
  EXPECT_EQ(nullptr, container.GetHead());
}

TEST_F(DriverProgram, GetLogCopiesWhatFits) {
  EGL::Program* program = container.CreateProgram();
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  // An empty log copies nothing and returns 0.
  EXPECT_EQ(0, program->GetLog(sizeof buffer, buffer));  // empty log
  program->GetInfoLog().Append("0123456789");
  EXPECT_EQ(10, program->GetLogLength());
  // A null buffer, a size of 0 or a negative size each copy nothing and return 0, so buffer[0]
  // keeps its '#'.
  EXPECT_EQ(0, program->GetLog(4, nullptr));
  EXPECT_EQ(0, program->GetLog(0, buffer));
  EXPECT_EQ(0, program->GetLog(-5, buffer));
  EXPECT_EQ('#', buffer[0]);
  // Size 4 copies 3 characters plus the NUL and returns 3, the count without the NUL. The byte
  // after stays '#'.
  EXPECT_EQ(3, program->GetLog(4, buffer));
  EXPECT_EQ(std::string("012\0#", 5), std::string(buffer, 5));
  // Size 1 leaves room only for the NUL, so 0 characters are copied.
  EXPECT_EQ(0, program->GetLog(1, buffer));
  EXPECT_EQ('\0', buffer[0]);
  // A buffer larger than the log gets all 10 characters.
  EXPECT_EQ(10, program->GetLog(sizeof buffer, buffer));
  EXPECT_STREQ("0123456789", buffer);
}

// Records the order in which the hooks ran.
std::vector<int> g_calls;
// Raised in the constructor and lowered in the destructor, so the test can see when the program's
// release destroys the whole chain.
int g_hooksAlive = 0;
struct Hook : EGL::ProgramAction {
  explicit Hook(int id) : id(id) { ++g_hooksAlive; }
  ~Hook() override { --g_hooksAlive; }
  void OnLink(EGL::Program*) override { g_calls.push_back(id); }
  // OnApply records the negative id, so any apply during Link would show in g_calls.
  void OnApply(EGL::Program*, EGL::Command*) override { g_calls.push_back(-id); }
  int id;
};

TEST_F(DriverProgram, HooksRunInChainOrderAfterEachLinkAndGoWithTheProgram) {
  g_calls.clear();
  auto* first = new Hook(1);
  auto* second = new Hook(2);
  auto* third = new Hook(3);
  // AddLink appends at the end of the chain and skips an action already in it.
  first->AddLink(second);
  first->AddLink(third);   // appended after the second
  first->AddLink(second);  // already in the chain: ignored
  // After these releases only the chain keeps second and third alive, as the g_hooksAlive check at
  // the end confirms.
  second->Release();
  third->Release();
  EXPECT_EQ(second, first->GetNextAction());
  EXPECT_EQ(third, second->GetNextAction());
  EXPECT_EQ(nullptr, third->GetNextAction());

  EGL::Program* program = tg4test::ProgramFrom(container, kVertexMain, kFragmentMain);
  program->SetAction(first);
  // From here on only the program keeps the head of the chain alive.
  first->Release();
  ASSERT_EQ(1, program->Link());
  // OnLink ran once per hook, from the head down, and no OnApply ran during Link.
  EXPECT_EQ((std::vector<int>{1, 2, 3}), g_calls);
  // Clearing the action drops the last reference to the head, and the rest of the chain goes with
  // it.
  program->SetAction(nullptr);
  EXPECT_EQ(0, g_hooksAlive);
}

TEST_F(DriverProgram, BindingsReachTheLinker) {
  const std::string vertex =
      tg4test::VertexWith(".section attribute\na: .type vec4\nb: .type vec4\n.export a\n.export b\n");
  EGL::Program* program = tg4test::ProgramFrom(container, vertex, kFragmentMain);
  // A null name is GL_INVALID_VALUE.
  EXPECT_EQ(0x501, program->BindAttributeLocation(1, nullptr));
  EXPECT_EQ(0, program->BindAttributeLocation(5, "b"));
  EXPECT_EQ(0, program->BindAttributeLocation(2, "a"));
  ASSERT_EQ(1, program->Link()) << program->GetInfoLog().GetText();
  EXPECT_EQ(2, program->GetActiveAttributeLocation("a"));
  EXPECT_EQ(5, program->GetActiveAttributeLocation("b"));
  // 0x24 sets bits 2 and 5, one bit for each bound location.
  EXPECT_EQ(0x24u, program->GetAttributeMask());

  int length = -1, size = -1;
  uint32_t type = 0;
  char name[8] = "";
  // The type 0x8B52 is GL_FLOAT_VEC4, matching `.type vec4`. Length 1 is the one-letter name
  // without its NUL.
  EXPECT_EQ(0, program->GetActiveAttribute(0, sizeof name, &length, &size, &type, name));
  EXPECT_EQ(1, size);
  EXPECT_EQ(0x8B52u, type);
  EXPECT_EQ(1, length);
  length = size = -1;
  // Index 2 is past the two attributes. The call returns 0 and leaves length and size untouched.
  EXPECT_EQ(0, program->GetActiveAttribute(2, sizeof name, &length, &size, &type, name));  // no such index
  EXPECT_EQ(-1, length);
  EXPECT_EQ(-1, size);
}

TEST_F(DriverProgram, LinkErrorsReachTheInfoLog) {
  EGL::Program* program = tg4test::ProgramFrom(container, kVertexMain, kFragmentMain);
  // Every call is accepted, even for the same name, and each one is kept. The linker therefore
  // sees 33 bindings and refuses them.
  for (uint32_t i = 0; i < 33; ++i) ASSERT_EQ(0, program->BindAttributeLocation(i % 8, "a"));
  EXPECT_EQ(0, program->Link());
  EXPECT_EQ(0, program->GetLinkStatus());
  EXPECT_EQ(0, program->IsValid());
  const std::string expected = "*E: tg4_link(1371): too many attribute bindings(33)\n";
  // GetLogLength does not count the NUL, so it equals the message's size.
  EXPECT_EQ(int(expected.size()), program->GetLogLength());
  EXPECT_STREQ(expected.c_str(), program->GetInfoLog().GetText());
}

TEST_F(DriverProgram, ALinkWithoutTwoValidShadersFailsAndKeepsTheStatus) {
  EGL::Program* program = tg4test::ProgramFrom(container, kVertexMain, kFragmentMain);
  ASSERT_EQ(1, program->Link());
  EXPECT_EQ(1, program->GetLinkStatus());
  // SetBinary with null data and size 0 drops the fragment shader's object.
  program->GetFragmentShader()->SetBinary(nullptr, 0);  // the fragment shader is no longer valid
  EXPECT_EQ(0, program->Link());
  // A failed link keeps the earlier link status of 1, but IsValid drops to 0 and the linked
  // program is gone.
  EXPECT_EQ(1, program->GetLinkStatus());
  EXPECT_EQ(0, program->IsValid());
  EXPECT_EQ(nullptr, program->GetLinkedProgram());

  // A damaged binary is the linker's to refuse; the message reaches the info log.
  const uint8_t garbage[7] = {0x00, 0x00, 0xD0, 0xC1, 0xFF, 0xFF, 0x7F};
  ASSERT_EQ(1, program->GetFragmentShader()->SetBinary(garbage, sizeof garbage));
  EXPECT_EQ(0, program->Link());
  // The message text is the linker's own, so only a non-empty log is checked.
  EXPECT_GT(program->GetLogLength(), 0);

  EGL::Program* lone = container.CreateProgram();
  lone->AttachShader(program->GetVertexShader());
  // This program has only a vertex shader, so Link fails and its status, never set, stays 0.
  EXPECT_EQ(0, lone->Link());
  EXPECT_EQ(0, lone->GetLinkStatus());
}

TEST_F(DriverProgram, LinkFillsTheRegisterBlockAndDeviceMemory) {
  EGL::Program* program =
      tg4test::ProgramFrom(container,
                           ".shadertype vertex\n.section attribute\npos: .type vec4\n.section varying\nuv: .type vec2\n"
                           ".section uniform\nk: .type vec4\n.export pos\n.export uv\n.export k\n.export gl_Position\n"
                           ".text\nmain: .func kernel\n.stacksize 8\nmad.f32 $r1, pos, $r2, $r3\nend\n",
                           tg4test::FragmentWith(".section varying\nuv: .type vec2\n.export uv\n"));
  // Bits the driver keeps, as a hook would set them.
  uint32_t* block = program->GetRegisterBlock();
  // These preset bits must survive Link. The expected words below carry 0xABC0 in word 3, and 0x5A
  // and 0xDEF0 in word 8.
  block[3] = 0x0000ABC0;
  block[8] = 0x5A00DEF0;
  ASSERT_EQ(1, program->Link()) << program->GetInfoLog().GetText();
  EXPECT_EQ(1, program->IsValid());
  EXPECT_EQ(1, program->GetLinkStatus());
  LinkedProgram* linked = program->GetLinkedProgram();
  ASSERT_NE(nullptr, linked);
  unsigned int v[12];
  // The linker reports twelve values, and the test rebuilds the block from them.
  ASSERT_EQ(1, _zq_tg4_get_registers(linked, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                                     &v[10], &v[11]));
  EGL::Memory* code = program->GetCodeMemory();
  EGL::Memory* uniforms = program->GetUniformMemory();
  EGL::Memory* stack = EGL::Program::GetSharedStack();
  ASSERT_NE(nullptr, code);
  ASSERT_NE(nullptr, uniforms);
  ASSERT_NE(nullptr, stack);
  // Words 0-2 pair v[0]-v[5] as high and low halves. Word 3 packs v[6] at bit 24, v[7] at bit 16,
  // the kept 0xABC0 and v[8]'s low nibble. Words 4-7 and 9-12 are the uniform memory, the shared
  // stack, 0 and the code address plus entry, for each stage. For example, with v[8] = 0x13, only
  // the 3 lands in word 3.
  const uint32_t expected[13] = {
      v[0] << 16 | v[1],
      v[2] << 16 | v[3],
      v[4] << 16 | v[5],
      v[6] << 24 | v[7] << 16 | 0xABC0 | (v[8] & 0xF),
      uniforms->GetPhysical(),
      stack->GetPhysical(),
      0,
      code->GetPhysical() + linked->vertexEntry,
      0x5A000000 | v[9] << 16 | 0xDEF0 | (v[10] & 0xF),
      uniforms->GetPhysical(),
      stack->GetPhysical(),
      0,
      code->GetPhysical() + linked->fragmentEntry,
  };
  for (int i = 0; i < 13; ++i) EXPECT_EQ(expected[i], block[i]) << "register 0x" << std::hex << 0x800 + 4 * i;
  // The mask has v[6]+1 low bits set; for example, v[6] = 2 gives 0b111 = 7.
  EXPECT_EQ((1u << (v[6] + 1)) - 1, program->GetStageMask());
  EXPECT_EQ(v[11], program->GetRegister01C());
  // Only attribute pos is exported, and it gets location 0, hence bit 0.
  EXPECT_EQ(0x1u, program->GetAttributeMask());
  ASSERT_EQ(linked->codeSize, code->GetSize());
  EXPECT_EQ(0, std::memcmp(linked->code, code->GetVirtual(), linked->codeSize));
  EXPECT_EQ(linked->constantSize, uniforms->GetSize());
  EXPECT_EQ(linked->stackSize, stack->GetSize());
  // The shared stack's physical address is 64-byte aligned.
  EXPECT_EQ(0u, stack->GetPhysical() % 64);

  // Uniform setters change the linked program's constants; Apply copies them later.
  int location = program->GetUniformLocation("k");
  ASSERT_GE(location, 0);
  const float values[4] = {1, 2, 3, 4};
  program->SetUniformfv(location, 4, values);
  // GetActiveUniformPointer reads the four floats back as SetUniformfv stored them.
  EXPECT_EQ(0, std::memcmp(values, program->GetActiveUniformPointer(location), sizeof values));
  EXPECT_EQ(1, program->GetActiveUniformCount());
}

TEST_F(DriverProgram, TheSharedStackGrowsToTheLargestAndGoesWithTheLastProgram) {
  // Builds a vertex shader whose only variable part is its stack size in words.
  auto withStack = [](int words) {
    return ".shadertype vertex\n.export gl_Position\n.text\nmain: .func kernel\n.stacksize " + std::to_string(words) +
           "\nend\n";
  };
  EGL::Program* small = tg4test::ProgramFrom(container, withStack(8), kFragmentMain);
  EGL::Program* large = tg4test::ProgramFrom(container, withStack(64), kFragmentMain);
  ASSERT_EQ(1, small->Link());
  EGL::Memory* first = EGL::Program::GetSharedStack();
  ASSERT_NE(nullptr, first);
  uint32_t smallSize = first->GetSize();
  ASSERT_EQ(1, large->Link());
  EGL::Memory* second = EGL::Program::GetSharedStack();
  ASSERT_NE(nullptr, second);
  // A link that needs more stack than the current one holds replaces it with a larger allocation.
  EXPECT_GT(second->GetSize(), smallSize);
  ASSERT_EQ(1, small->Link());  // a smaller need keeps the larger stack
  EXPECT_EQ(second, EGL::Program::GetSharedStack());
  // A stack the device cannot give fails that link and leaves the others theirs.
  EGL::Program* huge = tg4test::ProgramFrom(container, withStack(4096), kFragmentMain);
  uint64_t live = pxgpu::sim::GetMemoryStats().liveBytes;
  pxgpu::sim::SetByteCap(live > 0 ? live : 1);
  EXPECT_EQ(0, huge->Link());
  pxgpu::sim::SetByteCap(0);
  EXPECT_EQ(second, EGL::Program::GetSharedStack());
  huge->Release();
  // Only small and large remain after huge is released.
  EXPECT_EQ(2, EGL::Program::GetLiveCount());
  small->Release();
  // The stack stays while any program lives, and goes with the last one.
  EXPECT_EQ(second, EGL::Program::GetSharedStack());
  large->Release();
  EXPECT_EQ(nullptr, EGL::Program::GetSharedStack());
}

}  // namespace
