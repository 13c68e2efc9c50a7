// Motion vectors: MVD codes added to the median of the left, above and above-right candidates,
// wrapped into -32..31 half pixels. A macroblock with one vector holds it in all four pairs, so
// "its block k if it has four vectors, else its first" is always block k.
#include "CodeTables.h"
#include "CompactCodes.h"
#include "HuffTable.h"
#include "Macroblock.h"
#include "VelvikSupport.h"

namespace {

struct Vec {
  int x, y;
};

inline int Median(int a, int b, int c) {
  int lo = a < b ? a : b, hi = a < b ? b : a;
  return c < lo ? lo : (c > hi ? hi : c);
}

inline int Wrap(int v) { return v >= 32 ? v - 64 : (v < -32 ? v + 64 : v); }

enum { kTL, kTR, kBL, kBR };

}  // namespace

void GetMotionVectors(DecodeInstance_t* d, int mbx, int mby, int type, bool firstRow) {
  const int columns = d->mPaddedWidth / 16;
  const int index = mby * columns + mbx;
  macroblockvec_t& self = d->mpVectors[index];
  const macroblockvec_t* left = mbx > 0 ? &d->mpVectors[index - 1] : nullptr;
  const macroblockvec_t* above = mby > 0 ? &d->mpVectors[index - columns] : nullptr;
  const macroblockvec_t* aboveRight = (mby > 0 && mbx + 1 < columns) ? &d->mpVectors[index - columns + 1] : nullptr;
  auto at = [](const macroblockvec_t* m, int k) { return m ? Vec{m->mX[k], m->mY[k]} : Vec{0, 0}; };
  const void* mvd = d->mpSupport->mpDecodeTables[kTableMvd];
  const CompactCodes& compact = CompactCodesOf(kTableMvd);
  fifo_t* f = d->mpFifo;

  const int count = type == 2 ? 4 : 1;
  for (int b = 0; b < count; ++b) {
    Vec l, a, ar;
    switch (b) {
      case kTL:
        l = at(left, kTR);
        a = at(above, kBL);
        ar = at(aboveRight, kBL);
        break;
      case kTR:
        l = at(&self, kTL);
        a = at(above, kBR);
        ar = at(aboveRight, kBL);
        break;
      case kBL:
        l = at(left, kBR);
        a = at(&self, kTL);
        ar = at(&self, kTR);
        break;
      default:
        l = at(&self, kBL);
        a = at(&self, kTL);
        ar = at(&self, kTR);
        break;
    }
    Vec p;
    if (firstRow && b <= kTR)
      p = l;
    else
      p = Vec{Median(l.x, a.x, ar.x), Median(l.y, a.y, ar.y)};
    const int dx = FifoDecodeCompact(f, compact, mvd);
    const int dy = dx == kNoCode ? kNoCode : FifoDecodeCompact(f, compact, mvd);
    if (dy == kNoCode) return;
    const int vx = Wrap(p.x + dx), vy = Wrap(p.y + dy);
    if (count == 1) {
      for (int k = 0; k < 4; ++k) {
        self.mX[k] = vx;
        self.mY[k] = vy;
      }
    } else {
      self.mX[b] = vx;
      self.mY[b] = vy;
    }
  }
}
