// PX.Power: the power state, and script objects whose "OnPower" hears power changes.
#pragma once
#include <cstdint>
#include <map>

#include <boost/shared_ptr.hpp>

#include "Plovix/Tessel/EventMPI.h"
#include "PluginInterface.h"

// Calls "OnPower" with the new power state on the object it was made for.
class PowerListener : public Plovix::Tessel::IEventListener {
 public:
  PowerListener(ExtensionInterface* ext, void* object);
  ~PowerListener() override;
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

 private:
  ExtensionInterface* mExtension;
  void* mObject;  // not retained
};

// One listener per script object, by handle.
extern std::map<uintptr_t, boost::shared_ptr<PowerListener>> gPowerListeners;

void GetPowerState(FnInfo* fn);        // GetPowerState()
void AddPowerListener(FnInfo* fn);     // AddPowerListener(object)
void RemovePowerListener(FnInfo* fn);  // RemovePowerListener(object)
