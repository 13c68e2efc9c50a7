// Programs applied to a command stream on the simulated core: each draw that may still be read
// by the core gets its own uniform block, and a program that is not linked sends nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <tg4/Command.h>
#include <tg4/Program.h>
#include "DriverProgramSupport.h"
#include "LinkTestSupport.h"
#include "WaitUntil.h"
#include "pxgpu/host/GpuSimControl.h"

namespace {

namespace sim = pxgpu::sim;

class ProgramApply : public ::testing::Test {
 protected:
  void SetUp() override {
    cmd = static_cast<EGL::Command*>(EGL::g_CommandContainer.Create());
    ASSERT_NE(nullptr, cmd);
    ASSERT_TRUE(cmd->IsValid());
    base = sim::SubmissionCount();
  }
  void TearDown() override {
    sim::HoldCompletion(false);
    container.ReleaseAll();
    if (cmd != nullptr) cmd->Release();
    EXPECT_EQ(nullptr, EGL::Program::GetSharedStack());
  }
  // The value of the last write to `reg` in this test's submission `index`.
  bool LastWrite(size_t index, uint32_t reg, uint32_t* value) const {
    bool found = false;
    const std::vector<sim::Submission> all = sim::Submissions();
    for (const auto& w : all.at(base + index).writes) {
      if (w.first == reg) {
        *value = w.second;
        found = true;
      }
    }
    return found;
  }
  EGL::ProgramContainer container;
  EGL::Command* cmd = nullptr;
  size_t base = 0;
};

TEST_F(ProgramApply, ASecondApplyWhileTheFirstIsInFlightUsesANewUniformBlock) {
  EGL::Program* program = tg4test::ProgramFrom(
      container, tg4test::VertexWith(".section uniform\nk: .type vec4\n.export k\n"), tg4test::kFragmentMain);
  ASSERT_EQ(1, program->Link()) << program->GetInfoLog().GetText();
  int k = program->GetUniformLocation("k");
  const float first[4] = {1, 2, 3, 4};
  const float second[4] = {5, 6, 7, 8};
  program->SetUniformfv(k, 4, first);

  sim::HoldCompletion(true);
  program->Apply(cmd);
  cmd->Flush();
  ASSERT_TRUE(sim::WaitForSubmissions(base + 1, pxtest::kHangCapMs));
  program->SetUniformfv(k, 4, second);
  program->Apply(cmd);
  cmd->Flush();
  ASSERT_TRUE(sim::WaitForSubmissions(base + 2, pxtest::kHangCapMs));

  uint32_t a = 0, b = 0;
  ASSERT_TRUE(LastWrite(0, 0x810, &a));
  ASSERT_TRUE(LastWrite(1, 0x810, &b));
  EXPECT_NE(a, b);
  ASSERT_TRUE(LastWrite(1, 0x824, &b));
  EXPECT_EQ(sim::Register(0x810), b);
  // The first draw still reads its own values.
  const void* firstBlock = sim::PhysToPtr(a, sizeof first);
  const void* secondBlock = sim::PhysToPtr(b, sizeof second);
  ASSERT_NE(nullptr, firstBlock);
  ASSERT_NE(nullptr, secondBlock);
  EXPECT_EQ(0, std::memcmp(first, firstBlock, sizeof first));
  EXPECT_EQ(0, std::memcmp(second, secondBlock, sizeof second));

  // Once the core has finished, the block is the program's alone again and is reused.
  sim::ReleaseCompletions(2);
  cmd->Finish();
  ASSERT_EQ(0, program->GetUniformMemory()->GetRefCount());
  program->Apply(cmd);
  cmd->Flush();
  ASSERT_TRUE(sim::WaitForSubmissions(base + 3, pxtest::kHangCapMs));
  uint32_t c = 0;
  ASSERT_TRUE(LastWrite(2, 0x810, &c));
  EXPECT_EQ(b, c);
}

TEST_F(ProgramApply, AProgramWhoseLastLinkFailedSendsNothing) {
  EGL::Program* program = tg4test::ProgramFrom(container, tg4test::kVertexMain, tg4test::kFragmentMain);
  program->Apply(cmd);  // never linked
  ASSERT_EQ(1, program->Link());
  program->GetFragmentShader()->SetBinary(nullptr, 0);
  ASSERT_EQ(0, program->Link());
  program->Apply(cmd);
  program->Apply(nullptr);
  cmd->Flush();
  ASSERT_TRUE(sim::WaitForSubmissions(base + 1, pxtest::kHangCapMs));
  const std::vector<sim::Submission> all = sim::Submissions();
  for (const auto& w : all.at(base).writes) EXPECT_FALSE(w.first >= 0x800 && w.first <= 0x830) << w.first;
}

}  // namespace
