// The host device over many title cycles: the application manager's main loop enters and
// leaves a title thousands of times on the virtual clock while the descriptors and the heap
// in use are counted; and the pause key in the same loop.
#include <gtest/gtest.h>

#include "ManagerTestSupport.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/CoreState.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "ProcessCounters.h"

using namespace Plovix::Tessel;
using namespace mgrtest;

namespace {
CAppManager* M() { return CAppManager::Instance(); }

struct Sample {
  size_t descriptors, heap;
};
}  // namespace

// A title entered and left through the main loop, as the launcher's session does: the report
// sockets of every load and of every return to the main title, and what the SDK stand-in
// records (the debug lines first), stay within a bound.
TEST(ManagerSoak, TitleCyclesKeepDescriptorsAndHeapFlat) {
  InstallDevice();
  // The debug capture, the largest of the bounded records, is full after some 1900 cycles.
  const int kWarmUp = 2000, kStep = 400, cycles = 3200;
  std::vector<Sample> samples;
  int cycle = 0;
  probe::SetScript([&](const std::string& name, int update) {
    if (name == MainSwf()) {
      probe::Clear();  // the test's own log of title calls
      if (cycle >= kWarmUp && cycle % kStep == 0)
        samples.push_back(Sample{pxtest::OpenDescriptors(), pxtest::HeapInUse()});
      if (cycle++ == cycles) {
        M()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown});
      } else {
        M()->PushApp(Title("A"), const_cast<char*>("A"));
      }
    } else if (update == 2) {
      M()->PopApp();
    }
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  ASSERT_EQ(4u, samples.size());
  for (const Sample& s : samples) {
    EXPECT_EQ(samples[0].descriptors, s.descriptors);
    // Unbounded, the records grew by some 500 kB every 400 cycles of this loop.
    EXPECT_LT(s.heap, samples[0].heap + 128 * 1024) << samples[0].heap;
  }
}

namespace {
// The pause key in the title loop, pressed from the update turns (the press is delivered
// before the turn acts on it): in 300 ms after the title was asked for, out `gap` ms later
// and, when the screen stayed, once more a second after that.
struct PauseCycle {
  unsigned long gap;
  bool inWorked = false, outWorked = false, repeatWorked = false;
};
std::vector<PauseCycle> gPauseCycles;
enum Phase { kIdle, kIn, kOut, kRepeat, kRepeated, kDone } gPhase = kDone;
unsigned long gEnteredAt = 0, gPressedAt = 0;

unsigned long NowMs() { return CKernelMPI().GetElapsedTimeAsMSecs(); }
void PressPause() {
  Host::InjectButton(0x400, 0x400);
  Host::WaitEventsIdle();
  gPressedAt = NowMs();
}

void PauseTurn(int) {
  if (gPauseCycles.empty()) return;
  PauseCycle& c = gPauseCycles.back();
  const unsigned long now = NowMs();
  switch (gPhase) {
    case kIdle:
      if (now < gEnteredAt + 300) return;
      PressPause();
      gPhase = kIn;
      return;
    case kIn:
      c.inWorked = M()->mPaused;
      if (now < gPressedAt + c.gap) return;
      PressPause();
      gPhase = kOut;
      return;
    case kOut:
      c.outWorked = !M()->mPaused;
      gPhase = c.outWorked ? kDone : kRepeat;
      return;
    case kRepeat:
      if (now < gPressedAt + 1000) return;
      PressPause();
      gPhase = kRepeated;
      return;
    case kRepeated:
      c.repeatWorked = !M()->mPaused;
      gPhase = kDone;
      return;
    case kDone: return;
  }
}
}  // namespace

// The manager's debounce: a press that comes 200 ms or less after the last toggle of the pause
// screen is dropped (not kept for later), and a later press acts; every other press acts at its
// own turn. The soak's presses that did nothing were such presses, quick after a toggle.
TEST(ManagerSoak, PauseKeyInTheTitleLoopDropsOnlyPressesWithin200MsOfTheToggle) {
  InstallDevice();
  pxtest::WriteFile("/tmp/restart", "1\n");  // a player: the pause key is allowed
  std::vector<unsigned long> gaps;
  for (int round = 0; round < 20; ++round) {
    for (unsigned long gap = 150; gap <= 300; gap += 10) gaps.push_back(gap);
  }
  Host::AddTurnListener(PauseTurn);
  probe::SetScript([&](const std::string& name, int) {
    if (gPhase != kDone) return;
    if (name == MainSwf()) {
      probe::Clear();
      if (gPauseCycles.size() == gaps.size()) {
        M()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown});
        return;
      }
      gPauseCycles.push_back(PauseCycle{gaps[gPauseCycles.size()]});
      M()->PushApp(Title("A"), const_cast<char*>("A"));
      gEnteredAt = NowMs();
      gPhase = kIdle;
    } else {
      M()->PopApp();
    }
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  ASSERT_EQ(gaps.size(), gPauseCycles.size());
  for (const PauseCycle& c : gPauseCycles) {
    EXPECT_TRUE(c.inWorked) << c.gap;
    EXPECT_EQ(c.gap > 200, c.outWorked) << c.gap;
    if (!c.outWorked) EXPECT_TRUE(c.repeatWorked) << c.gap;
  }
}
