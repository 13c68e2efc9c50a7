// Adds a symbol's value into the instruction field a reference word names. The field already
// holds the assembler's addend; a sum that does not fit leaves the instruction as it was.
#include "link/Link.h"

namespace {
int Critical(int number) {
  LinkFail(number, "critical error\n");
  return -1;
}

// 7-bit unsigned field at bit `at`, written back with the bit above it.
bool AddSmall(uint32_t* word, int at, uint32_t value) {
  int64_t sum = int64_t{(*word >> at) & 0x7F} + static_cast<int32_t>(value);
  if (sum < 0 || sum > 127) return false;
  *word = (*word & ~(0xFFu << at)) | static_cast<uint32_t>(sum) << at;
  return true;
}
}  // namespace

int PatchReference(uint32_t* image, uint32_t imageWords, uint32_t base, uint32_t reference, uint32_t value) {
  uint32_t kind = reference >> 28;
  uint64_t at = uint64_t{base} + (reference & 0x0FFFFFFFu);
  if (at >= imageWords) return Critical(470);  // never for a checked object
  uint32_t& w = image[at];
  bool twoWord = (w & 1) != 0 && at + 1 < imageWords;
  uint32_t* w2 = twoWord ? &image[at + 1] : nullptr;
  switch (kind) {
    case 0:
      if (!twoWord) return Critical(386);
      *w2 += value * 65536u;
      return 1;
    case 1: return AddSmall(&w, 16, value) ? 1 : Critical(395);
    case 2: return AddSmall(&w, 24, value) ? 1 : Critical(404);
    case 3:
      if (!twoWord) return Critical(412);
      return AddSmall(w2, 24, value) ? 1 : Critical(418);
    case 4:
    case 9: {
      if (!twoWord) return Critical(kind == 4 ? 426 : 462);
      uint32_t field = ((w >> 16) & 0x7F) | (*w2 & ~0x7Fu);
      uint32_t sum = field + value;
      w = (w & ~(0xFFu << 16)) | (sum & 0x7F) << 16;
      *w2 = (*w2 & 0x7F) | (sum & ~0x7Fu);
      return 1;
    }
    case 5:
    case 7: {
      int64_t sum = int64_t{static_cast<int32_t>(w) >> 12} + static_cast<int32_t>(value);
      if (sum < -524288 || sum > 524287) return Critical(438);
      w = (w & 0xFFF) | static_cast<uint32_t>(sum) << 12;
      return 1;
    }
    case 6:
    case 8: {
      if (!twoWord) return Critical(447);
      uint32_t low = (w >> 12) & 0x7FFFF;
      uint32_t high = (*w2 >> 22) & 0x3FF;
      uint32_t bits = low | high << 19 | ((w >> 31) != 0 ? 0xE0000000u : 0);
      int64_t sum = int64_t{static_cast<int32_t>(bits)} + static_cast<int32_t>(value);
      if (sum < -(int64_t{1} << 29) || sum >= (int64_t{1} << 29)) return Critical(453);
      uint32_t u = static_cast<uint32_t>(sum);
      w = (w & 0xFFF) | (u & 0x7FFFF) << 12 | (sum < 0 ? 0x80000000u : 0);
      *w2 = ((u >> 19) & 0x3FF) << 22;
      return 1;
    }
    default: return Critical(470);
  }
}
