// A dummy test under the shared protocol, driven through the SDK's event thread on the
// virtual clock: result screen and Home, the power-off gesture, releases, the end message.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "FactoryTestSupport.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "globals/Globals.h"
#include "protocol/TestProtocol.h"
#include "protocol/TollgateEventMsg.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"

using namespace Plovix::Tessel;

namespace {
// The two event groups the dummy test listens to; the count 2 in its constructor must match this
// array's length.
const unsigned long kTypes[] = {kAllButtonEvents, kAllTollgateEvents};

// The smallest test: its screen says its name; A shows a passed result screen.
class CDummyTest : public IEventListener {
 public:
  CDummyTest(void* handle, Cdebounce* debounce) : IEventListener(kTypes, 2), proto(handle, debounce) {}
  // Draws the first screen and registers the listener before blocking in RunButtonLoop, so presses
  // queued on the virtual clock reach Notify only after the menu is up; the loop's return value
  // becomes Activate's result.
  int Activate() {
    proto.PrepareScreen(kFontSize);
    DisplayMenu();
    proto.events.RegisterEventListener(this, 0);
    return proto.RunButtonLoop(*this);
  }
  // Counts each draw; the Home-on-result test expects two, this one from Activate plus one more
  // while the loop runs.
  void DisplayMenu() {
    ++menus;
    Glib::ustring title("Dummy Test");
    int x = 0, y = 0;
    proto.font.SetFontColor(0xffffffff);
    proto.font.DrawString(title, x, y, &proto.surface, 0);
    proto.Invalidate();
  }
  // Records every combination the loop delivers; A sets resultShown, after which only Home, Menu
  // and the power-off gesture get through, and Home clears it again.
  void OnButtons(unsigned long keys) {
    combinations.push_back(keys);
    if (keys == kButtonA) proto.resultShown = true;
  }
  // Unregisters first, then posts the end-of-test message that EndWatcher counts exactly once.
  void Deactivate() {
    proto.events.UnregisterEventListener(this);
    proto.PostEndOfTest();
  }
  // Only hands the message to the protocol's store, which the button loop reads; always returns
  // OK.
  tEventStatus Notify(const IEventMessage& msg) override {
    proto.StoreEvent(msg);
    return kEventStatusOK;
  }

  CTestProtocol proto;
  int menus = 0;
  std::vector<unsigned long> combinations;
};

// Counts the end-of-test messages any other listener of the factory group hears.
class EndWatcher : public IEventListener {
 public:
  EndWatcher() : IEventListener(&kAllTollgateEvents, 1) {}
  tEventStatus Notify(const IEventMessage& msg) override {
    const auto* end = dynamic_cast<const CTollgateEventMsg*>(&msg);
    // Counts only end-of-test messages whose data1 is 1 and whose data2 is 2; other factory
    // messages are ignored.
    if (end != nullptr && end->GetEventType() == kEndOfTest && end->data1() == 1 && end->data2() == 2) ++ends;
    return kEventStatusOK;
  }
  // Atomic because Notify runs on the event thread while the test body reads the count.
  std::atomic<int> ends{0};
};

class TollgateTestProtocolRun : public ::testing::Test {
 protected:
  // Freezing the clock at 0 lets presses injected at AtMSecs times be delivered in virtual order
  // once the test runs.
  void SetUp() override {
    factorytest::LayProgram();
    kFontSize = 14;
    mHandle = mDisplay.CreateHandle(240, 320, kPixelFormatARGB8888, nullptr);
    ASSERT_NE(nullptr, mHandle);
    Host::FreezeClock(0);
    mEvents.RegisterEventListener(&mWatcher, 0);
  }
  void TearDown() override {
    mEvents.UnregisterEventListener(&mWatcher);
    Host::UnfreezeClock();
    mDisplay.DestroyHandle(mHandle, 1);
  }
  // A press at `at`, then its release 1 ms later; the second argument names the keys that changed.
  void Press(unsigned long keys, uint64_t at) {
    Host::InjectButton(keys, keys, Host::AtMSecs(at));
    Host::InjectButton(0, keys, Host::AtMSecs(at + 1));
  }
  // The first 32-bit ARGB pixel of the display buffer.
  uint32_t FirstPixel() { return *reinterpret_cast<uint32_t*>(mDisplay.GetBuffer(mHandle)); }

