// Coefficient blocks: TCOEF codes with their two escape forms, dequantisation, zig-zag placement
// and the choice of inverse transform.
#include <cstring>

#include "CodeTables.h"
#include "HuffTable.h"
#include "Idct.h"
#include "Macroblock.h"
#include "VelvikSupport.h"

namespace {

inline int SignExtend(uint32_t v, int bits) {
  return static_cast<int>(v << (32 - bits)) >> (32 - bits);
}

// Reads coefficient codes from zig-zag position `pos` into the block. Answers the position of the
// last coefficient, -1 for a block abandoned by a run past 63, or -2 on a reader error.
int ReadCoefficients(fifo_t* f, const void* table, int version, int quant, int pos,
                     int32_t* block) {
  int lastPos = pos;
  for (;;) {
    int value = FifoDecode(f, table);
    if (value == kNoCode) return -2;
    int last, run, level;
    if (value == kTcoefEscape) {
      if (version == 0) {
        last = static_cast<int>(FifoGetBits(f, 1));
        run = static_cast<int>(FifoGetBits(f, 6));
        level = SignExtend(FifoGetBits(f, 8), 8);
      } else {
        const int wide = static_cast<int>(FifoGetBits(f, 1));
        last = static_cast<int>(FifoGetBits(f, 1));
        run = static_cast<int>(FifoGetBits(f, 6));
        level = wide ? SignExtend(FifoGetBits(f, 11), 11) : SignExtend(FifoGetBits(f, 7), 7);
      }
      if (f->mError != kFifoOk) return -2;
    } else {
      last = value >= kTcoefFirstLast;
      run = kTcoefRun[value];
      level = kTcoefLevel[value];
      if (FifoGetBit(f)) level = -level;
    }
    pos += run;
    if (pos > 63) return -1;
    block[kZigZag[pos]] = Dequantise(level, quant);
    lastPos = pos;
    ++pos;
    if (last) return f->mError != kFifoOk ? -2 : lastPos;
  }
}

}  // namespace

void DecompressIntraBlock(DecodeInstance_t* d, bool coded, fifo_t* f, int version, int quant,
                          unsigned char* dest, int stride) {
  int dc = static_cast<int>(FifoGetBits(f, 8));
  if (dc == 255) dc = 128;
  if (!coded) {
    for (int r = 0; r < 8; ++r) memset(dest + r * stride, dc, 8);
    return;
  }
  int32_t block[64];
  memset(block, 0, sizeof block);
  block[0] = dc * 8;
  int last = ReadCoefficients(f, d->mpSupport->mpDecodeTables[kTableTcoef], version, quant, 1,
                              block);
  if (last < 0) return;  // abandoned or cut short: the destination keeps its bytes
  InvDctFixedPointIntra(block, dest, stride);
}

void DecompressInterBlock(DecodeInstance_t* d, bool coded, fifo_t* f, int version, int quant,
                          int16_t* residual, int stride) {
  if (!coded) return;
  int32_t block[64];
  memset(block, 0, sizeof block);
  int last = ReadCoefficients(f, d->mpSupport->mpDecodeTables[kTableTcoef], version, quant, 0,
                              block);
  if (last < 0) {
    // An abandoned block has no residual; zeros keep the prediction as it is.
    for (int r = 0; r < 8; ++r) memset(residual + r * stride, 0, 8 * sizeof(int16_t));
    return;
  }
  if (last == 0)
    InvDct1FixedPoint(block, residual, stride);
  else if (last <= 8)
    InvDct10FixedPoint(block, residual, stride);
  else
    InvDctFixedPoint(block, residual, stride);
}
