// The scrolling list's arithmetic on whole pixels, kept free of overflow for values from files.
#pragma once
#include <cstdint>

namespace BaseUI {
namespace scrolling {

// The low 32 bits, as the device's 32-bit arithmetic keeps them.
inline int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// A fifth of the pitch, at least 1 pixel for a pitch above 0 (a smaller one would never
// arrive); 0 for a pitch of 0 or less, which ends a motion at once.
inline int32_t Step(int32_t pitch) {
  if (pitch <= 0) return 0;
  return pitch / 5 > 0 ? pitch / 5 : 1;
}

}  // namespace scrolling
}  // namespace BaseUI
