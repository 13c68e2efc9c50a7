// The factory program's clearing primitive and test pattern beside pixman_fill on the same
// 32-bit layers (320x240 and 1024x600).
#include <benchmark/benchmark.h>

#include <pixman.h>
#include <cstdint>
#include <vector>

#include "globals/Globals.h"
#include "util/Util.h"

namespace {
// width x height 32-bit pixels in one vector, rows packed with no padding. bytes() exposes the
// same storage as bytes for the CUtil calls.
struct Layer {
  Layer(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
  int width, height;
  std::vector<uint32_t> pixels;
  unsigned char* bytes() { return reinterpret_cast<unsigned char*>(pixels.data()); }
};

void SetSize(benchmark::State& state, Layer& layer) {
  // Four bytes per pixel per iteration: a 1024 x 600 layer counts 2,457,600 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * layer.width * layer.height * 4);
}

void BM_MakeSolidColor(benchmark::State& state) {
  Layer layer(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    // The stride in bytes is width x 4, matching the packed rows.
    CUtil::MakeSolidColor(layer.width, layer.height, layer.width * 4, layer.bytes(), 0xff44cc00, 0);
    benchmark::ClobberMemory();
  }
  SetSize(state, layer);
}

void BM_PixmanFill(benchmark::State& state) {
  Layer layer(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    // pixman_fill takes its stride in 32-bit words, so here it is the width, with 32 bits per
    // pixel.
    pixman_fill(layer.pixels.data(), layer.width, 32, 0, 0, layer.width, layer.height, 0xff44cc00);
    benchmark::ClobberMemory();
  }
  SetSize(state, layer);
}

void BM_MakeGraduatedPattern(benchmark::State& state) {
  Layer layer(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  gHeight = layer.height;
  for (auto _ : state) {
    CUtil::MakeGraduatedPattern(layer.width, layer.height, layer.width * 4, layer.bytes());
    benchmark::ClobberMemory();
  }
  SetSize(state, layer);
}

// The same bands drawn as one pixman_fill per row.
void BM_PixmanGraduatedRows(benchmark::State& state) {
  Layer layer(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // Q is a quarter of the height: for 240 rows, Q = 60.
  const int H = layer.height, Q = H / 4;
  std::vector<uint32_t> colors(H);
  for (int r = 0; r < H; ++r) {
    // v = 255 * r / Q wrapped to a byte. For example, r = 90 gives 382, and 382 % 256 = 126.
    const uint32_t v = static_cast<uint32_t>((255 * r / Q) % 256);
    // The first quarter puts v in the low three bytes, the second in the low byte only, the third
    // in bits 8 to 15 and the last in bits 16 to 23. Rows H/2 and 3H/4 are plain 0xff000000.
    colors[r] = r < Q                            ? 0xff000000u | v << 16 | v << 8 | v
                : r < H / 2                      ? 0xff000000u | v
                : (r == H / 2 || r == 3 * H / 4) ? 0xff000000u
                : r < 3 * H / 4                  ? 0xff000000u | v << 8
                                                 : 0xff000000u | v << 16;
  }
  for (auto _ : state) {
    // One single-row fill per row, so H calls per iteration.
    for (int r = 0; r < H; ++r) pixman_fill(layer.pixels.data(), layer.width, 32, 0, r, layer.width, 1, colors[r]);
    benchmark::ClobberMemory();
  }
  SetSize(state, layer);
}
}  // namespace

BENCHMARK(BM_MakeSolidColor)->Args({320, 240})->Args({1024, 600});
BENCHMARK(BM_PixmanFill)->Args({320, 240})->Args({1024, 600});
BENCHMARK(BM_MakeGraduatedPattern)->Args({320, 240})->Args({1024, 600});
BENCHMARK(BM_PixmanGraduatedRows)->Args({320, 240})->Args({1024, 600});

BENCHMARK_MAIN();
