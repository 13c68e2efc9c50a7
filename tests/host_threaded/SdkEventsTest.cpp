// The event service stand-in: group matching, ordering, no delivery inside the caller, no
// Notify after Unregister, the queues, and injections on the virtual clock and on turns.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "AloneInProcess.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CartridgeControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "Plovix/Tessel/Host/USBControl.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "WaitUntil.h"

using namespace Plovix::Tessel;

namespace {
// Records what it hears: the type, the thread and the button state it saw.
class Recorder : public IEventListener {
 public:
  Recorder(std::vector<unsigned long> types, std::string name, std::vector<std::string>* log = nullptr,
           tEventStatus status = kEventStatusOK)
      : IEventListener(types.data(), types.size()), mName(std::move(name)), mLog(log), mStatus(status) {}
  tEventStatus Notify(const IEventMessage& msg) override {
    std::lock_guard<std::mutex> g(mLock);
    types.push_back(msg.GetEventType());
    threads.push_back(std::this_thread::get_id());
    if (auto* b = dynamic_cast<const CButtonMessage*>(&msg)) {
      states.push_back(b->GetButtonState().buttonState);
      // Listeners share one message object: the next one sees this change.
      const_cast<CButtonMessage&>(*b) = CButtonMessage(tButtonData2{b->GetButtonState().buttonState | 0x100, 0, 0});
    }
    if (mLog != nullptr) mLog->push_back(mName);
    return mStatus;
  }
  std::mutex mLock;
  std::vector<unsigned long> types;
  std::vector<unsigned long> states;
  std::vector<std::thread::id> threads;

 private:
  std::string mName;
  std::vector<std::string>* mLog;
  tEventStatus mStatus;
};
}  // namespace

TEST(SdkEvents, GroupsSelectEveryTypeOfTheirService) {
  struct Case {
    unsigned long group;
    tEventType type;
    bool wanted;
  } cases[] = {
      {kAllButtonEvents, kButtonStateChanged, true},       {kAllTouchEvents, kTouchStateChanged, true},
      {kAllPowerEvents, kPowerStateChanged, true},         {kAllUSBDeviceEvents, kUSBDeviceStateChange, true},
      {kAllCartridgeEvents, kCartridgeStateChanged, true}, {kAllAudioEvents, kAudioCompleted, true},
      {kAllButtonEvents, kTouchStateChanged, false},       {kAllTouchEvents, kCartridgeStateChanged, false},
      {kAllPowerEvents, kUSBDeviceStateChange, false},     {kPowerStateChanged, kPowerStateChanged, true},
  };
  for (const Case& c : cases) {
    Recorder r({c.group}, "r");
    EXPECT_EQ(c.wanted, r.WantsType(c.type)) << std::hex << c.group << " " << c.type;
  }
}

TEST(SdkEvents, PostQueuesForTheEventThreadInPriorityOrderWithOneMessage) {
  std::vector<std::string> order;
  Recorder normal1({kAllButtonEvents}, "normal1", &order), first({kAllButtonEvents}, "first", &order),
      normal2({kAllButtonEvents}, "normal2", &order), touch({kAllTouchEvents}, "touch", &order);
  CEventMPI events;
  ASSERT_EQ(kNoErr, events.RegisterEventListener(&normal1, kPriorityNormal));
  ASSERT_EQ(kNoErr, events.RegisterEventListener(&first, kPriorityFirst));
  ASSERT_EQ(kNoErr, events.RegisterEventListener(&normal2, kPriorityNormal));
  ASSERT_EQ(kNoErr, events.RegisterEventListener(&touch, kPriorityNormal));
  {
    // The caller holds this lock while posting: a delivery inside the call would deadlock.
    std::lock_guard<std::mutex> g(first.mLock);
    events.PostEvent(CButtonMessage(tButtonData2{0x10, 0x10, 5}), 0, nullptr);
    EXPECT_TRUE(order.empty());
  }
  Host::WaitEventsIdle();
  EXPECT_EQ((std::vector<std::string>{"first", "normal1", "normal2"}), order);
  EXPECT_NE(std::this_thread::get_id(), first.threads.at(0));
  EXPECT_EQ(0x10u, first.states.at(0));
  EXPECT_EQ(0x110u, normal1.states.at(0));  // the change of the listener before it
  EXPECT_TRUE(touch.types.empty());
  for (auto* l : {&normal1, &first, &normal2, &touch}) events.UnregisterEventListener(l);
}

