// Multi-level decode tables for the variable-length codes: 256-entry levels indexed by the next
// 8 bits of the stream; an entry either names a further level or gives a value and the whole
// code's length (0: no code).
#pragma once

#include <cstdint>

#include "BitReader.h"

struct HuffEntry {
  int32_t mValue;
  int32_t mLength;
  HuffEntry* mpNext;
};

struct DecodeInstance_t;

int BuildHuffDecodeTable(DecodeInstance_t* decoder, const int16_t* codes, void** result);
void FreeHuffDecodeTable(DecodeInstance_t* decoder, void* table);

// Decodes one code at the read position. On failure records 12 (no such code) or 4 (the code
// runs past the data), leaves the position and yields -1000.
const int kNoCode = -1000;

inline int FifoDecode(fifo_t* f, const void* table) {
  uint32_t w = FifoWindow(f);
  const HuffEntry* e = &static_cast<const HuffEntry*>(table)[w >> 24];
  for (int shift = 16; e->mpNext != nullptr && shift >= 0; shift -= 8) e = &e->mpNext[(w >> shift) & 0xFF];
  if (e->mLength == 0 || e->mpNext != nullptr) {
    f->mError = kFifoBadCode;
    return kNoCode;
  }
  if (static_cast<uint32_t>(e->mLength) > FifoBitsLeft(f)) {
    f->mError = kFifoOutOfData;
    return kNoCode;
  }
  f->mPos += e->mLength;
  return e->mValue;
}
