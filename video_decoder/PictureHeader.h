// The picture header of the FLV variant, and the header probe that reads it without decoding.
#pragma once

#include <cstdint>

#include "BitReader.h"

struct PictureHeader_t {
  int32_t mVersion;  // 0 or 1: selects the escape form of coefficient codes
  int32_t mTemporalReference;
  int32_t mSizeCode;
  int32_t mWidth;
  int32_t mHeight;
  int32_t mPaddedWidth;  // rounded up to a multiple of 16
  int32_t mPaddedHeight;
  int32_t mType;        // 0 intra, 1 inter, 2 disposable inter, 3 nothing to decode
  int32_t mDeblocking;  // read, not used
  int32_t mQuant;
};

// Points the reader at the data and reads the header: 0, or 12 for a bad start code, version
// or size code. Shortages of data stay in the reader as error 4.
int ReadPictureHeader(fifo_t* fifo, unsigned char* data, int size, PictureHeader_t* header);
// The same from wherever the reader points.
int ReadPictureHeaderBits(fifo_t* fifo, PictureHeader_t* header);

int GetFrameAttributes(void* decoder, unsigned char* data, unsigned long size, unsigned long* type,
                       unsigned long* width, unsigned long* height);
