// Atomic writes of one file from two processes and two threads while another process locks
// each new shadow first when it can and lets go of it once it locks the next: the writers' own
// cleanups then meet shadows whose lock was let go while their save still ran.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <thread>

#include "../common/BoundedChild.h"
#include "../common/ShadowProbes.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/AtomicFile.h"
#include "Plovix/Tessel/Host/AtomicFileControl.h"

using namespace Plovix::Tessel;

namespace {
const char* kTarget = "/PX/Bulk/contended.txt";
const int kSaves = 60;  // by each writer

// A save of its own, long enough to be more than one write.
std::string Content(const std::string& writer, int save) {
  return writer + " save " + std::to_string(save) + "\n" + std::string(5000, 'a' + save % 26);
}

template <typename Report>
void Saves(const std::string& writer, Report report) {
  for (int i = 0; i < kSaves; ++i) {
    const std::string content = Content(writer, i);
    FILE* f = fopenAtomic(kTarget, "w");
    bool saved = f != nullptr && fwrite(content.data(), 1, content.size(), f) == content.size();
    if (f != nullptr && fcloseAtomic(f) != 0) saved = false;
    report(saved);
  }
}

// The other process and the other writers of the contended saves, at the steps of one write
// where they hurt it most: the other process locks each new shadow as it gets its name, when it
// can, and lets go of it as the commit looks at it; a cleanup that finds it unheld then removes
// it. Played in the writer's process through descriptors of their own, whose locks are as
// another process's.
struct Interference {
  int held = -1;
  int locked = 0;  // shadows locked before their writer did
};

void Interfere(Host::AtomicStep step, const char* shadow, void* context) {
  Interference& other = *static_cast<Interference*>(context);
  if (step == Host::AtomicStep::Committing && other.held >= 0) {
    close(other.held);
    other.held = -1;
  }
  const std::string host = pxtest::Host(shadow);
  const int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return;
  }
  if (step == Host::AtomicStep::ShadowNamed) {
    if (other.held >= 0) close(other.held);
    other.held = fd;
    ++other.locked;
    return;
  }
  unlink(host.c_str());  // unheld: taken for a dead writer's
  close(fd);
}
}  // namespace

// The same contention made certain: every shadow the save gets is lost that way, at every round
// of its commit, as long as its lock can be taken by another process. In a child, as the hook
// must not outlive the test.
TEST(AtomicFileContended, ASaveWhoseShadowsAreLockedFirstAndRemovedOnceLetGoCommitsWhole) {
  pxtest::WriteFile(kTarget, "old content");
  const int answer = pxtest::InBoundedChild([] {
    Interference other;
    Host::SetAtomicStepHook(Interfere, &other);
    const std::string content = Content("writer", 0);
    FILE* f = fopenAtomic(kTarget, "w");
    if (f == nullptr) return 10;
    if (other.locked != 1) return 11;  // the other process took the first shadow's lock
    fwrite(content.data(), 1, content.size(), f);
    if (fcloseAtomic(f) != 0) return 12;
    if (pxtest::ReadFile(kTarget) != content) return 13;
    for (auto& e : std::filesystem::directory_iterator(pxtest::Host("/PX/Bulk")))
      if (e.path().string().find("contended.txt.") != std::string::npos) return 14;
    return 0;
  });
  EXPECT_EQ(0, answer);
}

TEST(AtomicFileContended, NoSaveIsLostToAProcessThatLocksShadowsAndLetsGo) {
  pxtest::WriteFile(kTarget, "old content");
  pxtest::ShadowLocker locker(pxtest::Host("/PX/Bulk"), ".sdk-atomic.", true);
  ASSERT_TRUE(locker.ok());
  const pxtest::SaveCount count = pxtest::SavesInChild(4 * kSaves, [](auto report) {
    const pid_t other = fork();  // before any thread
    if (other == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      Saves("process", report);
      _exit(0);
    }
    std::thread first([&] { Saves("first thread", report); });
    std::thread second([&] { Saves("second thread", report); });
    Saves("main thread", report);
    first.join();
    second.join();
    waitpid(other, nullptr, 0);
  });
  const int held = locker.Stop();
  std::printf("the other process locked %d of %d shadows first\n", held, 4 * kSaves);
  EXPECT_FALSE(count.hung) << "after " << count.succeeded + count.failed << " saves";
  EXPECT_EQ(4 * kSaves, count.succeeded);
  // The last save of one of the writers, whole.
  const std::string last = pxtest::ReadFile(kTarget);
  bool whole = false;
  for (const char* writer : {"process", "first thread", "second thread", "main thread"})
    whole = whole || last == Content(writer, kSaves - 1);
  EXPECT_TRUE(whole) << last.substr(0, 40);
  for (auto& e : std::filesystem::directory_iterator(pxtest::Host("/PX/Bulk")))
    EXPECT_EQ(std::string::npos, e.path().string().find("contended.txt.")) << e.path();
}
