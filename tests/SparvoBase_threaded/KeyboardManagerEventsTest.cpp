// The keyboard manager registered with the real event thread.
#include <gtest/gtest.h>

#include <SparvoBase/KeyboardManager.h>
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"

using namespace Plovix::Tessel;

TEST(KeyboardManagerEvents, RegistersWhileAliveAndHearsButtons) {
  EXPECT_FALSE(gKeyboardManagerInstantiated);
  const int before = Host::RegisteredListeners();
  {
    KeyboardManager::keyManager = new KeyboardManager;
    EXPECT_TRUE(gKeyboardManagerInstantiated);
    EXPECT_EQ(before + 1, Host::RegisteredListeners());
    // A press of button 0x10 followed by its release; both latch masks should end up holding that
    // bit.
    Host::InjectButton(0x10, 0x10);
    Host::InjectButton(0x0, 0x10);
    // The events reach the manager on the event thread, so the masks are read only after that
    // thread has drained its queue.
    Host::WaitEventsIdle();
    EXPECT_EQ(0x10u, KeyboardManager::keyManager->mPressedMask);
    EXPECT_EQ(0x10u, KeyboardManager::keyManager->mReleasedMask);
    delete KeyboardManager::keyManager;
    KeyboardManager::keyManager = nullptr;
  }
  EXPECT_FALSE(gKeyboardManagerInstantiated);
  // Destruction takes the manager's listener back off the event thread.
  EXPECT_EQ(before, Host::RegisteredListeners());
}
