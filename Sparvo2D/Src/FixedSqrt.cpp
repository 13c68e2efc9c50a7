// Fixed-point square root: floor(sqrt(a × 65536)), digit by digit, two bits per step.
#include "Fixed.h"

tFixed sqrt(tFixed value) {
  const uint32_t a = static_cast<uint32_t>(value.raw());
  if (a == 0) return tFixed();
  // Leading zero pairs of a leave root and remainder at 0: start at the first non-zero pair.
  int pair = __builtin_clz(a) / 2;
  uint32_t root = 0;
  uint32_t r = 0;
  for (; pair < 16; ++pair) {
    r = (r << 2) | ((a >> (30 - 2 * pair)) & 3u);
    const uint32_t t = 4 * root + 1;
    if (r >= t) {
      r -= t;
      root = 2 * root + 1;
    } else {
      root = 2 * root;
    }
  }
  // The eight pairs of a × 65536 below a's own bits are zero.
  for (int step = 0; step < 8; ++step) {
    r <<= 2;
    const uint32_t t = 4 * root + 1;
    if (r >= t) {
      r -= t;
      root = 2 * root + 1;
    } else {
      root = 2 * root;
    }
  }
  return tFixed::FromRaw(static_cast<int32_t>(root));
}
