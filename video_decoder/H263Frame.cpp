// Decoding one picture: header, size check, the intra or inter macroblock loop, then the planes
// are handed out and the buffers swapped (a disposable picture is never a reference).
#include <cstddef>
#include <cstring>

#include "CodeTables.h"
#include "CompactCodes.h"
#include "HuffTable.h"
#include "Macroblock.h"
#include "MotionComp.h"
#include "PictureHeader.h"
#include "VelvikSupport.h"

namespace {

const int kDquant[4] = {-1, -2, 1, 2};

int ReadDquant(fifo_t* f, int quant) {
  quant += kDquant[FifoGetBits(f, 2)];
  return quant < 1 ? 1 : (quant > 31 ? 31 : quant);
}

// Where macroblock (mbx, mby) starts in a buffer's planes.
struct MacroblockPlace {
  unsigned char* y;
  unsigned char* u;
  unsigned char* v;
};

MacroblockPlace Place(const DecodeInstance_t* d, unsigned char* const* planes, int mbx, int mby) {
  return {planes[0] + static_cast<ptrdiff_t>(mby * 16) * d->mLumaStride + mbx * 16,
          planes[1] + static_cast<ptrdiff_t>(mby * 8) * d->mChromaStride + mbx * 8,
          planes[2] + static_cast<ptrdiff_t>(mby * 8) * d->mChromaStride + mbx * 8};
}

void ZeroArea(unsigned char* at, int stride, int width, int rows) {
  for (int r = 0; r < rows; ++r) memset(at + static_cast<ptrdiff_t>(r) * stride, 0, width);
}

// A macroblock that no picture has reached in this buffer since its size was set is cleared
// first, so that whatever a picture leaves unwritten there (an abandoned block, a picture cut
// short) reads as zero, as if the planes had been cleared when they were allocated.
inline void ClaimMacroblock(DecodeInstance_t* d, int buffer, int index, const MacroblockPlace& p) {
  if (index < d->mFilledMacroblocks[buffer]) return;
  ZeroArea(p.y, d->mLumaStride, 16, 16);
  ZeroArea(p.u, d->mChromaStride, 8, 8);
  ZeroArea(p.v, d->mChromaStride, 8, 8);
  d->mFilledMacroblocks[buffer] = index + 1;
}

// Clears the macroblocks no picture has reached in a buffer, before the buffer is read whole
// (as a reference, or handed out). Pictures reach macroblocks in order, so those are the last.
void FillBuffer(DecodeInstance_t* d, int buffer) {
  const int filled = d->mFilledMacroblocks[buffer];
  if (filled >= d->mMacroblocks) return;
  unsigned char* const* planes = d->mpPlanes[buffer];
  const int columns = d->mPaddedWidth / 16;
  int mbx = filled % columns, mby = filled / columns;
  if (mbx != 0) {  // the rest of a row begun
    const MacroblockPlace p = Place(d, planes, mbx, mby);
    ZeroArea(p.y, d->mLumaStride, 16 * (columns - mbx), 16);
    ZeroArea(p.u, d->mChromaStride, 8 * (columns - mbx), 8);
    ZeroArea(p.v, d->mChromaStride, 8 * (columns - mbx), 8);
    ++mby;
  }
  const int rows = d->mPaddedHeight / 16 - mby;
  if (rows > 0) {
    const MacroblockPlace p = Place(d, planes, 0, mby);
    ZeroArea(p.y, d->mLumaStride, d->mPaddedWidth, 16 * rows);
    ZeroArea(p.u, d->mChromaStride, d->mPaddedWidth / 2, 8 * rows);
    ZeroArea(p.v, d->mChromaStride, d->mPaddedWidth / 2, 8 * rows);
  }
  d->mFilledMacroblocks[buffer] = d->mMacroblocks;
}

// Six intra blocks straight into the picture.
void IntraBlocks(DecodeInstance_t* d, const MacroblockPlace& p, int cbpy, int cbpc, int version, int quant) {
  fifo_t* f = d->mpFifo;
  const int ls = d->mLumaStride;
  DecompressIntraBlock(d, cbpy & 8, f, version, quant, p.y, ls);
  DecompressIntraBlock(d, cbpy & 4, f, version, quant, p.y + 8, ls);
  DecompressIntraBlock(d, cbpy & 2, f, version, quant, p.y + 8 * ls, ls);
  DecompressIntraBlock(d, cbpy & 1, f, version, quant, p.y + 8 * ls + 8, ls);
  DecompressIntraBlock(d, cbpc & 2, f, version, quant, p.u, d->mChromaStride);
  DecompressIntraBlock(d, cbpc & 1, f, version, quant, p.v, d->mChromaStride);
}

void IntraPicture(DecodeInstance_t* d, const PictureHeader_t& h) {
  fifo_t* f = d->mpFifo;
  const void* mcbpcTable = d->mpSupport->mpDecodeTables[kTableMcbpcIntra];
  const void* cbpyTable = d->mpSupport->mpDecodeTables[kTableCbpy];
  const CompactCodes& mcbpcCompact = CompactCodesOf(kTableMcbpcIntra);
  const CompactCodes& cbpyCompact = CompactCodesOf(kTableCbpy);
  unsigned char* const* planes = d->mpPlanes[d->mCurrent];
  int quant = h.mQuant;
  int index = 0;
  for (int mby = 0; mby < d->mPaddedHeight / 16; ++mby) {
    for (int mbx = 0; mbx < d->mPaddedWidth / 16; ++mbx, ++index) {
      int mcbpc;
      do mcbpc = FifoDecodeCompact(f, mcbpcCompact, mcbpcTable);
      while (mcbpc == kMcbpcIntraStuffing);
      if (mcbpc == kNoCode) return;
      const int cbpy = FifoDecodeCompact(f, cbpyCompact, cbpyTable);
      if (cbpy == kNoCode) return;
      if (mcbpc >= 4) quant = ReadDquant(f, quant);
      const MacroblockPlace p = Place(d, planes, mbx, mby);
      ClaimMacroblock(d, d->mCurrent, index, p);
      IntraBlocks(d, p, cbpy, mcbpc & 3, h.mVersion, quant);
      if (f->mError != kFifoOk) return;
    }
  }
}

// The reference's luma lines of the next four macroblocks, before their predictions read them.
inline void PrefetchAhead(const DecodeInstance_t* d, unsigned char* const* ref, int mbx, int mby) {
  const unsigned char* next = ref[0] + static_cast<ptrdiff_t>(mby * 16) * d->mLumaStride + mbx * 16 + 64;
  for (int r = 0; r < 16; ++r) __builtin_prefetch(next + r * d->mLumaStride);
}

int InterPicture(DecodeInstance_t* d, const PictureHeader_t& h) {
  fifo_t* f = d->mpFifo;
  const void* mcbpcTable = d->mpSupport->mpDecodeTables[kTableMcbpcInter];
  const void* cbpyTable = d->mpSupport->mpDecodeTables[kTableCbpy];
  const CompactCodes& mcbpcCompact = CompactCodesOf(kTableMcbpcInter);
  const CompactCodes& cbpyCompact = CompactCodesOf(kTableCbpy);
  unsigned char* const* planes = d->mpPlanes[d->mCurrent];
  unsigned char** ref = d->mpPlanes[d->mCurrent ^ 1];
  const int pw = d->mPaddedWidth, ph = d->mPaddedHeight;
  FillBuffer(d, d->mCurrent ^ 1);
  FillPlaneBoundaries(ref[0], pw, ph, d->mLumaStride);
  FillPlaneBoundaries(ref[1], pw / 2, ph / 2, d->mChromaStride);
  FillPlaneBoundaries(ref[2], pw / 2, ph / 2, d->mChromaStride);
  memset(d->mpVectors, 0, sizeof(macroblockvec_t) * d->mMacroblocks);
  int16_t* residual = d->mpResidual;
  int quant = h.mQuant;
  int index = 0;
  for (int mby = 0; mby < ph / 16; ++mby) {
    for (int mbx = 0; mbx < pw / 16; ++mbx, ++index) {
      const MacroblockPlace p = Place(d, planes, mbx, mby);
      ClaimMacroblock(d, d->mCurrent, index, p);
      if ((mbx & 3) == 0) PrefetchAhead(d, ref, mbx, mby);
      int mcbpc;
      for (;;) {
        if (FifoGetBit(f) != 0) {
          mcbpc = -1;  // not coded
          break;
        }
        if (f->mError != kFifoOk) return 0;
        mcbpc = FifoDecodeCompact(f, mcbpcCompact, mcbpcTable);
        if (mcbpc != kMcbpcInterStuffing) break;
      }
      if (f->mError != kFifoOk) return 0;
      if (mcbpc < 0) {
        CopyRefMacroBlock(ref, mbx * 16, mby * 16, p.y, p.u, p.v, d->mLumaStride, d->mChromaStride);
        d->mpTypes[index] = 0;
        continue;
      }
      const int type = mcbpc / 4, cbpc = mcbpc & 3;
      d->mpTypes[index] = static_cast<int16_t>(type);
      const int cbpy = FifoDecodeCompact(f, cbpyCompact, cbpyTable);
      if (cbpy == kNoCode) return 0;
      if (type == 1 || type == 4) quant = ReadDquant(f, quant);
      if (type > 4) return 44;
      if (type <= 2) {
        const int coded = 15 - cbpy;
        GetMotionVectors(d, mbx, mby, type, mby == 0);
        const int v = h.mVersion;
        DecompressInterBlock(d, coded & 8, f, v, quant, residual, 16);
        DecompressInterBlock(d, coded & 4, f, v, quant, residual + 8, 16);
        DecompressInterBlock(d, coded & 2, f, v, quant, residual + 128, 16);
        DecompressInterBlock(d, coded & 1, f, v, quant, residual + 136, 16);
        DecompressInterBlock(d, cbpc & 2, f, v, quant, residual + 256, 8);
        DecompressInterBlock(d, cbpc & 1, f, v, quant, residual + 320, 8);
        if (f->mError != kFifoOk) return 0;
        MotionCompensation(index, mbx * 16, mby * 16, d->mpTypes, d->mpVectors, ref, p.y, p.u, p.v, residual,
                           d->mLumaStride, d->mChromaStride, static_cast<unsigned>(coded | cbpc << 4));
      } else {
        IntraBlocks(d, p, cbpy, cbpc, h.mVersion, quant);
        if (f->mError != kFifoOk) return 0;
      }
    }
  }
  return 0;
}

}  // namespace

