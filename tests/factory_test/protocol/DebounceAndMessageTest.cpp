// The shared debounce window on the SDK clock, and the end-of-test message.
#include <gtest/gtest.h>

#include <memory>

#include "Plovix/Tessel/Host/CoreControl.h"
#include "protocol/Debounce.h"
#include "protocol/TollgateEventMsg.h"
#include "protocol/TollgateEvents.h"

using namespace Plovix::Tessel;

// Test is true only within 50000 clock units of the last Set: +49999 is still true and +50000 is
// false. A never-set object stays false however much time passes, Test does not change it, and a
// new Set restarts the window.
TEST(TollgateDebounce, FiftyMillisecondsFromTheLastSet) {
  // Freezing the clock makes every AdvanceClock step exact.
  Host::FreezeClock(1000000);
  Cdebounce debounce;
  EXPECT_FALSE(debounce.Test());  // never set
  Host::AdvanceClock(10000000);
  EXPECT_FALSE(debounce.Test());
  debounce.Set();
  EXPECT_TRUE(debounce.Test());
  Host::AdvanceClock(49999);
  EXPECT_TRUE(debounce.Test());  // testing does not disarm or restart it
  Host::AdvanceClock(1);
  EXPECT_FALSE(debounce.Test());
  debounce.Set();
  Host::AdvanceClock(30000);
  EXPECT_TRUE(debounce.Test());
  Host::UnfreezeClock();
}

// The message is 16 bytes, with type kEndOfTest (0x10004401) and data 1 and 2. Clone returns a
// heap object of the same class that keeps both values, which unique_ptr then owns.
TEST(TollgateEventMsg, SixteenBytesOfTypeOneAndTwo) {
  CTollgateEventMsg message;
  EXPECT_EQ(16u, message.GetSizeInBytes());
  EXPECT_EQ(0x10004401u, message.GetEventType());
  EXPECT_EQ(1u, message.data1());
  EXPECT_EQ(2u, message.data2());
  std::unique_ptr<IEventMessage> copy(message.Clone());
  const auto* same = dynamic_cast<const CTollgateEventMsg*>(copy.get());
  ASSERT_NE(nullptr, same);
  EXPECT_EQ(kEndOfTest, same->GetEventType());
  EXPECT_EQ(2u, same->data2());
}
