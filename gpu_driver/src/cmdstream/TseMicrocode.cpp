// TSE microcode tables. The real microcode is device data that is not part of this source
// tree; these stand-ins have the real table sizes and a recognisable pattern, so the upload
// sequence can be exercised end to end: word k of record r of table t of mode m is
// 0x75E00000 | m << 16 | t << 12 | r << 2 | k. Modes 2 and 3 share their first table.
#include "cmdstream/TseMicrocode.h"

#include <array>

namespace EGL {

namespace {
constexpr uint32_t kRecords[5][2] = {{80, 36}, {64, 36}, {31, 33}, {31, 50}, {96, 51}};

constexpr uint32_t kTotalRecords = 80 + 36 + 64 + 36 + 31 + 33 + 50 + 96 + 51;

struct Tables {
  std::array<std::array<uint8_t*, 2>, 5> data{};
  uint8_t storage[kTotalRecords * 12];
  Tables() {
    uint8_t* next = storage;
    for (int m = 0; m < 5; ++m) {
      for (int t = 0; t < 2; ++t) {
        int owner = (m == 3 && t == 0) ? 2 : m;
        if (owner != m) {
          data[m][t] = data[owner][t];
          continue;
        }
        uint32_t records = kRecords[m][t];
        uint8_t* bytes = next;
        next += records * 12;
        for (uint32_t r = 0; r < records; ++r)
          for (uint32_t k = 0; k < 3; ++k) {
            uint32_t w = 0x75E00000u | uint32_t(owner) << 16 | uint32_t(t + 1) << 12 | r << 2 | k;
            for (int b = 0; b < 4; ++b) bytes[r * 12 + k * 4 + b] = uint8_t(w >> (8 * b));
          }
        data[m][t] = bytes;
      }
    }
  }
};
}  // namespace

const uint8_t* GetTseTable(int mode, int selector, uint32_t* bytes) {
  static const Tables tables;  // built once, kept for the process
  if (mode < 0 || mode > 4 || selector < 1 || selector > 2) return nullptr;
  if (bytes != nullptr) *bytes = kRecords[mode][selector - 1] * 12;
  return tables.data[mode][selector - 1];
}

}  // namespace EGL
