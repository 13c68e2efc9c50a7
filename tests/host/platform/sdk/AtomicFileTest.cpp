// The atomic-file contract: the target always holds the old or the new content.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "../../../common/BoundedChild.h"
#include "../../../common/ShadowProbes.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/AtomicFile.h"
#include "Plovix/Tessel/Host/AtomicFileControl.h"

using namespace Plovix::Tessel;

namespace {
const char* kTarget = "/PX/Bulk/atomic-test.txt";

int WriteAtomic(const char* path, const std::string& content) {
  FILE* f = fopenAtomic(path, "w");
  if (f == nullptr) return -2;
  fwrite(content.data(), 1, content.size(), f);
  return fcloseAtomic(f);
}

int ShadowCount() {
  int count = 0;
  for (auto& e : std::filesystem::directory_iterator(pxtest::Host("/PX/Bulk")))
    if (e.path().string().find("atomic-test.txt.") != std::string::npos) ++count;
  return count;
}
bool NoShadowLeft() { return ShadowCount() == 0; }

// Opens an atomic write of the target, writes and flushes it, and dies without closing it.
[[noreturn]] void DieWriting() {
  FILE* f = fopenAtomic(kTarget, "w");
  if (f == nullptr) _exit(1);
  fputs("never committed", f);
  fflush(f);
  _exit(0);
}

// Runs `body` as the first process of a new PID namespace, so that it has pid 1, as a program
// started at boot has the same pid every time. Its exit code; 77 when there is no namespace.
template <typename Body>
int RunAsPidOne(Body body) {
  const pid_t middle = fork();
  if (middle == 0) {
    if (unshare(CLONE_NEWPID) != 0) _exit(77);
    const pid_t first = fork();
    if (first == 0) _exit(getpid() == 1 ? body() : 78);
    int status = 0;
    waitpid(first, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 79);
  }
  int status = 0;
  waitpid(middle, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(AtomicFile, ReplacesWholeFileOnlyAtClose) {
  pxtest::WriteFile(kTarget, "old content");
  FILE* f = fopenAtomic(kTarget, "w");
  ASSERT_NE(nullptr, f);
  fputs("new", f);
  fflush(f);
  EXPECT_EQ("old content", pxtest::ReadFile(kTarget));
  EXPECT_EQ(0, fcloseAtomic(f));
  EXPECT_EQ("new", pxtest::ReadFile(kTarget));
  EXPECT_TRUE(NoShadowLeft());
}

TEST(AtomicFile, InjectedFaultsLeaveOldContent) {
  for (auto fault : {Host::AtomicFault::Flush, Host::AtomicFault::Sync, Host::AtomicFault::Rename}) {
    pxtest::WriteFile(kTarget, "old content");
    Host::InjectAtomicFault(fault);
    EXPECT_NE(0, WriteAtomic(kTarget, "a much longer new content"));
    EXPECT_EQ("old content", pxtest::ReadFile(kTarget));
    EXPECT_TRUE(NoShadowLeft());
  }
  // The fault is one-shot.
  EXPECT_EQ(0, WriteAtomic(kTarget, "next"));
  EXPECT_EQ("next", pxtest::ReadFile(kTarget));
}

TEST(AtomicFile, StreamErrorFlagFailsTheClose) {
  pxtest::WriteFile(kTarget, "old content");
  FILE* f = fopenAtomic(kTarget, "w");
  ASSERT_NE(nullptr, f);
  fputs("partial", f);
  fgetc(f);  // reading a write-only stream sets its error flag
  ASSERT_TRUE(ferror(f));
  EXPECT_NE(0, fcloseAtomic(f));
  EXPECT_EQ("old content", pxtest::ReadFile(kTarget));
  EXPECT_TRUE(NoShadowLeft());
}

TEST(AtomicFile, MissingFolderAndBadArgumentsGiveNull) {
  EXPECT_EQ(nullptr, fopenAtomic("/PX/Bulk/no-such-folder/file.txt", "w"));
  EXPECT_EQ(nullptr, fopenAtomic(nullptr, "w"));
  EXPECT_EQ(nullptr, fopenAtomic(kTarget, "r"));
  EXPECT_EQ(nullptr, fopenAtomic("/PX/Bulk", "w"));  // a folder is not replaced
  EXPECT_NE(0, fcloseAtomic(nullptr));
  EXPECT_NE(0, fcloseAtomic(stderr));  // not an atomic stream
}

TEST(AtomicFile, AbortAllLeavesFilesUntouched) {
  pxtest::WriteFile(kTarget, "old content");
  FILE* a = fopenAtomic(kTarget, "w");
  FILE* b = fopenAtomic("/PX/Bulk/other.txt", "w");
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  fputs("x", a);
  EXPECT_EQ(2, Host::OpenAtomicCount());
  fabortAllAtomic();
  EXPECT_EQ(0, Host::OpenAtomicCount());
  EXPECT_EQ("old content", pxtest::ReadFile(kTarget));
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/other.txt"));
  EXPECT_TRUE(NoShadowLeft());
}

TEST(AtomicFile, TwoWritesOfOneFileAtOnceNeverMix) {
  // Two writers of one file (two processes, say) each replace it whole; neither writes into
  // the other's new file.
  pxtest::WriteFile(kTarget, "old content");
  FILE* first = fopenAtomic(kTarget, "w");
  FILE* second = fopenAtomic(kTarget, "w");
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  fputs("the first writer's long text", first);
  fputs("SECOND", second);
  EXPECT_EQ(0, fcloseAtomic(first));
  EXPECT_EQ("the first writer's long text", pxtest::ReadFile(kTarget));
  EXPECT_EQ(0, fcloseAtomic(second));
  EXPECT_EQ("SECOND", pxtest::ReadFile(kTarget));
  EXPECT_TRUE(NoShadowLeft());
}

TEST(AtomicFile, AShadowOfOurOwnNameThatNobodyHoldsIsReplaced) {
  // As left by a killed writer that had this process's pid (after a restart, say).
  for (int serial = 1; serial <= 3; ++serial) {
    std::ofstream(pxtest::Host(kTarget) + ".sdk-atomic." + std::to_string(getpid()) + "." + std::to_string(serial))
        << "left behind";
  }
  pxtest::WriteFile(kTarget, "old content");
  EXPECT_EQ(0, WriteAtomic(kTarget, "new"));
  EXPECT_EQ("new", pxtest::ReadFile(kTarget));
  EXPECT_TRUE(NoShadowLeft());
}

TEST(AtomicFile, TheSamePidAfterARestartSavesAtOnce) {
  pxtest::WriteFile(kTarget, "old content");
  const int first = RunAsPidOne([] {
    DieWriting();
    return 0;
  });
  if (first == 77) GTEST_SKIP() << "no PID namespace here (needs root); the shadow made by hand is tested above";
  ASSERT_EQ(0, first);
  ASSERT_EQ(1, ShadowCount());
  EXPECT_EQ(0, RunAsPidOne([] { return WriteAtomic(kTarget, "after restart") == 0 ? 0 : 1; }));
  EXPECT_EQ("after restart", pxtest::ReadFile(kTarget));
  EXPECT_TRUE(NoShadowLeft());
}

TEST(AtomicFile, DeadWritersShadowsGoWhenAWriteStartsAndWhenItCommitsLiveOnesStay) {
  pxtest::WriteFile(kTarget, "old content");
  // A live writer in another process, holding its write open until told to commit.
  int ready[2], go[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(go));
  const pid_t live = fork();
  if (live == 0) {
    FILE* f = fopenAtomic(kTarget, "w");
    fputs("live writer", f);
    fflush(f);
    char c = 0;
    if (write(ready[1], "r", 1) != 1 || read(go[0], &c, 1) != 1) _exit(2);
    _exit(fcloseAtomic(f) == 0 ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(1, read(ready[0], &c, 1));
  auto killWriters = [] {
    for (int i = 0; i < 3; ++i) {
      const pid_t dead = fork();
      if (dead == 0) DieWriting();
      ASSERT_EQ(dead, waitpid(dead, nullptr, 0));
    }
  };
  killWriters();
  // Each of them removed its dead predecessor as it started.
  EXPECT_EQ(2, ShadowCount());

  FILE* f = fopenAtomic(kTarget, "w");
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(2, ShadowCount());  // the live writer's and ours
  killWriters();
  EXPECT_EQ(3, ShadowCount());
  fputs("new", f);
  EXPECT_EQ(0, fcloseAtomic(f));
  EXPECT_EQ("new", pxtest::ReadFile(kTarget));
  EXPECT_EQ(1, ShadowCount());  // the live writer's

  ASSERT_EQ(1, write(go[1], "g", 1));
  int status = 0;
  ASSERT_EQ(live, waitpid(live, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ("live writer", pxtest::ReadFile(kTarget));
  EXPECT_TRUE(NoShadowLeft());
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

TEST(AtomicFile, AProcessLockingEveryNewShadowHoldsNoSave) {
  // It takes the lock of every shadow before its writer does, and never lets go.
  pxtest::WriteFile(kTarget, "old content");
  pxtest::ShadowLocker gate(pxtest::Host("/PX/Bulk"), ".sdk-atomic.", false, true);
  // Where opens cannot be held, a process that races each writer for its lock and wins only some.
  std::optional<pxtest::ShadowLocker> racing;
  if (!gate.ok()) {
    std::printf("opens cannot be held here: the other process only races the writers\n");
    racing.emplace(pxtest::Host("/PX/Bulk"), ".sdk-atomic.", false);
    ASSERT_TRUE(racing->ok());
  }
  const int saves = 100;
  const pxtest::SaveCount count = pxtest::SavesInChild(saves, [](auto report) {
    for (int i = 0; i < saves; ++i) {
      const std::string content = "save " + std::to_string(i);
      report(WriteAtomic(kTarget, content) == 0 && pxtest::ReadFile(kTarget) == content);
    }
  });
  const int held = gate.ok() ? gate.Stop() : racing->Stop();
  std::printf("the other process locked %d of %d shadows first\n", held, saves);
  EXPECT_FALSE(count.hung) << "after " << count.succeeded + count.failed << " saves";
  EXPECT_EQ(saves, count.succeeded);
  if (gate.ok()) {
    EXPECT_EQ(saves, held);  // each save made one shadow, and each lost its lock to the other process
  }
  EXPECT_EQ("save 99", pxtest::ReadFile(kTarget));
  EXPECT_TRUE(NoShadowLeft());
}

// A shadow whose lock another process took first is its writer's own all the same. Once that
// process lets go, another write of the target takes it for a dead writer's and removes it: the
// save still commits its whole content. In a child: a writer that waited for the lock would
// wait for ever.
TEST(AtomicFile, AShadowWhoseLockAnotherProcessTookIsSavedWholeWhenACleanupRemovesIt) {
  pxtest::WriteFile(kTarget, "old content");
  const int answer = pxtest::InBoundedChild([] {
    // Until the other process locks a new shadow before its writer does.
    FILE* first = nullptr;
    std::string shadow;
    for (int attempt = 0; attempt < 2000 && first == nullptr; ++attempt) {
      pxtest::ShadowLocker locker(pxtest::Host("/PX/Bulk"), ".sdk-atomic.", false);
      if (!locker.ok()) return 10;
      FILE* f = fopenAtomic(kTarget, "w");
      if (f == nullptr) return 11;
      const bool tookIt = locker.Stop() == 1;
      for (auto& e : std::filesystem::directory_iterator(pxtest::Host("/PX/Bulk")))
        if (e.path().string().find("atomic-test.txt.") != std::string::npos) shadow = e.path().string();
      if (tookIt)
        first = f;
      else
        fabortAllAtomic();
    }
    if (first == nullptr) return 77;
    fputs("the first writer's", first);
    fflush(first);
    FILE* second = fopenAtomic(kTarget, "w");
    if (second == nullptr) return 12;
    if (std::filesystem::exists(shadow)) return 13;  // taken for a dead writer's
    fputs(" content", first);
    if (fcloseAtomic(first) != 0) return 14;
    if (pxtest::ReadFile(kTarget) != "the first writer's content") return 15;
    fputs("the second writer's", second);
    if (fcloseAtomic(second) != 0) return 16;
    if (pxtest::ReadFile(kTarget) != "the second writer's") return 17;
    return NoShadowLeft() ? 0 : 18;
  });
  if (answer == 77) GTEST_SKIP() << "the other process never locked a shadow first in 2000 writes";
  EXPECT_EQ(0, answer);
}

// Whatever stands at the names a writer takes next: a link is removed without being opened
// (nothing reaches what it names), a folder is passed over; every save goes on.
TEST(AtomicFile, WhatStandsAtTheNextShadowNamesIsNeverOpened) {
  const std::string outside = "/PX/Outside/kept.txt";
  const std::string nowhere = pxtest::Host("/PX/Outside/never-made.txt");
  pxtest::WriteFile(outside, "outside content");
  struct stat before;
  ASSERT_EQ(0, stat(pxtest::Host(outside).c_str(), &before));
  enum Kind { kLinkToFile, kLinkToNothing, kFolder };
  const struct {
    const char* name;
    Kind kind;
    int count;  // names from the next one on
  } cases[] = {
      {"links to a file outside", kLinkToFile, 80},
      {"links to nothing", kLinkToNothing, 80},
      {"folders", kFolder, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The serial the next shadow takes: one more than a write's just made.
    FILE* probe = fopenAtomic("/PX/Bulk/probe.txt", "w");
    ASSERT_NE(nullptr, probe);
    unsigned long serial = 0;
    const std::string own = "probe.txt.sdk-atomic." + std::to_string(getpid()) + ".";
    for (auto& e : std::filesystem::directory_iterator(pxtest::Host("/PX/Bulk"))) {
      const std::string name = e.path().filename().string();
      if (name.compare(0, own.size(), own) == 0) serial = std::stoul(name.substr(own.size()));
    }
    ASSERT_EQ(0, fcloseAtomic(probe));
    ASSERT_NE(0u, serial);
    const std::string stem = pxtest::Host(kTarget) + ".sdk-atomic." + std::to_string(getpid()) + ".";
    for (int i = 1; i <= c.count; ++i) {
      const std::string name = stem + std::to_string(serial + i);
      if (c.kind == kFolder)
        ASSERT_EQ(0, mkdir(name.c_str(), 0755));
      else
        ASSERT_EQ(0, symlink(c.kind == kLinkToFile ? pxtest::Host(outside).c_str() : nowhere.c_str(), name.c_str()));
    }
    pxtest::OpenCounter opens(pxtest::Host(outside));
    ASSERT_TRUE(opens.ok());
    for (int i = 0; i < 3; ++i) {
      const std::string content = std::string(c.name) + " " + std::to_string(i);
      EXPECT_EQ(0, WriteAtomic(kTarget, content)) << "save " << i;
      EXPECT_EQ(content, pxtest::ReadFile(kTarget));
    }
    EXPECT_EQ(0, opens.Opens());
    EXPECT_EQ("outside content", pxtest::ReadFile(outside));
    struct stat after;
    ASSERT_EQ(0, stat(pxtest::Host(outside).c_str(), &after));
    EXPECT_EQ(before.st_size, after.st_size);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_EQ(c.kind == kFolder ? c.count : 0, ShadowCount());  // the links are gone, the folders stay
    for (int i = 1; i <= c.count; ++i) std::filesystem::remove(stem + std::to_string(serial + i));
  }
}
