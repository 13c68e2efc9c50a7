// Host only: scripting and watching the event service stand-in, for tests and the other
// service stand-ins (which inject their own events through it).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>
#include "Plovix/Tessel/EventMPI.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// When an injected event is delivered: at once, when the virtual clock reaches a time, or at
// the n-th update turn (the n-th KeepWatchdogAlive).
struct When {
  enum Kind { kNow, kAtMSecs, kOnTurn } kind = kNow;
  uint64_t value = 0;
};
inline When Now() { return When{}; }
inline When AtMSecs(uint64_t msecs) { return When{When::kAtMSecs, msecs}; }
inline When OnTurn(int turn) { return When{When::kOnTurn, static_cast<uint64_t>(turn)}; }

// Queues a copy of the message for delivery at that moment; before (may be empty) runs just
// before it is queued, to change the state the matching service reports.
TESSEL_API void Inject(const IEventMessage& msg, When when = Now(), std::function<void()> before = nullptr);
// Waits until the event thread has delivered everything queued (returns at once on it).
TESSEL_API void WaitEventsIdle();
TESSEL_API int RegisteredListeners();
// True when the calling thread is the event thread.
TESSEL_API bool OnEventThread();

// The RegisterEventListener and UnregisterEventListener calls made through CEventMPI, in order
// (null listeners included); the newest 1000 are kept.
struct ListenerCall {
  bool registered;  // false: an unregistration
  const IEventListener* listener;
};
TESSEL_API std::vector<ListenerCall> ListenerCalls();
TESSEL_API void ClearListenerCalls();  // the record only: listeners stay registered

// For service stand-ins that post to one listener: drops the messages still queued for it
// alone and waits out its Notify in progress (unless called from the event thread).
TESSEL_API void CancelPosts(const IEventListener* listener);
// CancelPosts after taking the listener off (not recorded): for a listener that goes away.
TESSEL_API void Withdraw(const IEventListener* listener);

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
