// Coefficient blocks: TCOEF codes with their two escape forms, dequantisation, zig-zag placement
// and the choice of inverse transform.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CodeTables.h"
#include "HuffTable.h"
#include "Idct.h"
#include "Macroblock.h"
#include "VelvikSupport.h"

namespace {

inline int SignExtend(uint32_t v, int bits) { return static_cast<int>(v << (32 - bits)) >> (32 - bits); }

// TCOEF codes (with their sign bit) decoded by one lookup of the window's top 8 bits, or two
// for longer codes: derived once from the code table.
struct TcoefEntry {
  uint8_t length;  // of the code without its sign bit; 0: no code
  uint8_t run;     // or, for a longer code, the index of its second-level table
  uint8_t level;
  uint8_t flags;
};
enum : uint8_t { kEntryLast = 1, kEntryEscape = 2, kEntryLonger = 4 };
const int kSecondBits = 5;  // codes are at most 13 bits long

struct TcoefLookup {
  TcoefEntry first[256];
  TcoefEntry second[32][1 << kSecondBits];
};

TcoefLookup BuildTcoefLookup() {
  TcoefLookup t{};
  int seconds = 0;
  for (int i = 0; i < kTcoefCodes[0]; ++i) {
    const int length = kTcoefCodes[2 + 2 * i];
    const uint32_t bits = static_cast<uint16_t>(kTcoefCodes[3 + 2 * i]);
    const int value = i + kTcoefCodes[1];
    TcoefEntry e{static_cast<uint8_t>(length), 0, 0, 0};
    if (value == kTcoefEscape) {
      e.flags = kEntryEscape;
    } else {
      e.run = kTcoefRun[value];
      e.level = kTcoefLevel[value];
      e.flags = value >= kTcoefFirstLast ? kEntryLast : 0;
    }
    TcoefEntry* level = t.first;
    int rest = length, levelBits = 8;
    if (length > 8) {
      TcoefEntry& link = t.first[bits >> (length - 8)];
      if (link.flags != kEntryLonger) link = TcoefEntry{0, static_cast<uint8_t>(seconds++), 0, kEntryLonger};
      level = t.second[link.run];
      rest = length - 8;
      levelBits = kSecondBits;
    }
    const uint32_t chunk = bits & ((1u << rest) - 1);
    for (uint32_t k = chunk << (levelBits - rest); k < (chunk + 1) << (levelBits - rest); ++k) level[k] = e;
  }
  return t;
}

const TcoefLookup& Tcoef() {
  static const TcoefLookup lookup = BuildTcoefLookup();
  return lookup;
}

struct Coefficient {
  int last, run, level;
};

// One coefficient code through the reader's checked reads; false on a reader error.
bool ReadCoefficientChecked(fifo_t* f, const void* table, int version, Coefficient* c) {
  const int value = FifoDecode(f, table);
  if (value == kNoCode) return false;
  if (value == kTcoefEscape) {
    if (version == 0) {
      c->last = static_cast<int>(FifoGetBits(f, 1));
      c->run = static_cast<int>(FifoGetBits(f, 6));
      c->level = SignExtend(FifoGetBits(f, 8), 8);
    } else {
      const int wide = static_cast<int>(FifoGetBits(f, 1));
      c->last = static_cast<int>(FifoGetBits(f, 1));
      c->run = static_cast<int>(FifoGetBits(f, 6));
      c->level = wide ? SignExtend(FifoGetBits(f, 11), 11) : SignExtend(FifoGetBits(f, 7), 7);
    }
    return f->mError == kFifoOk;
  }
  c->last = value >= kTcoefFirstLast;
  c->run = kTcoefRun[value];
  c->level = kTcoefLevel[value];
  if (FifoGetBit(f)) c->level = -c->level;
  return true;
}

// The longest code with its escape fields is 26 bits: with this many bits left no read of a
// code can fail.
const uint32_t kRoomyBits = 32;
const int kLongestCode = 26;

// One coefficient code from the top of a window; answers the bits it took, 0 when they are no code.
inline int CoefficientFromWindow(const TcoefLookup& t, int version, uint64_t w, Coefficient* c) {
  TcoefEntry e = t.first[w >> 56];
  if (e.flags & kEntryLonger) e = t.second[e.run][(w >> (56 - kSecondBits)) & ((1u << kSecondBits) - 1)];
  if (!(e.flags & kEntryEscape)) {
    c->last = e.flags & kEntryLast;
    c->run = e.run;
    c->level = (w << e.length) >> 63 ? -e.level : e.level;
    return e.length == 0 ? 0 : e.length + 1;
  }
  w <<= e.length;
  int used = e.length;
  auto take = [&w, &used](int n) {
    const uint32_t v = static_cast<uint32_t>(w >> (64 - n));
    w <<= n;
    used += n;
    return v;
  };
  const int levelBits = version == 0 ? 8 : (take(1) ? 11 : 7);
  c->last = static_cast<int>(take(1));
  c->run = static_cast<int>(take(6));
  c->level = SignExtend(take(levelBits), levelBits);
  return used;
}

// Reads coefficient codes from zig-zag position `pos` into the block. Answers the position of the
// last coefficient, -1 for a block abandoned by a run past 63, or -2 on a reader error.
int ReadCoefficients(fifo_t* f, const void* table, int version, int quant, int pos, int16_t* block) {
  const TcoefLookup& fast = Tcoef();
  // The reader's fields are worked on in a local copy (stores into the block could alias them)
  // and written back on every way out; the next bits wait in a 64-bit window.
  fifo_t r = *f;
  auto finish = [f, &r](int result) {
    *f = r;
    return result;
  };
  uint64_t window = 0;
  int windowBits = 0;
  int lastPos = pos;
  for (;;) {
    Coefficient c;
    int used = 0;
    if (FifoBitsLeft(&r) >= kRoomyBits && r.mError == kFifoOk) {
      if (windowBits < kLongestCode) {
        window = FifoWindow64(&r);
        windowBits = 64 - static_cast<int>(r.mPos & 7);
      }
      used = CoefficientFromWindow(fast, version, window, &c);
      window <<= used;
      windowBits -= used;
      r.mPos += used;
    }
    // Near the end of the data, after an error, or at a pattern that is no code, the checked
    // reads go on exactly as they always have.
    if (used == 0) {
      windowBits = 0;
      if (!ReadCoefficientChecked(&r, table, version, &c)) return finish(-2);
    }
    pos += c.run;
    if (pos > 63) return finish(-1);
    block[kZigZag[pos]] = static_cast<int16_t>(Dequantise(c.level, quant));
    lastPos = pos;
    ++pos;
    if (c.last) return finish(r.mError != kFifoOk ? -2 : lastPos);
  }
}

// Plain vector stores: a string store's start-up costs more than the 128 bytes.
inline void ClearBlock(int16_t* block) {
#if defined(__SSE2__)
  // Written out: as a loop the compiler turns it back into a string store.
  __m128i* rows = reinterpret_cast<__m128i*>(block);
  const __m128i zero = _mm_setzero_si128();
  rows[0] = zero, rows[1] = zero, rows[2] = zero, rows[3] = zero;
  rows[4] = zero, rows[5] = zero, rows[6] = zero, rows[7] = zero;
#else
  memset(block, 0, 64 * sizeof(int16_t));
#endif
}

}  // namespace

