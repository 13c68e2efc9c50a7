// sin, cos and tan of fixed-point angles in degrees, from the quarter-degree table.
#include <Sparvo2D/Fixed.h>
#include "math/SineTable.h"

namespace {
constexpr int32_t kDeg90 = 0x005A0000;
constexpr int32_t kDeg180 = 0x00B40000;
constexpr int32_t kDeg360 = 0x01680000;
constexpr int32_t kOne = 0x00010000;
}  // namespace

tFixed sin(tFixed angle) {
  // The reductions run as a loop with a sign flag rather than by recursion.
  int32_t a = angle.raw();
  bool negate = false;
  for (;;) {
    if (a == 0) return tFixed();
    if (a == kDeg90) return tFixed::FromRaw(negate ? -kOne : kOne);
    if (a < 0) {
      if (a == INT32_MIN) {
        a = INT32_MIN + kDeg90;  // -MIN does not fit
      } else {
        a = -a;
        negate = !negate;
      }
    } else if (a >= kDeg360) {
      a %= kDeg360;
    } else if (a >= kDeg180) {
      a -= kDeg180;
      negate = !negate;
    } else if (a > kDeg90) {
      a = kDeg180 - a;
    } else {
      break;
    }
  }
  const uint32_t i = static_cast<uint32_t>(a) >> 14;  // quarter degree, 0..359
  const uint32_t f = static_cast<uint32_t>(a) & 0x3FFF;
  const uint32_t s0 = kSineTable[i];
  const uint32_t s1 = i == kSineTableSize - 1 ? static_cast<uint32_t>(kOne) : kSineTable[i + 1];
  const int32_t s = static_cast<int32_t>(s0 + ((f * (s1 - s0)) >> 14));
  return tFixed::FromRaw(negate ? -s : s);
}

tFixed cos(tFixed angle) {
  return sin(tFixed::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(angle.raw()) + kDeg90)));
}

tFixed tan(tFixed angle) { return sin(angle) / cos(angle); }
