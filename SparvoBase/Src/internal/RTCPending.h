// The clock value set by RTC::SetRTC and not yet applied by the clock screen.
#pragma once
#include <atomic>
#include <cstdint>

namespace rtcstate {

const int32_t kNothingPending = INT32_MIN;  // 0x80000000
extern std::atomic<int32_t> gPendingSeconds;

}  // namespace rtcstate