void DecompressIntraBlock(DecodeInstance_t* d, bool coded, fifo_t* f, int version, int quant, unsigned char* dest,
                          int stride) {
  int dc = static_cast<int>(FifoGetBits(f, 8));
  if (dc == 255) dc = 128;
  if (!coded) {
    for (int r = 0; r < 8; ++r) memset(dest + r * stride, dc, 8);
    return;
  }
  alignas(16) int16_t block[64];
  ClearBlock(block);
  block[0] = static_cast<int16_t>(dc * 8);
  int last = ReadCoefficients(f, d->mpSupport->mpDecodeTables[kTableTcoef], version, quant, 1, block);
  if (last < 0) return;  // abandoned or cut short: the destination keeps its bytes
  InvDctPixels(block, dest, stride);
}

void DecompressInterBlock(DecodeInstance_t* d, bool coded, fifo_t* f, int version, int quant, int16_t* residual,
                          int stride) {
  if (!coded) return;
  alignas(16) int16_t block[64];
  ClearBlock(block);
  int last = ReadCoefficients(f, d->mpSupport->mpDecodeTables[kTableTcoef], version, quant, 0, block);
  if (last < 0) {
    // An abandoned block has no residual; zeros keep the prediction as it is.
    for (int r = 0; r < 8; ++r) memset(residual + r * stride, 0, 8 * sizeof(int16_t));
    return;
  }
  // Every form gives the same numbers; the vector forms for the top-left corner and the whole
  // block serve the blocks with coefficients past the DC.
  if (last == 0)
    InvDctDcResidual(block[0], residual, stride);
  else if (last <= 9)
    InvDctResidualCorner(block, residual, stride);
  else
    InvDctResidual(block, residual, stride);
}
