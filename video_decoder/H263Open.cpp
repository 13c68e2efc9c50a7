// Opening, resizing and closing the picture decoder: decode tables, reader, two bordered picture
// buffers, the per-macroblock arrays and the residual buffer.
#include <cstring>
#include <new>

#include "Allocator.h"
#include "CodeTables.h"
#include "H263Decoder.h"
#include "HuffTable.h"
#include "VelvikSupport.h"

namespace {

const int kBorder = 16;
const uint32_t kPlaneAlignment = 32;
const int kResidualValues = 384;

const int16_t* const kCodeTables[5] = {kMcbpcIntraCodes, kMcbpcInterCodes, kCbpyCodes, kMvdCodes, kTcoefCodes};

bool ValidSize(int width, int height) {
  return width >= 0 && height >= 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

// A block that holds need bytes without wasting more than half of itself is kept.
bool Fits(uint64_t need, uint64_t capacity) { return need <= capacity && 2 * need >= capacity; }

void FreePlanes(DecodeInstance_t* d) {
  for (int b = 0; b < 2; ++b) {
    for (int p = 0; p < 3; ++p) {
      d->mpSupport->VKFreePtrAligned(d->mpPlaneBlocks[b][p]);
      d->mpPlaneBlocks[b][p] = nullptr;
      d->mPlaneCapacity[b][p] = 0;
      d->mpPlanes[b][p] = nullptr;
    }
  }
}

void FreeMacroblockArrays(DecodeInstance_t* d) {
  d->mpSupport->VKFreePtr(d->mpTypes);
  d->mpSupport->VKFreePtr(d->mpVectors);
  d->mpTypes = nullptr;
  d->mpVectors = nullptr;
  d->mMacroblockCapacity = 0;
}

// Sets the picture size and gives the two buffers room for it. The planes' bytes are left as
// they are: nothing counts as filled (see mFilledMacroblocks).
bool SetPictureSize(DecodeInstance_t* d, int width, int height) {
  CVelvikSupport* s = d->mpSupport;
  d->mWidth = width;
  d->mHeight = height;
  d->mPaddedWidth = (width + 15) & ~15;
  d->mPaddedHeight = (height + 15) & ~15;
  d->mMacroblocks = (d->mPaddedWidth / 16) * (d->mPaddedHeight / 16);
  d->mLumaStride = d->mPaddedWidth + 2 * kBorder;
  d->mChromaStride = d->mPaddedWidth / 2 + 2 * kBorder;
  const int strides[3] = {d->mLumaStride, d->mChromaStride, d->mChromaStride};
  const uint64_t rows[3] = {static_cast<uint64_t>(d->mPaddedHeight) + 2 * kBorder,
                            static_cast<uint64_t>(d->mPaddedHeight / 2) + 2 * kBorder,
                            static_cast<uint64_t>(d->mPaddedHeight / 2) + 2 * kBorder};
  for (int b = 0; b < 2; ++b) {
    d->mFilledMacroblocks[b] = 0;
    for (int p = 0; p < 3; ++p) {
      const uint64_t bytes = static_cast<uint64_t>(strides[p]) * rows[p];
      if (!Fits(bytes, d->mPlaneCapacity[b][p])) {
        s->VKFreePtrAligned(d->mpPlaneBlocks[b][p]);
        d->mpPlaneBlocks[b][p] = static_cast<unsigned char*>(s->VKAllocPtrAligned(bytes, kPlaneAlignment));
        d->mPlaneCapacity[b][p] = d->mpPlaneBlocks[b][p] != nullptr ? bytes : 0;
        if (d->mpPlaneBlocks[b][p] == nullptr) return false;
      }
      d->mpPlanes[b][p] = d->mpPlaneBlocks[b][p] + kBorder * strides[p] + kBorder;
    }
  }
  d->mCurrent = 0;
  const uint64_t mbs = static_cast<uint64_t>(d->mMacroblocks);
  if (!Fits(mbs, static_cast<uint64_t>(d->mMacroblockCapacity)) || d->mpTypes == nullptr) {
    FreeMacroblockArrays(d);
    d->mpTypes = static_cast<int16_t*>(s->VKAllocPtr(mbs * sizeof(int16_t)));
    d->mpVectors = static_cast<macroblockvec_t*>(s->VKAllocPtr(mbs * sizeof(macroblockvec_t)));
    if (d->mpTypes == nullptr || d->mpVectors == nullptr) return false;
    d->mMacroblockCapacity = d->mMacroblocks;
  }
  // Types and vectors are written for each macroblock before anything reads them (the vectors
  // are cleared as each inter picture starts); an abandoned inter block adds what the residual
  // buffer holds, which starts zeroed as at opening.
  memset(d->mpResidual, 0, kResidualValues * sizeof(int16_t));
  return true;
}

}  // namespace

int H263DecompressOpen(void** result, int width, int height, IAllocator* allocator) {
  if (result == nullptr) return 1;
  *result = nullptr;
  if (!ValidSize(width, height)) return 1;
  auto* d = static_cast<DecodeInstance_t*>(IAllocator_Malloc(allocator, sizeof(DecodeInstance_t)));
  if (d == nullptr) return 1;
  memset(d, 0, sizeof(*d));
  void* supportBlock = IAllocator_Malloc(allocator, sizeof(CVelvikSupport));
  if (supportBlock == nullptr) {
    IAllocator_Free(d);
    return 1;
  }
  d->mpSupport = new (supportBlock) CVelvikSupport(allocator);
  CVelvikSupport* s = d->mpSupport;
  bool ok = true;
  for (int t = 0; t < 5 && ok; ++t) ok = BuildHuffDecodeTable(d, kCodeTables[t], &s->mpDecodeTables[t]) == 0;
  ok = ok && OpenFifo(allocator, &d->mpFifo) == 0;
  ok = ok && (d->mpResidual = static_cast<int16_t*>(s->VKAllocPtr(kResidualValues * sizeof(int16_t)))) != nullptr;
  ok = ok && SetPictureSize(d, width, height);
  if (!ok) {
    H263DecompressClose(d);
    return 1;
  }
  *result = d;
  return 0;
}

int H263DecompressResize(void* decoder, int width, int height) {
  auto* d = static_cast<DecodeInstance_t*>(decoder);
  if (d == nullptr) return 1;
  if (ValidSize(width, height) && SetPictureSize(d, width, height)) return 0;
  // No size the header can carry matches this one, so nothing is decoded into missing planes.
  FreePlanes(d);
  FreeMacroblockArrays(d);
  d->mWidth = d->mHeight = -1;
  d->mPaddedWidth = d->mPaddedHeight = d->mMacroblocks = 0;
  return 1;
}

void H263DecompressClose(void* decoder) {
  auto* d = static_cast<DecodeInstance_t*>(decoder);
  if (d == nullptr) return;
  CVelvikSupport* s = d->mpSupport;
  if (s != nullptr) {
    for (int t = 0; t < 5; ++t) FreeHuffDecodeTable(d, s->mpDecodeTables[t]);
    FreePlanes(d);
    FreeMacroblockArrays(d);
    s->VKFreePtr(d->mpResidual);
    s->~CVelvikSupport();
    IAllocator_Free(s);
  }
  CloseFifo(d->mpFifo);
  IAllocator_Free(d);
}

int SetDeblockingMethod(void* decoder, long method) {
  if (decoder != nullptr) static_cast<DecodeInstance_t*>(decoder)->mDeblockingMethod = static_cast<int32_t>(method);
  return 0;
}

int GetDeblockingMethod(void* decoder, long* method) {
  if (decoder != nullptr && method != nullptr) *method = static_cast<DecodeInstance_t*>(decoder)->mDeblockingMethod;
  return 0;
}
