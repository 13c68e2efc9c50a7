// PX.Power over the SDK's power and event services. Handlers run on the player's thread,
// Notify on the event thread.
#include "sensors/PowerPlugin.h"

#include "Plovix/Tessel/PowerMPI.h"
#include "sensors/ScriptCall.h"

using namespace Plovix::Tessel;

std::map<uintptr_t, boost::shared_ptr<PowerListener>> gPowerListeners;

namespace {
const unsigned long kPowerListenerTypes[] = {kAllPowerEvents};
}  // namespace

PowerListener::PowerListener(ExtensionInterface* ext, void* object)
    : IEventListener(kPowerListenerTypes, 1), mExtension(ext), mObject(object) {}

PowerListener::~PowerListener() {}

tEventStatus PowerListener::Notify(const IEventMessage& msg) {
  return CallOnEvent<CPowerMessage>(msg, kPowerStateChanged, mExtension, mObject, "OnPower",
                                    [](const CPowerMessage& m) { return m.GetPowerState(); });
}

void GetPowerState(FnInfo* fn) {
  CPowerMPI power;
  fn->mExtension->SetInt(fn->mExtension, fn->mResult, static_cast<int>(power.GetPowerState()));
}

void AddPowerListener(FnInfo* fn) {
  void* object = ObjectArgument(fn);
  if (object == nullptr) return;
  const uintptr_t key = reinterpret_cast<uintptr_t>(object);
  CEventMPI events;
  // The listener this one replaces is taken off first: no event may reach it once it is gone.
  auto old = gPowerListeners.find(key);
  if (old != gPowerListeners.end()) {
    events.UnregisterEventListener(old->second.get());
    gPowerListeners.erase(old);
  }
  boost::shared_ptr<PowerListener> listener(new PowerListener(fn->mExtension, object));
  events.RegisterEventListener(listener.get(), 0);
  gPowerListeners[key] = listener;
}

void RemovePowerListener(FnInfo* fn) {
  void* object = ObjectArgument(fn);
  if (object == nullptr) return;
  auto it = gPowerListeners.find(reinterpret_cast<uintptr_t>(object));
  if (it == gPowerListeners.end()) return;
  CEventMPI().UnregisterEventListener(it->second.get());
  gPowerListeners.erase(it);
}
