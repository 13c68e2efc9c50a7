// The process-wide inactivity state, shared by the inactivity step and the brightness bar.
#pragma once
#include <cstdint>

namespace inactivity {

enum tInactivityState : int32_t { kStart = 0, kActive = 1, kDimmed = 2, kShuttingDown = 3, kDisabled = 4 };

extern int32_t gState;
extern uint32_t gLastStamp;  // elapsed milliseconds at the previous step
extern uint32_t gIdleTotal;  // milliseconds without user activity

}  // namespace inactivity
