// Programs made and destroyed on several threads at once: the live count stays exact, so the
// shared stack stays while one program lives and goes with the last.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <tg4/Program.h>
#include "DriverProgramSupport.h"
#include "LinkTestSupport.h"

namespace {

TEST(ProgramCount, ProgramsOnSeveralThreadsKeepTheSharedStackUntilTheLast) {
  EGL::ProgramContainer container;
  EGL::Program* linked = tg4test::ProgramFrom(
      container, ".shadertype vertex\n.export gl_Position\n.text\nmain: .func kernel\n.stacksize 8\nend\n",
      tg4test::kFragmentMain);
  ASSERT_EQ(1, linked->Link());
  EGL::Memory* stack = EGL::Program::GetSharedStack();
  ASSERT_NE(nullptr, stack);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i) (new EGL::Program)->Release();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(1, EGL::Program::GetLiveCount());
  EXPECT_EQ(stack, EGL::Program::GetSharedStack());
  container.ReleaseAll();
  EXPECT_EQ(0, EGL::Program::GetLiveCount());
  EXPECT_EQ(nullptr, EGL::Program::GetSharedStack());
}

}  // namespace
