// Opening and closing the picture decoder: decode tables, reader, two bordered picture buffers,
// the per-macroblock arrays and the residual buffer.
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

const int16_t* const kCodeTables[5] = {kMcbpcIntraCodes, kMcbpcInterCodes, kCbpyCodes, kMvdCodes,
                                       kTcoefCodes};

// A zeroed plane of (width + 32) x (height + 32) bytes; the pointer names its first picture pixel.
unsigned char* OpenPlane(CVelvikSupport* support, int width, int height) {
  uint64_t stride = static_cast<uint64_t>(width) + 2 * kBorder;
  uint64_t bytes = stride * (static_cast<uint64_t>(height) + 2 * kBorder);
  auto* block = static_cast<unsigned char*>(support->VKAllocPtrAligned(bytes, kPlaneAlignment));
  if (block == nullptr) return nullptr;
  memset(block, 0, bytes);
  return block + kBorder * stride + kBorder;
}

void ClosePlane(CVelvikSupport* support, unsigned char* plane, int stride) {
  if (plane != nullptr) support->VKFreePtrAligned(plane - kBorder * stride - kBorder);
}

}  // namespace

int H263DecompressOpen(void** result, int width, int height, IAllocator* allocator) {
  if (result == nullptr) return 1;
  *result = nullptr;
  if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) return 1;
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
  for (int t = 0; t < 5 && ok; ++t)
    ok = BuildHuffDecodeTable(d, kCodeTables[t], &s->mpDecodeTables[t]) == 0;
  ok = ok && OpenFifo(allocator, &d->mpFifo) == 0;
  d->mWidth = width;
  d->mHeight = height;
  d->mPaddedWidth = (width + 15) & ~15;
  d->mPaddedHeight = (height + 15) & ~15;
  d->mMacroblocks = (d->mPaddedWidth / 16) * (d->mPaddedHeight / 16);
  d->mLumaStride = d->mPaddedWidth + 2 * kBorder;
  d->mChromaStride = d->mPaddedWidth / 2 + 2 * kBorder;
  for (int b = 0; b < 2 && ok; ++b) {
    ok = (d->mpPlanes[b][0] = OpenPlane(s, d->mPaddedWidth, d->mPaddedHeight)) != nullptr &&
         (d->mpPlanes[b][1] = OpenPlane(s, d->mPaddedWidth / 2, d->mPaddedHeight / 2)) != nullptr &&
         (d->mpPlanes[b][2] = OpenPlane(s, d->mPaddedWidth / 2, d->mPaddedHeight / 2)) != nullptr;
  }
  uint64_t mbs = static_cast<uint64_t>(d->mMacroblocks);
  ok = ok && (d->mpTypes = static_cast<int16_t*>(s->VKAllocPtrSet(mbs * sizeof(int16_t), 0)));
  ok = ok &&
       (d->mpVectors = static_cast<macroblockvec_t*>(s->VKAllocPtrSet(mbs * sizeof(macroblockvec_t), 0)));
  ok = ok && (d->mpResidual = static_cast<int16_t*>(
                  s->VKAllocPtrSet(kResidualValues * sizeof(int16_t), 0)));
  if (!ok) {
    H263DecompressClose(d);
    return 1;
  }
  *result = d;
  return 0;
}

void H263DecompressClose(void* decoder) {
  auto* d = static_cast<DecodeInstance_t*>(decoder);
  if (d == nullptr) return;
  CVelvikSupport* s = d->mpSupport;
  if (s != nullptr) {
    for (int t = 0; t < 5; ++t) FreeHuffDecodeTable(d, s->mpDecodeTables[t]);
    for (int b = 0; b < 2; ++b) {
      ClosePlane(s, d->mpPlanes[b][0], d->mLumaStride);
      ClosePlane(s, d->mpPlanes[b][1], d->mChromaStride);
      ClosePlane(s, d->mpPlanes[b][2], d->mChromaStride);
    }
    s->VKFreePtr(d->mpTypes);
    s->VKFreePtr(d->mpVectors);
    s->VKFreePtr(d->mpResidual);
    s->~CVelvikSupport();
    IAllocator_Free(s);
  }
  CloseFifo(d->mpFifo);
  IAllocator_Free(d);
}

int SetDeblockingMethod(void* decoder, long method) {
  if (decoder != nullptr) static_cast<DecodeInstance_t*>(decoder)->mDeblockingMethod =
      static_cast<int32_t>(method);
  return 0;
}

int GetDeblockingMethod(void* decoder, long* method) {
  if (decoder != nullptr && method != nullptr)
    *method = static_cast<DecodeInstance_t*>(decoder)->mDeblockingMethod;
  return 0;
}
