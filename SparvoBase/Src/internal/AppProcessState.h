// What the fatal-signal handler and the inactivity timer may read: process-wide copies of a
// few manager facts, never the manager itself.
#pragma once
#include <csignal>

namespace appstate {

extern volatile sig_atomic_t gShuttingDown;      // copied from mShuttingDown after every turn
extern volatile sig_atomic_t gCartTitleRunning;  // a cartridge title runs
extern volatile sig_atomic_t gCartPulled;        // the cartridge was pulled during one
extern volatile sig_atomic_t gRestartSlot;       // the player to restart with; -1 at load
extern char gSentinelPath[512];                  // the current legacy save-data sentinel, or ""

}  // namespace appstate
