// The button test on the event thread and the virtual clock: key tables of classes 1 and 2,
// counters and their file, hwqa mode with the A+B hold, the multiple-buttons screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/FileKinds.h"
#include "../../common/ShadowProbes.h"
#include "TestScreen.h"
#include "hwtests/board/ButtonTest.h"

using namespace Plovix::Tessel;

namespace {
const char kCounts[] = "/mfgdata/button.counts";
const unsigned long kClass1Keys[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x8000, 0x4000};
const unsigned long kClass2Keys[] = {0x1, 0x2, 0x4, 0x8, 0x8000, 0x4000, 0x10000};

std::vector<int> CountsFile() {
  std::istringstream in(pxtest::ReadFile(kCounts));
  std::vector<int> counts;
  for (int v; in >> v;) counts.push_back(v);
  return counts;
}

class TollgateButtonTest : public factorytest::TestScreen {
 protected:
  void Screen(int screenClass, int family) {
    Board(screenClass, family);
    pxtest::MakeDirs("/mfgdata");
  }
  // A key pressed and released, 10 ms apart from the next.
  void Press(unsigned long key) {
    Host::InjectButton(key, key, Host::AtMSecs(mAt));
    Host::InjectButton(0, key, Host::AtMSecs(mAt + 5));
    mAt += 10;
  }
  uint64_t mAt = 10;
};

// The event thread's id, from a Notify of its own.
pid_t EventThreadTid() {
  struct Probe : IEventListener {
    Probe() : IEventListener(nullptr, 0) {}
    tEventStatus Notify(const IEventMessage&) override {
      tid = static_cast<pid_t>(syscall(SYS_gettid));
      return kEventStatusOK;
    }
    std::atomic<pid_t> tid{0};
  } probe;
  CEventMPI().PostEvent(CButtonMessage(tButtonData2{0, 0, 0}), 0, &probe);
  Host::WaitEventsIdle();
  return probe.tid;
}

}  // namespace

TEST_F(TollgateButtonTest, ClassOneCountsEveryKeyThenPassesAndMenuEnds) {
  Screen(1, 1);
  CButtonTest test(mHandle, &debounce_);
  Press(0x800);  // brightness: no row, no counter
  for (unsigned long key : kClass1Keys) Press(key);
  Press(0x1);    // after the result: not counted
  Press(0x100);  // Menu ends it
  EXPECT_EQ(0, test.Activate());
  EXPECT_TRUE(test.passed());
  EXPECT_EQ(0xC7FFul, test.pressedKeys());
  EXPECT_TRUE(Drew("TEST PASSED"));
  EXPECT_TRUE(Drew("<Volume UP>"));
  const std::vector<int> counts = CountsFile();
  ASSERT_EQ(20u, counts.size());
  // Counter = row - 2: rows 2..14 of class 1 (Menu on 10, Volume Up 13, Volume Down 14).
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}), counts);
}

TEST_F(TollgateButtonTest, ClassTwoSharesRowSixAndHomeCountsUntilComplete) {
  Screen(2, 1);
  CButtonTest test(mHandle, &debounce_);
  Press(0x10);     // A: row 6, counter 4
  Press(0x10000);  // Home before the rest: counted, the test goes on
  for (unsigned long key : kClass2Keys) Press(key);
  Press(0x10000);
  EXPECT_EQ(0, test.Activate());
  EXPECT_TRUE(test.passed());
  EXPECT_EQ(2, test.Counter(4));  // A and Left
  EXPECT_EQ(1, test.Counter(7));  // Home, row 9: once; the list was complete before its second
  EXPECT_EQ(1, test.Counter(5));  // Volume Up on row 7
  EXPECT_EQ(1, test.Counter(6));  // Volume Down on row 8
}

TEST_F(TollgateButtonTest, MenuKeyIsHomeOnSlatBoards) {
  Screen(2, 2);
  CButtonTest test(mHandle, &debounce_);
  for (unsigned long key : {0x1ul, 0x2ul, 0x4ul, 0x8ul, 0x8000ul, 0x4000ul, 0x100ul}) Press(key);
  Press(0x100);
  EXPECT_EQ(0, test.Activate());
  EXPECT_EQ(0x1C00Ful, test.pressedKeys());
}

TEST_F(TollgateButtonTest, TwoKeysAtOnceShowTheMultipleButtonsScreenAndHomeEnds) {
  Screen(1, 1);
  CButtonTest test(mHandle, &debounce_);
  Host::InjectButton(0x1, 0x1, Host::AtMSecs(10));
  Host::InjectButton(0x3, 0x2, Host::AtMSecs(12));  // Down while Up is held
  Host::InjectButton(0x0, 0x3, Host::AtMSecs(14));
  Host::InjectButton(0x10000, 0x10000, Host::AtMSecs(30));
  EXPECT_EQ(0, test.Activate());
  EXPECT_TRUE(test.multiButton());
  EXPECT_FALSE(test.passed());
  EXPECT_TRUE(Drew("Multiple buttons pressed simultaneously!"));
}

TEST_F(TollgateButtonTest, HwqaRestoresWrapsAndResetsOnAHeldAPlusB) {
  Screen(2, 1);
  pxtest::WriteFile("/mfgdata/hwqa", "");
  pxtest::WriteFile(kCounts, "5\n9999\n7\n");  // short: the rest repeat the last line
  CButtonTest test(mHandle, &debounce_);
  Press(0x1);
  Press(0x2);
  // A held, then B: after more than seven units of 1/30 s every counter goes back to 0.
  Host::InjectButton(0x10, 0x10, Host::AtMSecs(100));
  Host::InjectButton(0x30, 0x20, Host::AtMSecs(101));
  Host::InjectButton(0x0, 0x30, Host::AtMSecs(500));
  mAt = 600;
  for (unsigned long key : kClass2Keys) Press(key);
  Press(0x10000);
  EXPECT_EQ(0, test.Activate());
  EXPECT_TRUE(test.hwqaMode());
  EXPECT_TRUE(Drew("Button Test (hwqa mode)"));
  const std::vector<int> counts = CountsFile();
  ASSERT_EQ(20u, counts.size());
  // After the reset only the seven keys of the run count; the untouched slots stay 0 too.
  EXPECT_EQ((std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), counts);
}

