// The macroblock layer's building blocks: motion vectors with their prediction, and the coefficient
// blocks of intra and inter macroblocks.
#pragma once

#include <cstdint>

#include "BitReader.h"
#include "H263Decoder.h"

// Reads the vectors of macroblock (mbx, mby) into the state (one, or four for type 2).
void GetMotionVectors(DecodeInstance_t* d, int mbx, int mby, int type, bool firstRow);

// Reads INTRADC and, when coded, the coefficients of one intra block, and writes its pixels.
void DecompressIntraBlock(DecodeInstance_t* d, bool coded, fifo_t* f, int version, int quant, unsigned char* dest,
                          int stride);
// Reads the coefficients of one coded inter block and writes its residuals.
void DecompressInterBlock(DecodeInstance_t* d, bool coded, fifo_t* f, int version, int quant, int16_t* residual,
                          int stride);

// Dequantised LEVEL: q * (2|L| + 1), minus 1 for even q, signed, within -2048..2047.
inline int32_t Dequantise(int level, int quant) {
  if (level == 0) return 0;
  int magnitude = quant * (2 * (level < 0 ? -level : level) + 1) - ((quant & 1) ^ 1);
  int32_t v = level < 0 ? -magnitude : magnitude;
  return v < -2048 ? -2048 : (v > 2047 ? 2047 : v);
}
