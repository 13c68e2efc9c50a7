// Event service stand-in: messages, listeners and the service object over the dispatcher.
#include "Plovix/Tessel/EventMPI.h"

#include "Dispatcher.h"

namespace Plovix {
namespace Tessel {

IEventMessage::IEventMessage(tEventType type) : mType(type) {}
IEventMessage::~IEventMessage() {}

IEventListener::IEventListener(const unsigned long* types, unsigned long count) {
  // Null types leave the list empty, so WantsType is false for every type.
  if (types != nullptr) mTypes.assign(types, types + count);
}
// A copy takes only the type list; registration is by address, so the copy is not registered.
IEventListener::IEventListener(const IEventListener& other) : mTypes(other.mTypes) {}
IEventListener& IEventListener::operator=(const IEventListener& other) {
  mTypes = other.mTypes;
  return *this;
}
// Takes this address off the dispatcher's listener list before the object goes; the result is
// ignored, so a listener that was never registered ends the same way.
IEventListener::~IEventListener() { Host::Dispatcher::Instance().Unregister(this); }

// A group names every type that shares its bits above the low ten.
bool IEventListener::WantsType(tEventType type) const {
  // Example: with 0x1400 listed, type 0x1405 matches because both mask to 0x1400, while 0x1800
  // does not; an exact match is also accepted.
  for (unsigned long t : mTypes) {
    if (t == type || (t & ~0x3FFul) == (type & ~0x3FFul)) return true;
  }
  return false;
}

CEventMPI::CEventMPI() {}
CEventMPI::~CEventMPI() {}

bool CEventMPI::IsValid() const { return true; }

tErrType CEventMPI::RegisterEventListener(const IEventListener* listener, tEventPriority priority) {
  // Recorded before the null check, so a refused null registration still shows in the call log.
  Host::Dispatcher::Instance().Record(true, listener);
  if (listener == nullptr) return kInvalidParamErr;
  Host::Dispatcher::Instance().Register(listener, priority);
  return kNoErr;
}

// A null listener is accepted: there is nothing to take off.
tErrType CEventMPI::UnregisterEventListener(const IEventListener* listener) {
  Host::Dispatcher::Instance().Record(false, listener);
  if (listener == nullptr) return kNoErr;
  // kInvalidParamErr when the dispatcher's Unregister returns false.
  return Host::Dispatcher::Instance().Unregister(listener) ? kNoErr : kInvalidParamErr;
}

// The priority argument is unnamed and not used; the result is kNoErr whatever Post does.
tErrType CEventMPI::PostEvent(const IEventMessage& msg, unsigned char, const IEventListener* listener) const {
  Host::Dispatcher::Instance().Post(msg, listener);
  return kNoErr;
}

namespace Host {
void Inject(const IEventMessage& msg, When when, std::function<void()> before) {
  Dispatcher::Instance().Schedule(msg, when, std::move(before));
}
void WaitEventsIdle() { Dispatcher::Instance().WaitIdle(); }
int RegisteredListeners() { return Dispatcher::Instance().Count(); }
bool OnEventThread() { return Dispatcher::Instance().OnThread(); }
std::vector<ListenerCall> ListenerCalls() { return Dispatcher::Instance().Calls(); }
void ClearListenerCalls() { Dispatcher::Instance().ClearCalls(); }
void CancelPosts(const IEventListener* listener) { Dispatcher::Instance().Cancel(listener); }
// Runs Unregister and then Cancel for the same listener.
void Withdraw(const IEventListener* listener) {
  Dispatcher::Instance().Unregister(listener);
  Dispatcher::Instance().Cancel(listener);
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
