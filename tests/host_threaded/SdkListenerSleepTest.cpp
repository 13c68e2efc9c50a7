// Listeners that act on the event thread as the factory's LCD test does: a sleep inside
// Notify moves the virtual clock and holds up later events; unregistering itself and posting
// from inside Notify never wait for that Notify; unregistering twice is harmless.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/KernelMPI.h"

using namespace Plovix::Tessel;

namespace {
const unsigned long kButtons[] = {kAllButtonEvents};

class Sleeper : public IEventListener {
 public:
  Sleeper() : IEventListener(kButtons, 1) {}
  tEventStatus Notify(const IEventMessage& msg) override {
    const unsigned long state = static_cast<const CButtonMessage&>(msg).GetButtonState().buttonState;
    starts.push_back(kernel.GetElapsedTimeAsMSecs());
    if (state == 1) kernel.TaskSleep(1000);
    if (state == 2) {
      events.UnregisterEventListener(this);  // must not wait for this very Notify
      events.PostEvent(CButtonMessage(tButtonData2{4, 4, 0}), 1, nullptr);
    }
    return kEventStatusOK;
  }
  CKernelMPI kernel;
  CEventMPI events;
  std::vector<unsigned long> starts;
};
}  // namespace

TEST(SdkListenerSleep, SleepInNotifyMovesTheClockAndHoldsUpLaterEvents) {
  CKernelMPI kernel;
  CEventMPI events;
  Host::FreezeClock(0);
  Sleeper sleeper;
  events.RegisterEventListener(&sleeper);
  Host::InjectButton(1, 1, Host::AtMSecs(100));  // sleeps 1 s in its Notify
  Host::InjectButton(8, 8, Host::AtMSecs(200));  // waits for it
  kernel.TaskSleep(50);
  EXPECT_EQ(50u, kernel.GetElapsedTimeAsMSecs());
  kernel.TaskSleep(100);  // fires the first; its sleep takes the clock along
  EXPECT_EQ(1100u, kernel.GetElapsedTimeAsMSecs());
  kernel.TaskSleep(1);
  Host::WaitEventsIdle();
  EXPECT_EQ((std::vector<unsigned long>{100, 1100}), sleeper.starts);
  events.UnregisterEventListener(&sleeper);
  Host::UnfreezeClock();
}

TEST(SdkListenerSleep, UnregisterAndPostInsideNotifyDoNotWaitAndTwiceIsHarmless) {
  CEventMPI events;
  Host::FreezeClock(0);
  Sleeper sleeper;
  events.RegisterEventListener(&sleeper);
  const int registered = Host::RegisteredListeners();
  Host::InjectButton(2, 2, Host::AtMSecs(10));
  CKernelMPI().TaskSleep(20);
  Host::WaitEventsIdle();
  EXPECT_EQ(1u, sleeper.starts.size());  // its own post came after it left
  EXPECT_EQ(registered - 1, Host::RegisteredListeners());
  EXPECT_EQ(kInvalidParamErr, events.UnregisterEventListener(&sleeper));
  EXPECT_EQ(registered - 1, Host::RegisteredListeners());
  Host::UnfreezeClock();
}
