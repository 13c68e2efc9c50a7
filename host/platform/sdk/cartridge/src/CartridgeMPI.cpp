// Cartridge service stand-in: a settable state and the event queue.
#include "Plovix/Tessel/CartridgeMPI.h"

#include <atomic>

#include "Plovix/Tessel/Host/CartridgeControl.h"

namespace Plovix {
namespace Tessel {

namespace {
// Starts out inserted; both GetCartridgeState functions read it without a lock.
std::atomic<unsigned long> gState{kCartridgeInserted};
}  // namespace

CCartridgeMessage::CCartridgeMessage(tCartridgeState state) : IEventMessage(kCartridgeStateChanged), mState(state) {}
tCartridgeState CCartridgeMessage::GetCartridgeState() const { return mState; }
// The copy carries mState, so a queued clone reports the same state.
IEventMessage* CCartridgeMessage::Clone() const { return new CCartridgeMessage(*this); }

CCartridgeMPI::CCartridgeMPI() {}
CCartridgeMPI::~CCartridgeMPI() {}
tCartridgeState CCartridgeMPI::GetCartridgeState() const { return gState; }

tCartridgeState GetCartridgeState() { return gState; }

namespace {
// One entry, matching the count of 1 given to IEventListener below.
const unsigned long kQueueTypes[] = {kAllCartridgeEvents};
}  // namespace

CCartridgeEventQueue::CCartridgeEventQueue() : IEventListener(kQueueTypes, 1) {}
// Off the event thread before the entries go.
CCartridgeEventQueue::~CCartridgeEventQueue() { Host::Withdraw(this); }

tEventStatus CCartridgeEventQueue::Notify(const IEventMessage& msg) {
  // Messages of other classes are ignored but still answered with kEventStatusOK.
  if (auto* m = dynamic_cast<const CCartridgeMessage*>(&msg)) {
    std::lock_guard<std::mutex> g(mLock);
    mEntries.push_back(static_cast<uint32_t>(m->GetCartridgeState()));
  }
  return kEventStatusOK;
}

// Swapping under the lock hands over every entry at once, so none is lost or returned twice when
// Notify runs meanwhile.
std::vector<uint32_t> CCartridgeEventQueue::GetQueue() {
  std::lock_guard<std::mutex> g(mLock);
  std::vector<uint32_t> out;
  out.swap(mEntries);
  return out;
}

namespace Host {
void SetCartridgeState(tCartridgeState state) { gState = state; }
void InjectCartridge(tCartridgeState state, When when) {
  // The state is captured by value, and gState is set in the callback given to Inject rather than
  // here.
  Inject(CCartridgeMessage(state), when, [state] { gState = state; });
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
