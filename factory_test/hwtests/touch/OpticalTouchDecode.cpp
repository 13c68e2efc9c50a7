// Decoding the optical touch controller's open/short and LED-level responses.
#include "hwtests/touch/OpticalTouchDecode.h"

namespace {
// Bit i is bit i mod 8, counted from the least significant, of value i/8: index 9 is bit 1 of
// bytes[1]. A null array, a negative index or one past `count` values gives 0.
int Bit(const int* bytes, int count, int index) {
  if (bytes == nullptr || index < 0 || index / 8 >= count) return 0;
  return (static_cast<unsigned>(bytes[index / 8]) >> (index % 8)) & 1u;
}

uint32_t Field(const int* bytes, int count, int first, int length) {
  uint32_t mask = 0;
  for (int i = 0; i < length && i < 32; ++i)
    if (Bit(bytes, count, first + i) != 0) mask |= 1u << i;
  return mask;
}
}  // namespace

OpticalMasks DecodeOpenShort(const int* bytes, int count, int photodiodes, int leds) {
  OpticalMasks m = {0, 0, 0, 0};
  // Negative counts or more than 32 leave all masks 0. With 18 photodiodes and 17 LEDs the fields
  // are bits 0-17, 18-35, 36-52 and 53-69.
  if (photodiodes < 0 || leds < 0 || photodiodes > 32 || leds > 32) return m;
  m.pdOpen = Field(bytes, count, 0, photodiodes);
  m.pdShort = Field(bytes, count, photodiodes, photodiodes);
  m.ledShort = Field(bytes, count, 2 * photodiodes, leds);
  m.ledOpen = Field(bytes, count, 2 * photodiodes + leds, leds);
  return m;
}

void ExtractLEDLevels(const int* raw, int count, int* levels, int& levelCount, int* signals, int& signalCount,
                      int max) {
  levelCount = signalCount = 0;
  if (raw == nullptr || levels == nullptr || signals == nullptr) return;
  // raw[3] is the first level byte; each step of three moves to the next triple.
  for (int i = 3; i < count; i += 3) {
    const int level = raw[i] & 0xFF;
    if (levelCount < max) levels[levelCount++] = level >> 4;
    if (levelCount < max) levels[levelCount++] = level & 0x0F;
  }
  for (int i = 4; i < count; i += 3) {
    if (signalCount < max) signals[signalCount++] = raw[i];
    // The second reading of the last triple may lie past the body: it reads as 0.
    if (signalCount < max) signals[signalCount++] = i + 1 < count ? raw[i + 1] : 0;
  }
}
