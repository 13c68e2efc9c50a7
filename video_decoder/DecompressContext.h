// The handle of the frame-level interface.
#pragma once

#include <cstdint>

struct ColorConverter_t;

struct DecompressContext_t {
  void* mpDecoder;  // DecodeInstance_t*
  ColorConverter_t* mpColor;
  int32_t mWidth;
  int32_t mHeight;
  unsigned char** mpPlanes;  // luma, U, V of the last decoded picture (null before one)
  int32_t mLumaStride;
  int32_t mChromaStride;
};

// Takes a new picture size in place of closing and opening again: the tables and the picture
// buffers that fit are kept, and no picture is shown until one of the new size is decoded.
// 0, or 1 when the size is refused or memory runs out (the context then decodes nothing).
int DecompressResize(void* handle, int width, int height);
