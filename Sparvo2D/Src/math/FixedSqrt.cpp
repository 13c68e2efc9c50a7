// Fixed-point square root: floor(sqrt(a × 65536)), digit by digit, two bits per step.
#include <Sparvo2D/Fixed.h>

namespace {
// One digit: brings down the next two bits and tries the next root bit.
inline void Step(uint32_t twoBits, uint32_t& remainder, uint32_t& root) {
  remainder = (remainder << 2) | twoBits;
  const uint32_t trial = 4 * root + 1;
  if (remainder >= trial) {
    remainder -= trial;
    root = 2 * root + 1;
  } else {
    root = 2 * root;
  }
}
}  // namespace

tFixed sqrt(tFixed value) {
  const uint32_t a = static_cast<uint32_t>(value.raw());
  if (a == 0) return tFixed();
  uint32_t root = 0;
  uint32_t remainder = 0;
  // Leading zero pairs of a leave root and remainder at 0: start at the first non-zero pair.
  for (int pair = __builtin_clz(a) / 2; pair < 16; ++pair) Step((a >> (30 - 2 * pair)) & 3u, remainder, root);
  // The eight pairs of a × 65536 below a's own bits are zero.
  for (int pair = 0; pair < 8; ++pair) Step(0, remainder, root);
  return tFixed::FromRaw(static_cast<int32_t>(root));
}