TEST(SdkEvents, ConsumedEventStopsAndTargetedPostReachesOnlyItsListener) {
  std::vector<std::string> order;
  Recorder eater({kAllPowerEvents}, "eater", &order, kEventStatusOKConsumed), after({kAllPowerEvents}, "after", &order);
  Recorder unregistered({kAllAudioEvents}, "target", &order);
  CEventMPI events;
  events.RegisterEventListener(&eater);
  events.RegisterEventListener(&after);
  events.PostEvent(CPowerMessage(kPowerLowBattery), 0, nullptr);
  events.PostEvent(CPowerMessage(kPowerLowBattery), 0, &unregistered);
  Host::WaitEventsIdle();
  EXPECT_EQ((std::vector<std::string>{"eater", "target"}), order);
  events.UnregisterEventListener(&eater);
  events.UnregisterEventListener(&after);
}

namespace {
// Its Notify goes on only once the test unregisters it, and then takes its time: an unregister
// that did not wait for it would return while it is still inside.
class Slow : public IEventListener {
 public:
  Slow() : IEventListener(kTypes, 1) {}
  tEventStatus Notify(const IEventMessage&) override {
    inside = true;
    entered = true;
    while (!unregistering) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ++calls;
    inside = false;
    return kEventStatusOK;
  }
  static const unsigned long kTypes[1];
  std::atomic<bool> entered{false};
  std::atomic<bool> inside{false};
  std::atomic<bool> unregistering{false};
  std::atomic<int> calls{0};
};
const unsigned long Slow::kTypes[1] = {kAllButtonEvents};
}  // namespace

TEST(SdkEvents, NoNotifyAfterUnregisterReturns) {
  Slow slow;
  CEventMPI events;
  events.RegisterEventListener(&slow);
  events.PostEvent(CButtonMessage(tButtonData2{1, 1, 0}), 0, nullptr);
  events.PostEvent(CButtonMessage(tButtonData2{0, 1, 0}), 0, nullptr);
  ASSERT_TRUE(pxtest::WaitUntil([&] { return slow.entered.load(); }));
  slow.unregistering = true;
  ASSERT_EQ(kNoErr, events.UnregisterEventListener(&slow));
  EXPECT_FALSE(slow.inside);  // the Notify in progress finished before Unregister returned
  const int seen = slow.calls;
  EXPECT_GE(seen, 1);  // the second, too, when it came before the unregister
  Host::WaitEventsIdle();
  EXPECT_EQ(seen, slow.calls.load());
  EXPECT_EQ(kInvalidParamErr, events.UnregisterEventListener(&slow));
}

TEST(SdkEvents, QueuesKeepArrivalOrderAndEmptyOnRead) {
  CButtonEventQueue buttons;
  CTouchEventQueue touches;
  CButtonMPI service;
  service.RegisterEventListener(&buttons);
  service.RegisterEventListener(&touches);
  Host::InjectButton(0x10, 0x10, Host::Now(), 7);
  Host::InjectTouch(1, 250, 10);
  Host::InjectButton(0, 0x10, Host::Now(), 9);
  Host::WaitEventsIdle();
  auto b = buttons.GetQueue();
  ASSERT_EQ(2u, b.size());
  EXPECT_EQ(0x10u, b[0].buttonState);
  EXPECT_EQ(7u, b[0].time);
  EXPECT_EQ(0u, b[1].buttonState);
  EXPECT_EQ(0x10u, b[1].buttonTransition);
  EXPECT_TRUE(buttons.GetQueue().empty());
  auto t = touches.GetQueue();
  ASSERT_EQ(1u, t.size());
  EXPECT_EQ(250, t[0].x);
  service.UnregisterEventListener(&buttons);
  service.UnregisterEventListener(&touches);
}

namespace {
std::vector<std::string>* gTimeline = nullptr;
std::mutex gTimelineLock;
void Mark(const std::string& what) {
  std::lock_guard<std::mutex> g(gTimelineLock);
  if (gTimeline != nullptr) gTimeline->push_back(what + "@" + std::to_string(CKernelMPI().GetElapsedTimeAsMSecs()));
}
void OnTimer(unsigned long) { Mark("timer"); }

class StateProbe : public IEventListener {
 public:
  StateProbe() : IEventListener(kTypes, 3) {}
  tEventStatus Notify(const IEventMessage& msg) override {
    // The matching getter already reports the new state when the event arrives.
    if (msg.GetEventType() == kPowerStateChanged) Mark("power" + std::to_string(CPowerMPI().GetPowerState()));
    if (msg.GetEventType() == kCartridgeStateChanged)
      Mark("cart" + std::to_string(CCartridgeMPI().GetCartridgeState()));
    if (msg.GetEventType() == kUSBDeviceStateChange)
      Mark("usb" + std::to_string(CUSBDeviceMPI().GetUSBDeviceState().USBDeviceState));
    return kEventStatusOK;
  }
  static const unsigned long kTypes[3];
};
const unsigned long StateProbe::kTypes[3] = {kAllPowerEvents, kAllCartridgeEvents, kAllUSBDeviceEvents};
}  // namespace

