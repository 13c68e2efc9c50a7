// The picture decoder's state and its entry points: open, close, decode one picture.
#pragma once

#include <cstdint>

#include <velvik/VideoCodec.h>
#include "BitReader.h"

class CVelvikSupport;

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
  int16_t* mpTypes;              // per macroblock
  macroblockvec_t* mpVectors;    // per macroblock
  int32_t mCurrent;              // 0 or 1: the buffer being decoded into
  unsigned char* mpPlanes[2][3]; // luma, U, V of each buffer (first picture pixel)
  int32_t mLumaStride;           // padded width + 32
  int32_t mChromaStride;         // padded width / 2 + 32
  int32_t mDeblockingMethod;     // stored only
  CVelvikSupport* mpSupport;
  int16_t* mpResidual;           // 16x16 luma (stride 16), then U and V 8x8 (stride 8)
};

int H263DecompressOpen(void** result, int width, int height, IAllocator* allocator);
void H263DecompressClose(void* decoder);
int H263DecompressFrame(void* decoder, unsigned char* data, int size, unsigned char*** planes,
                        int* lumaStride, int* chromaStride);
int SetDeblockingMethod(void* decoder, long method);
int GetDeblockingMethod(void* decoder, long* method);
