// The variable-length code tables of the picture layer, as data: each is {count, value offset,
// then (length, code bits) per code}; code i decodes to i + offset.
#pragma once

#include <cstdint>

extern const int16_t kMcbpcIntraCodes[];  // 0..7: (type - 3) * 4 + CBPC; 8: stuffing
extern const int16_t kMcbpcInterCodes[];  // 0..19: type * 4 + CBPC; 20: stuffing
extern const int16_t kCbpyCodes[];        // the intra CBPY value
extern const int16_t kMvdCodes[];         // -32..31 half pixels
extern const int16_t kTcoefCodes[];       // 0..101 (58.. have LAST set); 102: escape

const int kMcbpcIntraStuffing = 8;
const int kMcbpcInterStuffing = 20;
const int kTcoefEscape = 102;
const int kTcoefFirstLast = 58;

extern const uint8_t kTcoefRun[102];
extern const uint8_t kTcoefLevel[102];
