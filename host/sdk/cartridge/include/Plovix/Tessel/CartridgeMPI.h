// SDK cartridge service: the slot's state and its change message.
#pragma once
#include "Plovix/Tessel/EventMPI.h"

namespace Plovix {
namespace Tessel {

typedef unsigned long tCartridgeState;
const tCartridgeState kCartridgeInserted = 1;
const tCartridgeState kCartridgeRemoved = 4;
const tCartridgeState kCartridgeRestart = 8;  // the service asks for a restart

class TESSEL_API CCartridgeMessage : public IEventMessage {
 public:
  explicit CCartridgeMessage(tCartridgeState state);
  tCartridgeState GetCartridgeState() const;
  IEventMessage* Clone() const override;

 private:
  tCartridgeState mState;
};

class TESSEL_API CCartridgeMPI {
 public:
  CCartridgeMPI();
  ~CCartridgeMPI();
  tCartridgeState GetCartridgeState() const;
};

}  // namespace Tessel
}  // namespace Plovix
