// Row kernels of the ARGB8888 blends, eight pixels at a time in 16-bit lanes, with a plain tail.
// They give exactly the integer formulas of the per-pixel code: every sum fits 16 bits because
// k + a never exceeds 255.
#pragma once
#include <cstdint>

namespace blit {

// Blends n pixels at p with the colour (r, g, b) at alpha a: k = (A * (256 - a)) >> 8,
// channel = (d * k + s * a) >> 8, alpha = a + k.
void BlendFillRow8888(uint8_t* p, int n, unsigned r, unsigned g, unsigned b, unsigned a);

// Blends n source pixels over n destination pixels (the same formula with the source alpha);
// a source alpha of 0 leaves the destination, 255 stores the source.
void BlendCopyRow8888(uint8_t* d, const uint8_t* s, int n);

// Stores one colour word into n pixels of 32 or 16 bits.
void FillRow32(uint8_t* p, int n, uint32_t word);
void FillRow16(uint8_t* p, int n, uint16_t word);

// Packs n ARGB8888 pixels into RGB565 words: (R >> 3) << 11 | (G >> 2) << 5 | (B >> 3).
void PackRow565(uint8_t* d, const uint8_t* s, int n);

// Blends n RGB565 pixels with the colour (r, g, b) at alpha a (full weight 256).
void BlendFillRow565(uint8_t* p, int n, unsigned r, unsigned g, unsigned b, unsigned a);

}  // namespace blit
