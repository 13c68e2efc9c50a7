// From assembly text to the simulated core: two shaders assembled with real instructions, linked
// in a share group, drawn through the draw state, and what the core received read back: the
// register block at 0x800, the constant buffer, the stack and the code at the addresses the
// registers hold.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <tg4/Command.h>
#include <tg4/Draw.h>
#include <tg4/SharedContext.h>
#include "AsmTestSupport.h"
#include "WaitUntil.h"
#include "pxgpu/host/GpuSimControl.h"

namespace {

namespace sim = pxgpu::sim;

// Vertex shader source: one attribute, one varying, one uniform, a two-word const block holding 7
// and -3, a stack size of 8, and instructions that read each of them. The checks on the constant
// buffer and the stack below depend on these values.
const char kVertex[] =
    ".shadertype vertex\n"
    ".section attribute\npos: .type vec4\n"
    ".section varying\nuv: .type vec2\n"
    ".section uniform\nscale: .type vec4\n"
    ".section const\nbias: .type int, #2\n.word 7\n.word -3\n"
    ".export pos\n.export uv\n.export scale\n.export bias\n.export gl_Position\n"
    ".text\nmain: .func kernel\n.stacksize 8\n"
    "mad.f32 $r1, pos, $r2, $r3\n"
    "add.s32 $r1, $r2, scale\n"
    "add.s32 $r1, $r2, bias + 4\n"
    "intp uv, $r1\n"
    "end\n";

// The fragment source declares the same varying `uv` as the vertex source, plus its own uniform
// `tint`, which is set after linking.
const char kFragment[] =
    ".shadertype fragment\n"
    ".section varying\nuv: .type vec2\n"
    ".section uniform\ntint: .type vec4\n"
    ".export uv\n.export tint\n"
    ".text\nmain: .func kernel\n"
    "intp uv, $r1\n"
    "add.s32 $r1, $r2, tint\n"
    "end\n";

// Records each command the program is applied to, so the test can check that drawing applied the
// program exactly once and to `cmd`.
struct ApplyProbe : EGL::ProgramAction {
  void OnLink(EGL::Program*) override {}
  void OnApply(EGL::Program*, EGL::Command* command) override { applied.push_back(command); }
  std::vector<EGL::Command*> applied;
};

// Maps a physical range to host memory and copies it as whole words, so 10 bytes yield 2 words. An
// unmapped range gives an empty vector, which makes the size assertions that follow fail instead
// of reading through null.
std::vector<uint32_t> CoreWords(uint32_t physical, uint32_t bytes) {
  const auto* at = static_cast<const uint32_t*>(sim::PhysToPtr(physical, bytes));
  if (at == nullptr) return {};
  return std::vector<uint32_t>(at, at + bytes / 4);
}

TEST(DrawEndToEnd, AssembleLinkDrawAndReadBackFromTheCore) {
  auto* group = static_cast<EGL::SharedContextES*>(EGL::g_SharedContextContainer.Create());
  ASSERT_NE(nullptr, group);
  EGL::ProgramContainer& programs = group->m_ProgramContainer;
  EGL::Shader* vertex = programs.CreateShader(EGL::kVertexShader);
  EGL::Shader* fragment = programs.CreateShader(EGL::kFragmentShader);
  {
    tg4test::Result v = tg4test::Assemble(kVertex);
    tg4test::Result f = tg4test::Assemble(kFragment);
    ASSERT_NE(nullptr, v.object) << v.error;
    ASSERT_NE(nullptr, f.object) << f.error;
    ASSERT_EQ(1, vertex->SetBinary(v.object->object, int(v.object->size)));
    ASSERT_EQ(1, fragment->SetBinary(f.object->object, int(f.object->size)));
  }
  EGL::Program* program = programs.CreateProgram();
  ASSERT_EQ(3u, program->GetName());  // shaders 1 and 2, program 0 is the default
  ASSERT_EQ(0, program->AttachShader(vertex));
  ASSERT_EQ(0, program->AttachShader(fragment));
  ASSERT_EQ(0, program->BindAttributeLocation(3, "pos"));
  // The test drops its own reference right after SetAction but still reads `probe->applied` later,
  // so it relies on the program keeping the probe.
  auto* probe = new ApplyProbe;
  program->SetAction(probe);
  probe->Release();
  ASSERT_EQ(1, program->Link()) << program->GetInfoLog().GetText();
  EXPECT_EQ(0, program->GetLogLength());
  // Binding `pos` to location 3 sets bit 3 of the mask: 1 << 3 = 0x8.
  EXPECT_EQ(0x8u, program->GetAttributeMask());
  const float scale[4] = {0.5f, 1.5f, 2.5f, 3.5f};
  const float tint[4] = {1, 0, 0, 1};
  program->SetUniformfv(program->GetUniformLocation("scale"), 4, scale);
  program->SetUniformfv(program->GetUniformLocation("tint"), 4, tint);

  auto* cmd = static_cast<EGL::Command*>(EGL::g_CommandContainer.Create());
  ASSERT_TRUE(cmd->IsValid());
  auto* stream = new EGL::VertexObject;
  ASSERT_EQ(1, stream->Alloc(64));
  // While completions are held, the submission stays unfinished, so the reference count checks at
  // the end of this block still see the core's hold.
  sim::HoldCompletion(true);  // the core is still reading while the test looks
  {
    EGL::Draw draw;
    draw.SetAttribute(3, stream);
    stream->Release();
    // Present returns 0 while the draw has no program, and 1 once one is set.
    EXPECT_EQ(0, draw.Present(cmd));  // no program yet
    draw.SetProgram(program);
    ASSERT_EQ(1, draw.Present(cmd));
    cmd->Render();
    cmd->Flush();
    ASSERT_TRUE(sim::WaitForSubmissions(1, pxtest::kHangCapMs));
    EXPECT_EQ((std::vector<EGL::Command*>{cmd}), probe->applied);

    const sim::Submission s = sim::Submissions().back();
    ASSERT_TRUE(s.wellFormed);
    // The 13 words go as one packet at 0x800.
    const uint32_t header = 0x27F00000u | (0x800u / 4) << 10 | 12;
    EXPECT_NE(s.words.end(), std::find(s.words.begin(), s.words.end(), header));

    LinkedProgram* linked = program->GetLinkedProgram();
    unsigned int v[12];
    // Twelve values come out of the linked program; the checks below pack them into the core
    // registers.
    ASSERT_EQ(1, _zq_tg4_get_registers(linked, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                                       &v[10], &v[11]));
    // Pairs of values share one register, high half and low half. 0x80C packs three fields at bits
    // 24, 16 and the low 4 bits.
    EXPECT_EQ(v[0] << 16 | v[1], sim::Register(0x800));
    EXPECT_EQ(v[2] << 16 | v[3], sim::Register(0x804));
    EXPECT_EQ(v[4] << 16 | v[5], sim::Register(0x808));
    EXPECT_EQ(v[6] << 24 | v[7] << 16 | (v[8] & 0xF), sim::Register(0x80C));
    EXPECT_EQ(v[9] << 16 | (v[10] & 0xF), sim::Register(0x820));
    EXPECT_EQ(0u, sim::Register(0x818));
    EXPECT_EQ(0u, sim::Register(0x82C));
    // The address of the constant buffer (0x810) and of the stack (0x814) appear again at 0x824
    // and 0x828.
    EXPECT_EQ(sim::Register(0x810), sim::Register(0x824));
    EXPECT_EQ(sim::Register(0x814), sim::Register(0x828));
    const uint32_t* block = program->GetRegisterBlock();
    // 0x800 + 4 * 12 = 0x830, so the 13-word block covers 0x800 through 0x830.
    for (uint32_t i = 0; i < 13; ++i) EXPECT_EQ(block[i], sim::Register(0x800 + 4 * i)) << i;
    EXPECT_EQ(program->GetStageMask() & 0xFF, (sim::Register(0x05C) >> 8) & 0xFF);
    EXPECT_EQ(v[11], cmd->m_Reg[0x01C] >> 16);

    // Constant buffer: the initialized data first, then the uniforms as the setters left them.
    std::vector<uint32_t> constants = CoreWords(sim::Register(0x810), linked->constantSize);
    ASSERT_EQ(linked->constantSize / 4, constants.size());
    EXPECT_EQ(7u, constants[0]);
    EXPECT_EQ(0xFFFFFFFDu, constants[1]);
    EXPECT_EQ(0, std::memcmp(linked->constants, constants.data(), linked->constantSize));
    // The low 16 bits of a uniform location are its byte offset into the constant buffer.
    uint32_t scaleOffset = uint32_t(program->GetUniformLocation("scale")) & 0xFFFF;
    EXPECT_EQ(0, std::memcmp(scale, reinterpret_cast<const uint8_t*>(constants.data()) + scaleOffset, sizeof scale));

    // Code at the addresses of 0x81C and 0x830; the attribute's bound index 3 is in the first
    // vertex instruction.
    const auto* code = reinterpret_cast<const uint8_t*>(linked->code);
    // The fragment code comes before the vertex code in the linked code buffer. Vertex code runs
    // from vertexEntry to the end, and fragment code from fragmentEntry up to vertexEntry.
    uint32_t vertexBytes = linked->codeSize - linked->vertexEntry;
    std::vector<uint32_t> vertexCode = CoreWords(sim::Register(0x81C), vertexBytes);
    ASSERT_EQ(vertexBytes / 4, vertexCode.size());
    EXPECT_EQ(0, std::memcmp(code + linked->vertexEntry, vertexCode.data(), vertexBytes));
    // Location 3 shows up as 3 * 16 = 48 in bits 16 to 23 of the first vertex instruction.
    EXPECT_EQ(3u * 16, (vertexCode[0] >> 16) & 0xFF);
    // Both ranges end in the same final word, and each source ends with `end`.
    EXPECT_EQ(0xCEu, vertexCode.back());
    uint32_t fragmentBytes = linked->vertexEntry - linked->fragmentEntry;
    std::vector<uint32_t> fragmentCode = CoreWords(sim::Register(0x830), fragmentBytes);
    ASSERT_EQ(fragmentBytes / 4, fragmentCode.size());
    EXPECT_EQ(0, std::memcmp(code + linked->fragmentEntry, fragmentCode.data(), fragmentBytes));
    EXPECT_EQ(0xCEu, fragmentCode.back());

    // The shared stack.
    EGL::Memory* stack = EGL::Program::GetSharedStack();
    ASSERT_NE(nullptr, stack);
    EXPECT_EQ(stack->GetPhysical(), sim::Register(0x814));
    EXPECT_EQ(linked->stackSize, stack->GetSize());
    EXPECT_NE(nullptr, sim::PhysToPtr(sim::Register(0x814), linked->stackSize));

    // Everything the core reads is held by the stream until it has finished.
    EXPECT_GT(program->GetUniformMemory()->GetRefCount(), 0);
    EXPECT_GT(program->GetCodeMemory()->GetRefCount(), 0);
    EXPECT_GT(stack->GetRefCount(), 0);
  }
  // Completion must be released before Finish, or Finish would wait on a submission the simulator
  // is holding back.
  sim::HoldCompletion(false);
  sim::ReleaseCompletions(1);
  cmd->Finish();
  cmd->Release();
  group->Release();
  // Releasing the group destroys the program. The shared stack then goes with the last live
  // program.
  EXPECT_EQ(nullptr, EGL::Program::GetSharedStack());
  EXPECT_EQ(0, EGL::Program::GetLiveCount());
}

}  // namespace
