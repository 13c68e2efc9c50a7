// Most-significant-bit-first reader over a picture's bytes. Errors are sticky: a read that
// cannot be served records 4 (out of data) or 12 (no such code), yields 0 and lets the caller
// carry on; the picture decoder collects the error at the end.
#pragma once

#include <cstdint>
#include <cstring>

#include <velvik/VideoCodec.h>

enum { kFifoOk = 0, kFifoOutOfData = 4, kFifoBadCode = 12 };

struct fifo_t {
  uint32_t mEnd;  // bits that may be read
  uint32_t mPos;  // bits read so far
  unsigned char* mpBuffer;
  uint32_t mSize;  // bytes
  uint32_t mError;
};

// The largest picture the reader takes: its bit count must fit in 32 bits.
const uint32_t kFifoMaxBytes = 0x1FFFFFFF;

int OpenFifo(IAllocator* allocator, fifo_t** result);
void SetFifoBuffer(fifo_t* fifo, unsigned char* buffer, int size, unsigned long end, unsigned long start);
void CloseFifo(fifo_t* fifo);
int GetLastFifoError(fifo_t* fifo);

inline uint32_t FifoBitsLeft(const fifo_t* f) { return f->mEnd - f->mPos; }

// The 32 bits from the read position, most significant first. Bytes past the end of the buffer
// read as zeros, so no read ever leaves the buffer.
inline uint32_t FifoWindow(const fifo_t* f) {
  uint32_t byte = f->mPos >> 3;
  const unsigned char* p = f->mpBuffer + byte;
  uint32_t w;
  if (byte + 4 <= f->mSize) {
    memcpy(&w, p, 4);
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    w = __builtin_bswap32(w);
#elif !(defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
    w = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
#endif
  } else {
    w = 0;
    for (uint32_t i = 0; i < 4; ++i) w = w << 8 | (byte + i < f->mSize ? p[i] : 0);
  }
  return w << (f->mPos & 7);
}

// The 64 bits from the read position, most significant first, bytes past the buffer reading as
// zeros: at least 57 of them are the stream's.
inline uint64_t FifoWindow64(const fifo_t* f) {
  const uint32_t byte = f->mPos >> 3;
  const unsigned char* p = f->mpBuffer + byte;
  uint64_t w = 0;
  if (byte + 8 <= f->mSize) {
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    memcpy(&w, p, 8);
    w = __builtin_bswap64(w);
#else
    for (int i = 0; i < 8; ++i) w = w << 8 | p[i];
#endif
  } else {
    for (uint32_t i = 0; i < 8; ++i) w = w << 8 | (byte + i < f->mSize ? p[i] : 0);
  }
  return w << (f->mPos & 7);
}

// n from 1 to 25.
inline uint32_t FifoGetBits(fifo_t* f, int n) {
  if (FifoBitsLeft(f) < static_cast<uint32_t>(n)) {
    f->mError = kFifoOutOfData;
    return 0;
  }
  uint32_t v = FifoWindow(f) >> (32 - n);
  f->mPos += n;
  return v;
}

inline uint32_t FifoGetBit(fifo_t* f) { return FifoGetBits(f, 1); }

inline void FifoSkipBits(fifo_t* f, int n) {
  if (FifoBitsLeft(f) < static_cast<uint32_t>(n))
    f->mError = kFifoOutOfData;
  else
    f->mPos += n;
}