  CDisplayMPI mDisplay;
  CEventMPI mEvents;
  void* mHandle = nullptr;
  Cdebounce debounce_;
  EndWatcher mWatcher;
};
}  // namespace

// A at 5 opens the result screen, Home at 10 leaves it without being recorded, B is recorded, and
// Menu at 20 ends the test, so the combinations are A then B.
TEST_F(TollgateTestProtocolRun, HomeOnTheResultScreenReturnsToTheTestThenEndsIt) {
  CDummyTest test(mHandle, &debounce_);
  Press(kButtonA, 5);
  Press(kButtonHome, 10);  // leaves the result screen
  Press(kButtonB, 15);
  Press(kButtonMenu, 20);  // ends the test
  EXPECT_EQ(0, test.Activate());
  EXPECT_EQ((std::vector<unsigned long>{kButtonA, kButtonB}), test.combinations);
  EXPECT_EQ(2, test.menus);
  EXPECT_FALSE(test.proto.resultShown);
  Host::WaitEventsIdle();
  EXPECT_EQ(1, mWatcher.ends);
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("Test Complete Event posted \n"));
}

// B at 10 is swallowed on the result screen; the first Home leaves it and the second ends the
// test.
TEST_F(TollgateTestProtocolRun, ResultScreenIgnoresEverythingButHomeMenuAndPowerOff) {
  CDummyTest test(mHandle, &debounce_);
  Press(kButtonA, 5);
  Press(kButtonB, 10);  // on the result screen: nothing
  Press(kButtonHome, 15);
  Press(kButtonHome, 20);
  test.Activate();
  EXPECT_EQ(std::vector<unsigned long>{kButtonA}, test.combinations);
}

// The failed sync stops the gesture before poweroff, so the loop continues, B is recorded, and the
// screen stays white.
TEST_F(TollgateTestProtocolRun, PowerOffGestureWithFailingSyncGoesOn) {
  CDummyTest test(mHandle, &debounce_);
  pxos::device::FailCommand("sync", 1);
  Press(kButtonVolumeUp | kButtonVolumeDown, 5);
  Press(kButtonB, 10);
  Press(kButtonHome, 15);
  test.Activate();
  EXPECT_FALSE(pxos::device::PoweredOff());
  EXPECT_EQ(std::vector<std::string>{"sync"}, pxos::commands::Recorded());
  EXPECT_EQ(std::vector<unsigned long>{kButtonB}, test.combinations);
  EXPECT_EQ(0xffffffffu, FirstPixel());  // white, left as it was
}

TEST_F(TollgateTestProtocolRun, PowerOffGestureSyncsAndPowersOff) {
  CDummyTest test(mHandle, &debounce_);
  Press(kButtonVolumeUp | kButtonVolumeDown, 5);
  Press(kButtonHome, 10);
  test.Activate();
  EXPECT_TRUE(pxos::device::PoweredOff());
  EXPECT_EQ((std::vector<std::string>{"sync", "poweroff"}), pxos::commands::Recorded());
}

// Only newly pressed keys count: A and B together at 5, nothing for B's release or the non-button
// event, and just Up at 12 while A stays held.
TEST_F(TollgateTestProtocolRun, ReleasesAndOtherEventsPressNothing) {
  CDummyTest test(mHandle, &debounce_);
  Host::InjectButton(kButtonA | kButtonB, kButtonA | kButtonB, Host::AtMSecs(5));  // both at once
  Host::InjectButton(kButtonA, kButtonB, Host::AtMSecs(8));                        // B released
  Host::Inject(CTollgateEventMsg(), Host::AtMSecs(9));                             // not a button event
  Host::InjectButton(kButtonA | kButtonUp, kButtonUp, Host::AtMSecs(12));          // Up while A is held
  Press(kButtonHome, 20);
  test.Activate();
  EXPECT_EQ((std::vector<unsigned long>{kButtonA | kButtonB, kButtonUp}), test.combinations);
}
