// Decoding one picture: header, size check, then the macroblock layer (not yet: the current
// buffer is handed out as it stands).
#include "H263Decoder.h"
#include "PictureHeader.h"

int H263DecompressFrame(void* decoder, unsigned char* data, int size, unsigned char*** planes,
                        int* lumaStride, int* chromaStride) {
  auto* d = static_cast<DecodeInstance_t*>(decoder);
  if (d == nullptr) return kFifoBadCode;
  PictureHeader_t h;
  int result = ReadPictureHeader(d->mpFifo, data, size, &h);
  if (result != kFifoOk) return result;
  // A header cut short reads as a zero size: that is a reader error, not a size change.
  if (h.mWidth != d->mWidth || h.mHeight != d->mHeight) {
    int error = GetLastFifoError(d->mpFifo);
    return error != kFifoOk ? error : 30;
  }
  int error = GetLastFifoError(d->mpFifo);
  if (error != kFifoOk) return error;
  if (planes != nullptr) *planes = d->mpPlanes[d->mCurrent];
  if (lumaStride != nullptr) *lumaStride = d->mLumaStride;
  if (chromaStride != nullptr) *chromaStride = d->mChromaStride;
  return 0;
}
