// The process-wide copies the signal handler reads.
#include "internal/AppProcessState.h"

namespace appstate {

volatile sig_atomic_t gShuttingDown = 0;
volatile sig_atomic_t gCartTitleRunning = 0;
volatile sig_atomic_t gCartPulled = 0;
volatile sig_atomic_t gRestartSlot = -1;
char gSentinelPath[512] = "";

}  // namespace appstate
