// Script writers of shared files on several threads: the steps on the shadow's name are taken
// one writer at a time, so a writer never takes the name from under another that is making its
// shadow, and a writer another thread gives up or commits is never used half-ended.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../common/ShadowProbes.h"
#include "DeviceRootEnvironment.h"
#include "file/AtomicFile.h"

namespace {
const std::string kTarget = "/PX/Bulk/Data/notes.txt";

// One writer's line `line`: its mode, thread and round, all of one length.
std::string WriterLine(char mode, int thread, int round, int line) {
  char text[32];
  snprintf(text, sizeof(text), "%c t%d r%05d l%d\n", mode, thread, round, line);
  return text;
}

// Checks that `content` is whole: lines of writers only, each writer's lines one run from its
// first, in order, no writer twice, and a writer of the whole file ("w") only at the start.
void ExpectWhole(const std::string& name, const std::string& content) {
  SCOPED_TRACE(name);
  std::set<std::pair<int, int>> seen;  // (thread, round) of each writer met
  std::pair<int, int> current{-1, -1};
  int next = 0;  // the line the current writer's run goes on with
  size_t at = 0;
  while (at < content.size()) {
    const size_t end = content.find('\n', at);
    ASSERT_NE(std::string::npos, end) << "a cut line at byte " << at;
    const std::string line = content.substr(at, end + 1 - at);
    char mode = 0;
    int thread = -1, round = -1, number = -1;
    ASSERT_EQ(4, sscanf(line.c_str(), "%c t%d r%d l%d", &mode, &thread, &round, &number)) << line;
    ASSERT_EQ(WriterLine(mode, thread, round, number), line);
    const std::pair<int, int> writer{thread, round};
    if (writer != current) {
      EXPECT_TRUE(seen.insert(writer).second) << "a second run of " << line;
      EXPECT_TRUE(mode == 'a' || at == 0) << "a whole-file writer after another's lines: " << line;
      current = writer;
      next = 0;
    }
    EXPECT_EQ(next, number) << line;
    next = number + 1;
    at = end + 1;
  }
}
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

// A few threads open, write, ask IsOpen, close (or leave it to the end) and destroy writers of
// two shared files, in "w" and "a", so that a later writer on one thread gives up or commits a
// writer another thread is still using. Each writer writes a few whole lines and stops once it
// finds itself ended. The threads go on past their rounds until some writer found ended has
// failed its close (given up) and another has not (committed). Afterwards every file is whole
// and no shadow is left. Meant for the thread sanitizer build too: the threads share nothing but
// the writers and relaxed counters, so that every order between them comes from the writers'
// own lock, and each yields where another thread's step would go unordered without it.
TEST(AtomicWriters, WritersOfSharedFilesOnSeveralThreadsLeaveEveryFileWhole) {
  constexpr int kThreads = 4;
  constexpr int kLines = 4;
  constexpr int kRounds = 300;  // at least, a thread
  const std::string folder = "/PX/Bulk/Data/shared";
  const std::string targets[] = {folder + "/first.txt", folder + "/second.txt"};
  pxtest::MakeDirs(folder);
  struct Shared {
    // Writers found ended that closed with -1 (given up, or committed just before a write that
    // then reached nothing), and with 0 (a later append committed them).
    std::atomic<int> givenUp{0};
    std::atomic<int> committed{0};
    std::atomic<int> finished{0};
  };
  const auto shared = std::make_shared<Shared>();  // a thread that hangs may outlive the test
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([shared, targets, t] {
      std::minstd_rand pick(static_cast<unsigned>(t) + 1);
      const auto reached = [&] {
        return shared->givenUp.load(std::memory_order_relaxed) > 0 &&
               shared->committed.load(std::memory_order_relaxed) > 0;
      };
      for (int round = 0; round < kRounds || (!reached() && round < 100 * kRounds); ++round) {
        const std::string& target = targets[pick() % 2];
        const char mode = pick() % 3 == 0 ? 'w' : 'a';
        const bool closes = pick() % 2 == 0;  // else the writer's end commits it
        const char modeText[] = {mode, '\0'};
        {
          CAtomicFile writer(target.c_str(), modeText);
          bool ended = false;
          for (int line = 0; line < kLines && !ended; ++line) {
            const std::string text = WriterLine(mode, t, round, line);
            writer.write(text.data(), 1, static_cast<unsigned>(text.size()));
            std::this_thread::yield();
            ended = !writer.IsOpen();
          }
          if (closes) {
            const int result = writer.close();
            if (ended) (result == 0 ? shared->committed : shared->givenUp).fetch_add(1, std::memory_order_relaxed);
            std::this_thread::yield();  // the object goes later, as a collected script object does
          }
        }
        std::this_thread::yield();  // others take their steps between this writer's end and the next
      }
      shared->finished.fetch_add(1, std::memory_order_relaxed);
    });
  }
  const bool joined = pxtest::WaitUntil([&] { return shared->finished.load(std::memory_order_relaxed) == kThreads; });
  for (std::thread& thread : threads) {
    if (joined)
      thread.join();
    else
      thread.detach();
  }
  ASSERT_TRUE(joined) << "the writers' threads hung";
  EXPECT_GT(shared->givenUp.load(), 0) << "no writer was given up while in use";
  EXPECT_GT(shared->committed.load(), 0) << "no writer was committed while in use";
  for (const std::string& target : targets) ExpectWhole(target, pxtest::ReadFile(target));
  for (const auto& entry : std::filesystem::directory_iterator(pxtest::Host(folder))) {
    EXPECT_EQ(std::string::npos, entry.path().filename().string().find(kAtomicSuffix)) << entry.path();
  }
}
