// Built-in type codes as the linker and the program queries count them.
#include "link/TypeCodes.h"

namespace {
struct CodeRow {
  int8_t bytes;
  int8_t components;
};

// Indexed by code; codes 33 to 77 have no bytes.
const CodeRow kRows[] = {
    {0, 0},                                               // 0
    {4, 1},  {8, 2},  {12, 3},  {16, 4},                  // float, vec2-4
    {16, 4}, {36, 9}, {64, 16},                           // mat2-4
    {4, 1},  {8, 2},  {12, 3},  {16, 4},                  // int, ivec2-4
    {2, 1},  {4, 2},  {6, 3},   {8, 4},                   // lp-float, lp-vec2-4
    {8, 4},  {18, 9}, {32, 16},                           // lp-mat2-4
    {2, 1},  {4, 2},  {6, 3},   {8, 4},                   // lp-int, lp-ivec2-4
    {4, 1},  {8, 2},  {12, 3},  {16, 4},                  // bool, bvec2-4
    {4, 1},  {4, 1},  {4, 1},   {4, 1},  {4, 1}, {4, 1},  // samplers
};
const int32_t kRowCount = sizeof kRows / sizeof kRows[0];
}  // namespace

int32_t CodeBytes(int32_t code) {
  if (code == kCodeUntyped) return 1;
  return code > 0 && code < kRowCount ? kRows[code].bytes : 0;
}

int32_t CodeComponents(int32_t code) {
  if (code == kCodeUntyped) return 1;
  return code > 0 && code < kRowCount ? kRows[code].components : 0;
}

int32_t CodeAttributeIndexes(int32_t code) {
  static const int8_t kIndexes[8] = {0, 1, 1, 1, 1, 2, 3, 4};
  return code >= 1 && code <= 7 ? kIndexes[code] : 0;
}

int32_t CodeVaryingComponents(int32_t code) { return code >= 1 && code <= 7 ? kRows[code].components : 0; }

int32_t BracketLength(int64_t count) {
  if (count <= 1) return 0;
  int32_t digits = 1;
  for (int64_t v = count - 1; v >= 10; v /= 10) ++digits;
  return 2 + digits;
}
