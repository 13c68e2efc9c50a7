// Offset register writes for the two accelerometer chips.
#include "hwtests/motion/AccelChip.h"

#include <cmath>
#include <cstdio>

#include "globals/Globals.h"

namespace accelchip {

namespace {
// The bus number fills the first conversion and a and b the later ones; text longer than 95
// characters is cut off.
std::string Line(const char* format, int a = 0, int b = 0) {
  char text[96];
  snprintf(text, sizeof(text), format, Bus(), a, b);
  return text;
}

// Toward zero, as the chip's arithmetic wants it; the callers pass offsets of 32-bit means.
long long Trunc(double v) { return static_cast<long long>(std::trunc(v)); }
}  // namespace

// Families 2 and 3 sit on i2c bus 1, all others on bus 0.
int Bus() { return gPlatformFamily == 2 || gPlatformFamily == 3 ? 1 : 0; }

std::vector<std::string> ResetCommands() {
  // Each list writes one register and then reads a block back; Activate logs only the write.
  if (gBMA222 != 0) return {Line("i2c-ctl /dev/i2c-%d wb 0x08 0x36 0x80"), Line("i2c-ctl /dev/i2c-%d rb 0x08 0x38 6")};
  return {Line("i2c-ctl /dev/i2c-%d wb 0x0B 0x24 0x08"), Line("i2c-ctl /dev/i2c-%d rb 0x0B 0x28 3")};
}

// 16348 (not 16384) is the chip's own rounding; the shift is arithmetic.
uint8_t Bma222Byte(double offset) { return static_cast<uint8_t>(((Trunc(-offset) + 16348) >> 15) & 0xFF); }

// Example: an offset of 0x10000 gives (1 + 2) & 0xFF... (0x10000 >> 14) is 4, so the byte is 6.
uint8_t OtherChipByte(double offset) { return static_cast<uint8_t>(((Trunc(offset) >> 14) + 2) & 0xFF); }

std::vector<std::string> OffsetCommands(double x, double y, double z) {
  if (gBMA222 != 0) {
    const int bx = Bma222Byte(x), by = Bma222Byte(y), bz = Bma222Byte(z);
    // Each axis byte is written to two registers before a read-back of eight.
    return {Line("i2c-ctl /dev/i2c-%d wb 0x08 0x38 0x%02X", bx), Line("i2c-ctl /dev/i2c-%d wb 0x08 0x3B 0x%02X", bx),
            Line("i2c-ctl /dev/i2c-%d wb 0x08 0x39 0x%02X", by), Line("i2c-ctl /dev/i2c-%d wb 0x08 0x3C 0x%02X", by),
            Line("i2c-ctl /dev/i2c-%d wb 0x08 0x3A 0x%02X", bz), Line("i2c-ctl /dev/i2c-%d wb 0x08 0x3D 0x%02X", bz),
            Line("i2c-ctl /dev/i2c-%d rb 0x08 0x38 8")};
  }
  // A write to 0x26 precedes the three axis bytes, then eight registers are read back.
  return {
      Line("i2c-ctl /dev/i2c-%d wb 0x0B 0x26 0x80"), Line("i2c-ctl /dev/i2c-%d wb 0x0B 0x28 0x%02X", OtherChipByte(x)),
      Line("i2c-ctl /dev/i2c-%d wb 0x0B 0x2A 0x%02X", OtherChipByte(y)),
      Line("i2c-ctl /dev/i2c-%d wb 0x0B 0x2C 0x%02X", OtherChipByte(z)), Line("i2c-ctl /dev/i2c-%d rb 0x0B 0x26 8")};
}

}  // namespace accelchip
