// Cartridge service stand-in: a settable state.
#include "Plovix/Tessel/CartridgeMPI.h"

#include <atomic>

#include "Plovix/Tessel/Host/CartridgeControl.h"

namespace Plovix {
namespace Tessel {

namespace {
// One slot state for the whole process. It starts inserted and is atomic, so any thread may read
// or set it without a lock.
std::atomic<unsigned long> gState{kCartridgeInserted};
}  // namespace

CCartridgeMessage::CCartridgeMessage(tCartridgeState state) : IEventMessage(kCartridgeStateChanged), mState(state) {}
tCartridgeState CCartridgeMessage::GetCartridgeState() const { return mState; }
// Returns a new heap copy carrying the same state.
IEventMessage* CCartridgeMessage::Clone() const { return new CCartridgeMessage(*this); }

CCartridgeMPI::CCartridgeMPI() {}
CCartridgeMPI::~CCartridgeMPI() {}
tCartridgeState CCartridgeMPI::GetCartridgeState() const { return gState; }

namespace Host {
// Changes the state directly, with no message.
void SetCartridgeState(tCartridgeState state) { gState = state; }
void InjectCartridge(tCartridgeState state, When when) {
  // Hands Inject the message, the timing and a callback that stores the state. This function never
  // sets gState itself.
  Inject(CCartridgeMessage(state), when, [state] { gState = state; });
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
