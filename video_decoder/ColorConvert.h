// YUV 4:2:0 to RGB: the conversion table, span and single-pixel blits, whole pictures.
#pragma once

#include <cstdint>

#include <velvik/Decompress.h>
#include <velvik/VideoCodec.h>

// 16-bit pixel formats.
enum EPixelFormat {
  kPixelFormat1555 = 4,  // bit 15 zero, R 10-14, G 5-9, B 0-4
  kPixelFormat5515 = 5,  // R 11-15, G 6-10, bit 5 zero, B 0-4
  kPixelFormat4444 = 6   // bits 12-15 set, R 8-11, G 4-7, B 0-3
};

// 256 luma words, 256 V words, 256 U words; three 10-bit lanes per word (R 22-31, G 12-21,
// B 2-11), chroma lanes biased by 256.
struct ColorConverter_t {
  uint32_t mWords[768];
};

ColorConverter_t* OpenColorConverter(IAllocator* allocator);
void CloseColorConverter(ColorConverter_t* converter);

// All take the decompression context; they do not check coordinates against the picture.
int BlitYUVto32(void* context, long x, long y, int count, uint32_t* dest);
int BlitYUVto32Single(void* context, long x, long y, uint32_t* dest);
int BlitYUVto16(void* context, long x, long y, int count, uint16_t* dest, EPixelFormat format);
int BlitYUVto16Single(void* context, long x, long y, uint16_t* dest, EPixelFormat format);
int CreateBGRAFromYUV(void* context, VKImage_t* image);