TEST_F(TollgateButtonTest, HwqaCountersCarryAcrossRuns) {
  Screen(2, 1);
  pxtest::WriteFile("/mfgdata/hwqa", "");
  pxtest::WriteFile(kCounts, "5\n9999\n7\n");
  CButtonTest test(mHandle, &debounce_);
  for (unsigned long key : kClass2Keys) Press(key);
  Press(0x10000);
  test.Activate();
  const std::vector<int> counts = CountsFile();
  ASSERT_EQ(20u, counts.size());
  EXPECT_EQ(5, counts[0]);  // row 2: no key of class 2
  EXPECT_EQ(0, counts[1]);  // Up, row 3: 9999 wraps to 0
  EXPECT_EQ(8, counts[2]);  // the short file's last line, repeated, plus one
  EXPECT_EQ(8, counts[7]);  // Home, row 9
  EXPECT_EQ(7, counts[19]);
  EXPECT_FALSE(pxtest::Exists(std::string(kCounts) + ".atomic"));
}

// A counter file that is there but cannot be read (a FIFO no one writes, a link to a device)
// neither holds up the test nor is saved over: the run counts from 0 and the name keeps what
// stood there. A missing file starts the counts afresh and is written.
TEST_F(TollgateButtonTest, HwqaCounterFileThatCannotBeReadIsLeftAsItIs) {
  for (pxtest::FileKind kind : {pxtest::FileKind::kFifo, pxtest::FileKind::kZeroLink}) {
    SCOPED_TRACE(pxtest::NameOf(kind));
    Screen(2, 1);
    pxtest::WriteFile("/mfgdata/hwqa", "");
    ASSERT_TRUE(pxtest::PlaceKind(kCounts, kind));
    CButtonTest test(mHandle, &debounce_);
    for (unsigned long key : kClass2Keys) Press(key);
    Press(0x10000);
    EXPECT_EQ(0, test.Activate());
    EXPECT_EQ(1, test.Counter(7));  // Home, row 9, counted from 0
    struct stat st;
    ASSERT_EQ(0, lstat(pxtest::Host(kCounts).c_str(), &st));
    EXPECT_EQ(kind == pxtest::FileKind::kFifo, S_ISFIFO(st.st_mode));
    EXPECT_EQ(kind == pxtest::FileKind::kZeroLink, S_ISLNK(st.st_mode));
    EXPECT_FALSE(pxtest::Exists(std::string(kCounts) + ".atomic"));
  }
}

// The final save, after the loop, and a power-off from the keys on the event thread (multiple
// buttons screen) share one shadow name: the power-off's save must wait until the final one is
// done, else it takes the live shadow away and one rename puts a half-written file in place.
TEST_F(TollgateButtonTest, PowerOffFromTheKeysWaitsForTheFinalSave) {
  Screen(1, 1);
  CButtonTest test(mHandle, &debounce_);
  const pid_t eventThread = EventThreadTid();
  if (!pxtest::ThreadCallsCanBeSeen()) GTEST_SKIP() << "a thread's system call cannot be seen here (/proc)";
  // While the final save's shadow open is held: power-off from the keys, on the event thread.
  pxtest::HeldFirstOpen gate(
      pxtest::Host("/mfgdata"), "button.counts.atomic", [] { Host::InjectButton(0xc000, 0xc000); },
      [&] { return pxtest::WaitsOnFutexIn(eventThread, &test, &test + 1); });
  if (!gate.ok()) GTEST_SKIP() << "opens cannot be held here: fanotify permission events need CAP_SYS_ADMIN";
  // Up and Down in one turn: the multiple-buttons screen, no key counted, nothing saved yet.
  Host::InjectButton(0x1, 0x1, Host::AtMSecs(10));
  Host::InjectButton(0x3, 0x2, Host::AtMSecs(10));
  Host::InjectButton(0x0, 0x3, Host::AtMSecs(12));
  Host::InjectButton(0x10000, 0x10000, Host::AtMSecs(20));  // Home ends the loop
  EXPECT_EQ(0, test.Activate());
  gate.Stop();
  ASSERT_FALSE(gate.timedOut);
  EXPECT_FALSE(gate.secondWhileHeld) << "the power-off's save opened a shadow while the final save's was open";
  EXPECT_TRUE(gate.waited);
  EXPECT_EQ(2, gate.opens);
  EXPECT_EQ(std::vector<int>(20, 0), CountsFile());
  EXPECT_FALSE(pxtest::Exists(std::string(kCounts) + ".atomic"));
}

TEST_F(TollgateButtonTest, RingKeepsTheTenNewest) {
  Screen(1, 1);
  CButtonTest test(mHandle, &debounce_);
  for (unsigned long key = 1; key <= 12; ++key) test.CBufPut(key);
  std::vector<unsigned long> got;
  for (unsigned long key; test.CBufGet(&key);) got.push_back(key);
  EXPECT_EQ((std::vector<unsigned long>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), got);
  char text[8];
  CButtonTest::CounterAscii(7, text);
  EXPECT_STREQ("0007", text);
  test.AddCounter(3);
  EXPECT_EQ(1, test.Counter(3));
}
