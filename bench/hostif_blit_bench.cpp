// The platform layer's software fills and scaled blits at 800x480 side by side with pixman
// doing the same work (solid fills, nearest-filter 2x scaling, OVER with a per-pixel alpha).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <random>
#include <vector>

#include "blit/SoftwareBlit.h"

namespace {
// 800x480, so each pass covers 384000 pixels, the item count per iteration.
constexpr int kWidth = 800, kHeight = 480;

std::vector<uint32_t> Noise(size_t count) {
  std::vector<uint32_t> pixels(count);
  // The fixed seed gives the same noise on every run; random 32-bit words also give the source
  // per-pixel alpha values.
  std::mt19937 random(3);
  for (uint32_t& p : pixels) p = random();
  return pixels;
}

void LayerFill(benchmark::State& state, int format, uint8_t alpha) {
  std::vector<uint32_t> pixels = Noise(kWidth * kHeight);
  // 32-bit pixels take 3200 bytes per row and 565 pixels take 1600, so 565 runs use half of the
  // buffer.
  const int stride = format == kFI_Fill32 ? kWidth * 4 : kWidth * 2;
  // Region 0..800 by 0..480 with the colour and alpha given at registration.
  FI_FillOp op{0,      kWidth, 0, kHeight, {40, 80, 120, alpha}, reinterpret_cast<unsigned char*>(pixels.data()),
               stride, format, 1};
  for (auto _ : state) {
    FillBitmap(op);
    // ClobberMemory makes the compiler treat the target memory as read, so the fill is not
    // dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void PixmanFill(benchmark::State& state, pixman_format_code_t format, uint8_t alpha) {
  std::vector<uint32_t> pixels = Noise(kWidth * kHeight);
  // a8r8g8b8 gives 32 / 8 × 800 = 3200 bytes, and r5g6b5 gives 1600.
  const int stride = PIXMAN_FORMAT_BPP(format) / 8 * kWidth;
  pixman_image_t* image = pixman_image_create_bits(format, kWidth, kHeight, pixels.data(), stride);
  // pixman colours use 16 bits per channel; multiplying by 257 maps 255 to 65535.
  const pixman_color_t colour{120 * 257, 80 * 257, 40 * 257, static_cast<uint16_t>(alpha * 257)};
  const pixman_rectangle16_t rect{0, 0, kWidth, kHeight};
  // Opaque fills copy with SRC, while alpha 128 needs OVER to blend with the noise beneath.
  const pixman_op_t op = alpha == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
  for (auto _ : state) {
    pixman_image_fill_rectangles(op, image, &colour, 1, &rect);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(image);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// A 400x240 source scaled twice into the whole 800x480 target.
void LayerBlit2x(benchmark::State& state, bool alpha) {
  std::vector<uint32_t> source = Noise(kWidth / 2 * kHeight / 2), target = Noise(kWidth * kHeight);
  FI_BlitColorTransform transform{};
  // The flag is set only when blending by the source's alpha is wanted; otherwise the pixels are
  // copied.
  transform.mFlags = alpha ? kFI_BlitSourceAlpha : 0;
  for (auto _ : state) {
    FI_BlitOp op{0,
                 reinterpret_cast<unsigned char*>(source.data()),
                 kWidth / 2 * 4,
                 0,
                 0,
                 0x8000,
                 0x8000,
                 1,
                 1,
                 reinterpret_cast<unsigned char*>(target.data()),
                 0,
                 0,
                 kWidth * 4,
                 kWidth,
                 kHeight,
                 &transform};
    BlitBitmap(op);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void PixmanBlit2x(benchmark::State& state, bool alpha) {
  std::vector<uint32_t> source = Noise(kWidth / 2 * kHeight / 2), target = Noise(kWidth * kHeight);
  // The stride is in bytes: kWidth * 2 = 1600 bytes, which is 400 pixels × 4 bytes.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth / 2, kHeight / 2, source.data(), kWidth * 2);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, target.data(), kWidth * 4);
  pixman_transform_t scale;
  // pixman maps destination coordinates into the source, so a scale of 0.5 samples the 400x240
  // source across the whole 800x480 target.
  pixman_transform_init_scale(&scale, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(src, &scale);
  // Nearest filtering matches the layer's blit, so neither side interpolates.
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    // No mask is used; OVER blends with the source's per-pixel alpha, and SRC copies.
    pixman_image_composite32(alpha ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth,
                             kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
}  // namespace

// Each layer benchmark is followed by its pixman counterpart under the same label, so their rows
// sit next to each other in the output.
BENCHMARK_CAPTURE(LayerFill, opaque_32, kFI_Fill32, 255);
BENCHMARK_CAPTURE(PixmanFill, opaque_32, PIXMAN_a8r8g8b8, 255);
BENCHMARK_CAPTURE(LayerFill, opaque_565, kFI_Fill565, 255);
BENCHMARK_CAPTURE(PixmanFill, opaque_565, PIXMAN_r5g6b5, 255);
BENCHMARK_CAPTURE(LayerFill, blended_32, kFI_Fill32, 128);
BENCHMARK_CAPTURE(PixmanFill, blended_32, PIXMAN_a8r8g8b8, 128);
BENCHMARK_CAPTURE(LayerFill, blended_565, kFI_Fill565, 128);
BENCHMARK_CAPTURE(PixmanFill, blended_565, PIXMAN_r5g6b5, 128);
BENCHMARK_CAPTURE(LayerBlit2x, copy, false);
BENCHMARK_CAPTURE(PixmanBlit2x, copy, false);
BENCHMARK_CAPTURE(LayerBlit2x, source_alpha, true);
BENCHMARK_CAPTURE(PixmanBlit2x, source_alpha, true);
BENCHMARK_MAIN();
