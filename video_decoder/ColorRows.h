// Row conversion of 4:2:0 samples to 32-bit pixels, with SSE2 or AVX2 where the machine has it.
#pragma once

#include <cstddef>
#include <cstdint>

struct ColorConverter_t;

// Pixel px of the row uses y[px] and chroma u[px / 2], v[px / 2]; converts columns x0 to
// x0 + count - 1 into out[0..count-1].
void ConvertCharYUV12ToRGBASpan(const ColorConverter_t* table, const unsigned char* y, const unsigned char* u,
                                const unsigned char* v, int x0, int count, uint32_t* out);

// One pixel through the table: 0xFFRRGGBB.
uint32_t ConvertPixel(const ColorConverter_t* table, int y, int u, int v);

// Whole-picture paths: the table alone (portable), or the fastest this processor runs.
enum ColorPath { kColorPathTable, kColorPathFastest };

// Rows 0 to height - 1 of width pixels, two at a time sharing their chroma row; row py goes to
// out + py * outStride (bytes; negative for a bottom-up image).
void ConvertCharYUV12ToBGRA(const ColorConverter_t* table, const unsigned char* y, const unsigned char* u,
                            const unsigned char* v, int lumaStride, int chromaStride, int width, int height,
                            unsigned char* out, ptrdiff_t outStride, ColorPath path = kColorPathFastest);
