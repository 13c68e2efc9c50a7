// Picture header: start code, version, size code, type, quantizer and the extra-information run.
#include "PictureHeader.h"

#include <cstring>

#include "H263Decoder.h"

namespace {

struct FixedSize {
  int32_t mWidth, mHeight;
};
// Size codes 2 to 6.
const FixedSize kFixedSizes[] = {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};

}  // namespace

// The size is turned into a bit count for the reader; a negative size gives zero bits, so the
// start-code check below fails with kFifoBadCode.
int ReadPictureHeader(fifo_t* f, unsigned char* data, int size, PictureHeader_t* h) {
  SetFifoBuffer(f, data, size, static_cast<unsigned long>(size < 0 ? 0 : size) * 8, 0);
  return ReadPictureHeaderBits(f, h);
}

int ReadPictureHeaderBits(fifo_t* f, PictureHeader_t* h) {
  memset(h, 0, sizeof(*h));
  // The start code is 17 bits whose value must be 1; fewer than 17 bits left is refused the same
  // way.
  if (FifoBitsLeft(f) < 17 || FifoGetBits(f, 17) != 1) return kFifoBadCode;
  // A shortage here is only recorded in the reader: mVersion stays 0 from the memset, the
  // remaining fields are still read, and the answer can still be kFifoOk.
  if (FifoBitsLeft(f) > 4) {
    h->mVersion = static_cast<int32_t>(FifoGetBits(f, 5));
    if (h->mVersion > 1) return kFifoBadCode;
  } else {
    f->mError = kFifoOutOfData;
  }
  h->mTemporalReference = static_cast<int32_t>(FifoGetBits(f, 8));
  h->mSizeCode = static_cast<int32_t>(FifoGetBits(f, 3));
  // Codes 0 and 1 carry the size as 8-bit or 16-bit fields, and 7 is refused. Codes 2 to 6 index
  // the table from 0, so code 3 gives entry 1, 176x144.
  switch (h->mSizeCode) {
    case 0:
      h->mWidth = static_cast<int32_t>(FifoGetBits(f, 8));
      h->mHeight = static_cast<int32_t>(FifoGetBits(f, 8));
      break;
    case 1:
      h->mWidth = static_cast<int32_t>(FifoGetBits(f, 16));
      h->mHeight = static_cast<int32_t>(FifoGetBits(f, 16));
      break;
    case 7: return kFifoBadCode;
    default:
      h->mWidth = kFixedSizes[h->mSizeCode - 2].mWidth;
      h->mHeight = kFixedSizes[h->mSizeCode - 2].mHeight;
      break;
  }
  // Rounds up to whole macroblocks, for example 100 becomes (100 + 15) & ~15 = 112 and 176 stays
  // 176.
  h->mPaddedWidth = (h->mWidth + 15) & ~15;
  h->mPaddedHeight = (h->mHeight + 15) & ~15;
  h->mType = static_cast<int32_t>(FifoGetBits(f, 2));
  h->mDeblocking = static_cast<int32_t>(FifoGetBit(f));
  h->mQuant = static_cast<int32_t>(FifoGetBits(f, 5));
  // Extra information: each 1 flag is followed by 8 bits that are skipped, and a 0 flag ends the
  // run.
  while (FifoGetBit(f) != 0) {
    if (FifoBitsLeft(f) > 7)
      f->mPos += 8;
    else
      f->mError = kFifoOutOfData;
  }
  return kFifoOk;
}

// Uses the decoder's own reader, so it repositions that reader. Sizes above kFifoMaxBytes are
// clamped, any output pointer may be null, and nothing is written unless the header reads as
// kFifoOk.
int GetFrameAttributes(void* decoder, unsigned char* data, unsigned long size, unsigned long* type,
                       unsigned long* width, unsigned long* height) {
  auto* d = static_cast<DecodeInstance_t*>(decoder);
  if (d == nullptr || d->mpFifo == nullptr) return kFifoBadCode;
  PictureHeader_t h;
  int bytes = static_cast<int>(size > kFifoMaxBytes ? kFifoMaxBytes : size);
  int result = ReadPictureHeader(d->mpFifo, data, bytes, &h);
  if (result != kFifoOk) return result;
  if (type != nullptr) *type = static_cast<unsigned long>(h.mType);
  if (width != nullptr) *width = static_cast<unsigned long>(h.mWidth);
  if (height != nullptr) *height = static_cast<unsigned long>(h.mHeight);
  return kFifoOk;
}
