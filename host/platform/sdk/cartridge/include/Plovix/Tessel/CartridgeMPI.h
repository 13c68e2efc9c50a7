// SDK cartridge service: the slot's state, its change message, and a listener that queues the
// states of the change messages for a program to poll.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>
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

// The slot's state, as CCartridgeMPI reports it.
TESSEL_API tCartridgeState GetCartridgeState();

// Register it to collect cartridge events; the entries are their states, oldest first.
class TESSEL_API CCartridgeEventQueue : public IEventListener {
 public:
  CCartridgeEventQueue();
  ~CCartridgeEventQueue() override;
  tEventStatus Notify(const IEventMessage& msg) override;
  // Hands over the entries collected so far and empties the queue.
  std::vector<uint32_t> GetQueue();

 private:
  std::mutex mLock;  // Notify runs on the event thread, GetQueue on the program's
  std::vector<uint32_t> mEntries;
};

}  // namespace Tessel
}  // namespace Plovix