int H263DecompressFrame(void* decoder, unsigned char* data, int size, unsigned char*** planes, int* lumaStride,
                        int* chromaStride) {
  auto* d = static_cast<DecodeInstance_t*>(decoder);
  if (d == nullptr) return kFifoBadCode;
  PictureHeader_t h;
  int result = ReadPictureHeader(d->mpFifo, data, size, &h);
  if (result != kFifoOk) return result;
  if (h.mWidth > kMaxPictureSide || h.mHeight > kMaxPictureSide) return kFifoBadCode;
  // A header cut short reads as a zero size: that is a reader error, not a size change.
  if (h.mWidth != d->mWidth || h.mHeight != d->mHeight) {
    int error = GetLastFifoError(d->mpFifo);
    return error != kFifoOk ? error : 30;
  }
  if (d->mpFifo->mError == kFifoOk) {
    if (h.mType == 0) {
      IntraPicture(d, h);
    } else if (h.mType != 3) {
      result = InterPicture(d, h);
      if (result != 0) return result;
    }
  }
  int error = GetLastFifoError(d->mpFifo);
  if (error != kFifoOk) return error;
  FillBuffer(d, d->mCurrent);  // only a picture of type 3 leaves anything to fill
  if (planes != nullptr) *planes = d->mpPlanes[d->mCurrent];
  if (lumaStride != nullptr) *lumaStride = d->mLumaStride;
  if (chromaStride != nullptr) *chromaStride = d->mChromaStride;
  if (h.mType != 2) d->mCurrent ^= 1;
  return 0;
}