// TaskSleep on the driver fires everything due on the way, in time order, before it returns.
TEST(SdkVirtualTime, DriverSleepFiresInjectionsAndTimersInTimeOrder) {
  std::vector<std::string> timeline;
  gTimeline = &timeline;
  StateProbe probe;
  CEventMPI events;
  events.RegisterEventListener(&probe);
  CKernelMPI kernel;
  Host::FreezeClock(1000000);  // 1000 ms; this thread drives
  tTimerProperties none = {0, 0, 0, 0, 0};
  tTimerHndl t = kernel.CreateTimer(OnTimer, none, nullptr);
  tTimerProperties half = {0, 0, 0, 0, 500000000};
  kernel.StartTimer(t, half);  // at 1500
  Host::InjectCartridge(kCartridgeRemoved, Host::AtMSecs(1700));
  Host::InjectPower(kPowerLowBattery, Host::AtMSecs(1200));
  Host::InjectUSB(0x03, 0, Host::AtMSecs(1400));
  kernel.TaskSleep(600);  // to 1600
  EXPECT_EQ((std::vector<std::string>{"power3@1200", "usb3@1400", "timer@1500"}), timeline);
  EXPECT_EQ(1600u, kernel.GetElapsedTimeAsMSecs());
  EXPECT_EQ(kCartridgeInserted, CCartridgeMPI().GetCartridgeState());
  kernel.TaskSleep(100);
  EXPECT_EQ("cart4@1700", timeline.back());
  Host::UnfreezeClock();
  events.UnregisterEventListener(&probe);
  gTimeline = nullptr;
}

TEST(SdkVirtualTime, TurnInjectionsArriveWithTheirWatchdogFeed) {
  PX_TEST_ALONE_IN_PROCESS();  // turns count from the process's first watchdog feed
  Recorder r({kAllButtonEvents}, "r");
  CEventMPI events;
  events.RegisterEventListener(&r);
  CKernelMPI kernel;
  Host::InjectButton(0x20, 0x20, Host::OnTurn(3));  // turns count from the first feed of the process
  kernel.KeepWatchdogAlive();
  kernel.KeepWatchdogAlive();
  EXPECT_TRUE(r.states.empty());
  kernel.KeepWatchdogAlive();  // delivered before the feed returns
  ASSERT_EQ(1u, r.states.size());
  EXPECT_EQ(0x20u, r.states[0]);
  events.UnregisterEventListener(&r);
}

TEST(SdkVirtualTime, SleepOffTheDriverWaitsForVirtualTime) {
  CKernelMPI kernel;
  Host::FreezeClock(0);
  std::atomic<bool> woke{false};
  std::thread other([&] {
    kernel.TaskSleep(500);
    woke = true;
  });
  // The clock moves only once the sleeper has taken its deadline: on a loaded machine that
  // thread may not run for a while. (The short waits give a wrong early wake its chance.)
  EXPECT_TRUE(pxtest::WaitUntil([] { return Host::VirtualSleepers() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(woke);
  kernel.TaskSleep(499);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(woke);
  kernel.TaskSleep(1);
  EXPECT_TRUE(pxtest::WaitUntil([&] { return woke.load(); }));
  if (!woke) kernel.TaskSleep(1000);  // let the sleeper go so the test ends, whatever went wrong
  other.join();
  Host::UnfreezeClock();
}

// Another thread named as the driver advances the clock; the freezing thread then waits.
TEST(SdkVirtualTime, NamedDriverThreadAdvancesTheClock) {
  CKernelMPI kernel;
  Host::FreezeClock(0);
  std::thread driver([&] {
    Host::SetDriverThread();
    kernel.TaskSleep(250);
  });
  driver.join();
  EXPECT_EQ(250u, kernel.GetElapsedTimeAsMSecs());
  Host::UnfreezeClock();
}
