// Script writers of one file on two threads: the steps on the shadow's name are taken one
// writer at a time, so a writer never takes the name from under another that is making its
// shadow.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <string>
#include <thread>

#include "../common/ShadowProbes.h"
#include "DeviceRootEnvironment.h"
#include "file/AtomicFile.h"

namespace {
const std::string kTarget = "/PX/Bulk/Data/notes.txt";
}  // namespace

// The first writer's shadow open is held in the kernel; an append to the same file, opened on
// another thread meanwhile, must wait for the first writer (found waiting on a lock) rather than
// open a shadow beside it. Then the append commits the first writer and starts from its content.
TEST(AtomicWriters, AWriterOnAnotherThreadWaitsForTheShadowBeingMade) {
  if (!pxtest::ThreadCallsCanBeSeen()) GTEST_SKIP() << "a thread's system call cannot be seen here (/proc)";
  pxtest::WriteFile(kTarget, "old ");
  std::atomic<pid_t> laterTid{0};
  int laterClose = 1;
  std::thread later;
  pxtest::HeldFirstOpen gate(
      pxtest::Host("/PX/Bulk/Data"), "notes.txt.atomic",
      [&] {
        later = std::thread([&] {
          laterTid = static_cast<pid_t>(syscall(SYS_gettid));
          CAtomicFile append(kTarget.c_str(), "a");
          append.write("later", 1, 5);
          laterClose = append.close();
        });
      },
      [&] { return laterTid != 0 && pxtest::WaitsOnFutexIn(laterTid); });
  if (!gate.ok()) GTEST_SKIP() << "opens cannot be held here: fanotify permission events need CAP_SYS_ADMIN";
  CAtomicFile first(kTarget.c_str(), "w");  // its shadow's open is the one held
  gate.Stop();
  if (later.joinable()) later.join();
  ASSERT_FALSE(gate.timedOut);
  EXPECT_FALSE(gate.secondWhileHeld) << "the later writer opened a shadow while the first one's open was held";
  EXPECT_TRUE(gate.waited);
  EXPECT_EQ(0, first.close());  // committed, empty, as the append opened
  EXPECT_EQ(0, laterClose);
  EXPECT_EQ("later", pxtest::ReadFile(kTarget));
  EXPECT_FALSE(pxtest::Exists(kTarget + kAtomicSuffix));
}
