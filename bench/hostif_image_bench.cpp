// Image decoding of the platform layer into ARGB32 (format 4) side by side with libpng's
// simplified API (BGRA) and TurboJPEG (BGRX) on the same images, made once at start.
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

#include "image/ImageCodecs.h"

namespace {
constexpr int kWidth = 800, kHeight = 480;
typedef std::vector<unsigned char> Bytes;

// Smooth areas with detail, like title art.
uint8_t Value(int x, int y, int c) {
  const int ring = ((x - 400) * (x - 400) + (y - 240) * (y - 240)) / 900;
  return static_cast<uint8_t>((x * (c + 1) / 3 + y / 2 + ring * 9 + (((x * 7919 + y * 104729 + c * 31) >> 3) & 7)) & 0xFF);
}

Bytes Png(bool alpha) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const int channels = alpha ? 4 : 3;
  Bytes pixels(static_cast<size_t>(kWidth) * kHeight * channels);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < channels; ++c) pixels[(static_cast<size_t>(y) * kWidth + x) * channels + c] = Value(x, y, c);
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  Bytes out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

Bytes Jpeg(bool progressive) {
  Bytes pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) pixels[(static_cast<size_t>(y) * kWidth + x) * 3 + c] = Value(x, y, c);
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  tjCompress2(handle, pixels.data(), kWidth, 0, kHeight, TJPF_RGB, &jpeg, &size, TJSAMP_420, 85,
              progressive ? TJFLAG_PROGRESSIVE : 0);
  Bytes out(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  return out;
}

const Bytes& Rgb();

void LayerDecode(benchmark::State& state, const Bytes& (*image)()) {
  const Bytes& bytes = image();
  std::vector<uint32_t> target(static_cast<size_t>(kWidth) * kHeight);
  FI_ImageData data{bytes.data(), bytes.size()};
  FI_DecodeImageInfo info{kWidth * 4, reinterpret_cast<unsigned char*>(target.data()), 4};
  for (auto _ : state) {
    if (!(CheckIfPng(&data) ? DecodePngImage(&data, &info) : DecodeJpegImage(&data, &info))) state.SkipWithError("decode");
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void SimplifiedPng(benchmark::State& state, const Bytes& (*image)()) {
  const Bytes& bytes = image();
  std::vector<uint32_t> target(static_cast<size_t>(kWidth) * kHeight);
  for (auto _ : state) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&png, bytes.data(), bytes.size());
    png.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&png, nullptr, target.data(), 0, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void TurboJpeg(benchmark::State& state, const Bytes& (*image)()) {
  const Bytes& bytes = image();
  std::vector<uint32_t> target(static_cast<size_t>(kWidth) * kHeight);
  tjhandle handle = tjInitDecompress();
  for (auto _ : state) {
    tjDecompress2(handle, bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(target.data()), kWidth, 0,
                  kHeight, TJPF_BGRX, 0);
    benchmark::ClobberMemory();
  }
  tjDestroy(handle);
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

// 57 bytes: a PNG header, then an iTXt chunk that declares a gigabyte. The size step
// refuses it; this measures what the refusal costs.
const Bytes& Oversized() {
  static const Bytes b = [] {
    Bytes png = Rgb();
    png.resize(33);  // the signature and the header
    const unsigned char chunk[] = {0x3F, 0xFF, 0xFF, 0xFF, 'i', 'T', 'X', 't'};
    png.insert(png.end(), chunk, chunk + sizeof chunk);
    png.resize(png.size() + 16, 0);
    return png;
  }();
  return b;
}

void LayerRefusal(benchmark::State& state, const Bytes& (*image)()) {
  const Bytes& bytes = image();
  FI_ImageData data{bytes.data(), bytes.size()};
  FI_ImageInfo info{};
  for (auto _ : state) {
    if (GetPngInfo(&data, &info)) state.SkipWithError("not refused");
    benchmark::ClobberMemory();
  }
}

const Bytes& Rgb() { static const Bytes b = Png(false); return b; }
const Bytes& Rgba() { static const Bytes b = Png(true); return b; }
const Bytes& Baseline() { static const Bytes b = Jpeg(false); return b; }
const Bytes& Progressive() { static const Bytes b = Jpeg(true); return b; }
}  // namespace

BENCHMARK_CAPTURE(LayerDecode, png_rgb, Rgb);
BENCHMARK_CAPTURE(SimplifiedPng, png_rgb, Rgb);
BENCHMARK_CAPTURE(LayerDecode, png_rgba, Rgba);
BENCHMARK_CAPTURE(SimplifiedPng, png_rgba, Rgba);
BENCHMARK_CAPTURE(LayerDecode, jpeg_baseline, Baseline);
BENCHMARK_CAPTURE(TurboJpeg, jpeg_baseline, Baseline);
BENCHMARK_CAPTURE(LayerDecode, jpeg_progressive, Progressive);
BENCHMARK_CAPTURE(TurboJpeg, jpeg_progressive, Progressive);
BENCHMARK_CAPTURE(LayerRefusal, png_oversized_itxt, Oversized);
BENCHMARK_MAIN();
