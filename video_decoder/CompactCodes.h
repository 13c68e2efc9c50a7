// A compact copy of a code table (codes of at most 13 bits) beside its decode tree: one lookup
// of the next 8 bits, or two for longer codes, in entries of four bytes. Used while at least 16
// bits remain, where no code can run past the data; the tree serves the end of the data.
#pragma once

#include <cstdint>

#include "HuffTable.h"

struct CompactCode {
  int16_t value;
  uint8_t length;  // 0: no code
  uint8_t second;  // 1 + the second-level table of longer codes, or 0
};

struct CompactCodes {
  CompactCode first[256];
  CompactCode second[16][32];
};

// The compact copy of the picture layer's table kTableMcbpcIntra, kTableMcbpcInter, kTableCbpy or
// kTableMvd.
const CompactCodes& CompactCodesOf(int table);

// FifoDecode with the same results, errors and positions.
inline int FifoDecodeCompact(fifo_t* f, const CompactCodes& codes, const void* tree) {
  if (FifoBitsLeft(f) < 16) return FifoDecode(f, tree);
  const uint32_t w = FifoWindow(f);
  CompactCode e = codes.first[w >> 24];
  if (e.second != 0) e = codes.second[e.second - 1][(w >> 19) & 31];
  if (e.length == 0) {
    f->mError = kFifoBadCode;
    return kNoCode;
  }
  f->mPos += e.length;
  return e.value;
}
