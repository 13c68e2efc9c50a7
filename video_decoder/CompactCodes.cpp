// Building the compact copies of the code tables, once.
#include "CompactCodes.h"

#include "CodeTables.h"
#include "VelvikSupport.h"

namespace {

// codes[0] is the count, codes[1] the value of the first code, then one (length, bits) pair per
// code. A code of up to 8 bits fills every first-level entry it prefixes (length 3, bits 101 fills
// 0xA0..0xBF); a longer one links its first 8 bits to a second-level table, numbered from 1 and
// indexed by the next 5 bits.
CompactCodes Build(const int16_t* codes) {
  CompactCodes t{};
  int seconds = 0;
  for (int i = 0; i < codes[0]; ++i) {
    const int length = codes[2 + 2 * i];
    const uint32_t bits = static_cast<uint16_t>(codes[3 + 2 * i]);
    const CompactCode e{static_cast<int16_t>(i + codes[1]), static_cast<uint8_t>(length), 0};
    CompactCode* level = t.first;
    int rest = length, levelBits = 8;
    if (length > 8) {
      CompactCode& link = t.first[bits >> (length - 8)];
      if (link.second == 0) link = CompactCode{0, 0, static_cast<uint8_t>(++seconds)};
      level = t.second[link.second - 1];
      rest = length - 8;
      levelBits = 5;
    }
    const uint32_t chunk = bits & ((1u << rest) - 1);
    for (uint32_t k = chunk << (levelBits - rest); k < (chunk + 1) << (levelBits - rest); ++k) level[k] = e;
  }
  return t;
}

}  // namespace

// Built on the first call through the function-local static; table must be 0..3.
const CompactCodes& CompactCodesOf(int table) {
  static const CompactCodes kTables[4] = {Build(kMcbpcIntraCodes), Build(kMcbpcInterCodes), Build(kCbpyCodes),
                                          Build(kMvdCodes)};
  return kTables[table];
}
