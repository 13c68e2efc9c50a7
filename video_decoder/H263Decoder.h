// The picture decoder's state and its entry points: open, close, decode one picture.
#pragma once

#include <cstdint>

#include <velvik/VideoCodec.h>
#include "BitReader.h"

class CVelvikSupport;

// The largest picture side decoded. The header can declare 65535, but the family's widest
// screen class starts at 1024 pixels: a 2048 x 2048 picture already holds four such screens and
// is never shown at its own size, and its planes alone take 13 MB of the device's memory. Larger
// pictures are refused as bad data before anything is allocated for them.
const int kMaxPictureSide = 2048;

struct macroblockvec_t {
  int32_t mX[4];  // half pixels; top-left, top-right, bottom-left, bottom-right luma block
  int32_t mY[4];
};

struct DecodeInstance_t {
  int32_t mPaddedWidth;
  int32_t mPaddedHeight;
  int32_t mMacroblocks;
  fifo_t* mpFifo;
  int32_t mWidth;
  int32_t mHeight;
  int16_t* mpTypes;               // per macroblock
  macroblockvec_t* mpVectors;     // per macroblock
  int32_t mCurrent;               // 0 or 1: the buffer being decoded into
  unsigned char* mpPlanes[2][3];  // luma, U, V of each buffer (first picture pixel)
  int32_t mLumaStride;            // padded width + 32
  int32_t mChromaStride;          // padded width / 2 + 32
  int32_t mDeblockingMethod;      // stored only
  CVelvikSupport* mpSupport;
  int16_t* mpResidual;  // 16x16 luma (stride 16), then U and V 8x8 (stride 8)
  // What lies behind the planes: a buffer's blocks are kept across size changes that fit them.
  unsigned char* mpPlaneBlocks[2][3];
  uint64_t mPlaneCapacity[2][3];  // bytes
  int32_t mMacroblockCapacity;    // of the types and vectors
  // Per buffer, how many macroblocks (in decoding order) hold set bytes. Planes are not cleared
  // when they are allocated, so that only what pictures fill is ever committed; a macroblock is
  // cleared when a picture first reaches it, and the rest of a buffer before it is read whole.
  int32_t mFilledMacroblocks[2];
};

int H263DecompressOpen(void** result, int width, int height, IAllocator* allocator);
void H263DecompressClose(void* decoder);
// Takes a new picture size as a fresh opening would, keeping the tables and the blocks that fit:
// 0, or 1 when the size is refused or memory runs out (the state then decodes nothing).
int H263DecompressResize(void* decoder, int width, int height);
int H263DecompressFrame(void* decoder, unsigned char* data, int size, unsigned char*** planes, int* lumaStride,
                        int* chromaStride);
int SetDeblockingMethod(void* decoder, long method);
int GetDeblockingMethod(void* decoder, long* method);
