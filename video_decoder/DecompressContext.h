// The handle of the frame-level interface.
#pragma once

#include <cstdint>

struct ColorConverter_t;

struct DecompressContext_t {
  void* mpDecoder;                 // DecodeInstance_t*
  ColorConverter_t* mpColor;
  int32_t mWidth;
  int32_t mHeight;
  unsigned char** mpPlanes;        // luma, U, V of the last decoded picture (null before one)
  int32_t mLumaStride;
  int32_t mChromaStride;
};
