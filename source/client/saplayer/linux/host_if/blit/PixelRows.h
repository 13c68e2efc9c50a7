// Row kernels of the software fills and blits: one build per processor variant, each computing
// the same bytes as the per-pixel formulas of SoftwareFill.cpp and SoftwareBlit.cpp.
#pragma once
#include <cstdint>

struct PixelRows {
  // n pixels from p (any alignment) set to the word.
  void (*fill32)(unsigned char* p, long n, uint32_t word);
  void (*fill16)(unsigned char* p, long n, uint16_t word);
  // Each byte becomes (colour byte + ((byte x keep) >> 8)) mod 256; keep is 1 to 256.
  void (*blendFill32)(unsigned char* p, long n, uint32_t colour, uint32_t keep);
  // The same on 5-6-5 pixels widened to 8 bits and packed again; colour is 0x00RRGGBB.
  void (*blendFill565)(unsigned char* p, long n, uint32_t colour, uint32_t keep);
  // dst[i] = src[columns[i]], 32-bit pixels.
  void (*gather)(unsigned char* dst, const unsigned char* src, const int32_t* columns, int n);
  // Each byte of dst becomes (dst x (257 - w) + src x w) >> 8 with w = source alpha + 1.
  void (*alphaRow)(unsigned char* dst, const unsigned char* src, int n);
};

// The fastest variant this processor runs (chosen on the first call).
const PixelRows& ChosenPixelRows();
// The portable variant, built for the baseline instruction set.
const PixelRows& PortablePixelRows();
// Every variant this processor runs, portable first; for differential tests.
int PixelRowVariantCount();
const PixelRows& PixelRowVariant(int index);
