// Host only: scripting the cartridge service stand-in, for tests.
#pragma once
#include "Plovix/Tessel/CartridgeMPI.h"
#include "Plovix/Tessel/Host/EventsControl.h"

namespace Plovix {
namespace Tessel {
namespace Host {

TESSEL_API void SetCartridgeState(tCartridgeState state);
// Sets the state GetCartridgeState reports and sends its event, at that moment.
TESSEL_API void InjectCartridge(tCartridgeState state, When when = Now());

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
