// The optical touch controller's response bodies as the test decodes them: the open/short bit
// fields of one axis and the per-LED levels and photodiode readings. Every read stays within the
// values given.
#pragma once
#include <stdint.h>

// Bit i of each mask is element i: photodiode open, photodiode short, LED open, LED short.
struct OpticalMasks {
  uint32_t pdOpen;
  uint32_t pdShort;
  uint32_t ledOpen;
  uint32_t ledShort;
};

// The bit field from `bytes` (least significant bit first): `photodiodes` open flags, as many
// short flags, `leds` LED short flags, then as many LED open flags. Bits past `count` bytes read 0.
OpticalMasks DecodeOpenShort(const int* bytes, int count, int photodiodes, int leds);

// From a levels body of `count` values: for each triple from index 3, the high and the low four
// bits of its first byte into `levels`, its next two bytes into `signals`; at most `max` of each.
void ExtractLEDLevels(const int* raw, int count, int* levels, int& levelCount, int* signals, int& signalCount, int max);
