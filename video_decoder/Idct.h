// The integer inverse DCT of 8x8 blocks (13-bit constants, two extra fraction bits between the
// column and row passes), in its full form and the two shortcut forms of sparse inter blocks.
// Input: 64 coefficients in natural order, used as the work area.
#pragma once

#include <cstdint>

// Residuals, stored as 16-bit numbers at a stride in elements.
void InvDctFixedPoint(int32_t* block, int16_t* out, int stride);
// Pixels clamped to 0..255, at a stride in bytes.
void InvDctFixedPointIntra(int32_t* block, unsigned char* out, int stride);
// Only the DC coefficient may be non-zero.
void InvDct1FixedPoint(int32_t* block, int16_t* out, int stride);
// Only the first ten zig-zag positions may be non-zero.
void InvDct10FixedPoint(int32_t* block, int16_t* out, int stride);

// The decoder's blocks: 16-bit coefficients, each within +-4095, left unchanged; the same
// results as the 32-bit forms.
void InvDctResidual(const int16_t* block, int16_t* out, int stride);
void InvDctPixels(const int16_t* block, unsigned char* out, int stride);
// Only the first ten zig-zag positions may be non-zero (they lie in the top-left 4 x 4).
void InvDctResidualCorner(const int16_t* block, int16_t* out, int stride);
// A block whose only coefficient is the DC.
void InvDctDcResidual(int32_t dc, int16_t* out, int stride);

// Natural index of each zig-zag position.
extern const uint8_t kZigZag[64];
