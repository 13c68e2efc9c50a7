// The 720-byte sine table behind sin and cos (sin 90 = 1.0 does not fit and is not stored).
#pragma once
#include <cstdint>

constexpr int kSineTableSize = 360;
extern const uint16_t kSineTable[kSineTableSize];
