// Image decoding of the platform layer into ARGB32 (format 4) side by side with libpng's
// simplified API (BGRA) and TurboJPEG (BGRX) on the same images, made once at start.
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "image/ImageCodecs.h"

namespace {
// Every image and every target is 800 x 480, and each target holds 4 bytes a pixel, so each decode
// round counts 800 * 480 * 4 = 1,536,000 bytes processed.
constexpr int kWidth = 800, kHeight = 480;
typedef std::vector<unsigned char> Bytes;

// Smooth areas with detail, like title art.
uint8_t Value(int x, int y, int c) {
  // Squared distance from the centre (400, 240) divided by 900 gives integer rings: at (430, 240)
  // it is 900 / 900 = 1, and at (460, 240) it is 3600 / 900 = 4.
  const int ring = ((x - 400) * (x - 400) + (y - 240) * (y - 240)) / 900;
  // Each channel gets its own horizontal slope from x * (c + 1) / 3, and the rings add bands of 9.
  // The low three bits of a hashed position add 0 to 7 of noise. The final mask wraps the sum into
  // a byte.
  return static_cast<uint8_t>((x * (c + 1) / 3 + y / 2 + ring * 9 + (((x * 7919 + y * 104729 + c * 31) >> 3) & 7)) &
                              0xFF);
}

// Encodes an image drawn by Value with libpng's simplified writer, as RGB or RGBA. A row stride of
// 0 makes libpng take rows as packed.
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
  // With a null buffer this call only stores the encoded size in size. The second call then writes
  // into a buffer of that size.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  Bytes out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  // Trims the buffer to the byte count that the second call leaves in size.
  out.resize(size);
  return out;
}

// Compresses the RGB image at quality 85 with 4:2:0 chroma subsampling, optionally progressive. A
// pitch of 0 means packed rows of width * 3 bytes.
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
  // TurboJPEG allocated the output, so the bytes are copied out and the buffer is released with
  // tjFree.
  Bytes out(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  return out;
}

// Declared here because Oversized builds on it before the definition below.
const Bytes& Rgb();

// One ARGB target is reused every round. CheckIfPng picks the PNG or the JPEG decoder from the
// bytes themselves.
void LayerDecode(benchmark::State& state, const Bytes& (*image)()) {
  const Bytes& bytes = image();
  std::vector<uint32_t> target(static_cast<size_t>(kWidth) * kHeight);
  FI_ImageData data{bytes.data(), bytes.size()};
  // A stride of 800 * 4 = 3200 bytes, the target, and format 4.
  FI_DecodeImageInfo info{kWidth * 4, reinterpret_cast<unsigned char*>(target.data()), 4};
  for (auto _ : state) {
    // A failed decode marks the run as errored, but the loop keeps timing.
    if (!(CheckIfPng(&data) ? DecodePngImage(&data, &info) : DecodeJpegImage(&data, &info)))
      state.SkipWithError("decode");
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

// Every round parses the header and decodes the whole image into the same target.
void SimplifiedPng(benchmark::State& state, const Bytes& (*image)()) {
  const Bytes& bytes = image();
  std::vector<uint32_t> target(static_cast<size_t>(kWidth) * kHeight);
  for (auto _ : state) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&png, bytes.data(), bytes.size());
    // png_image_begin_read_from_memory fills format with the file's own layout. Setting it
    // afterwards asks png_image_finish_read to convert to BGRA.
    png.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&png, nullptr, target.data(), 0, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

// The handle is made once, outside the timing. A pitch of 0 gives rows of width * 4 bytes for
// BGRX.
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
    // Keeps the 8-byte signature and the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 CRC).
    png.resize(33);  // the signature and the header
    // The chunk length is 0x3FFFFFFF, which is 1,073,741,823 bytes, followed by the chunk type.
    const unsigned char chunk[] = {0x3F, 0xFF, 0xFF, 0xFF, 'i', 'T', 'X', 't'};
    png.insert(png.end(), chunk, chunk + sizeof chunk);
    // Adds 16 zero bytes, so the total is 33 + 8 + 16 = 57.
    png.resize(png.size() + 16, 0);
    return png;
  }();
  return b;
}

// Only the size step runs each round. If GetPngInfo accepted the image, the run would be marked as
// an error.
void LayerRefusal(benchmark::State& state, const Bytes& (*image)()) {
  const Bytes& bytes = image();
  FI_ImageData data{bytes.data(), bytes.size()};
  FI_ImageInfo info{};
  for (auto _ : state) {
    if (GetPngInfo(&data, &info)) state.SkipWithError("not refused");
    benchmark::ClobberMemory();
  }
}

// A 16x16 JPEG whose frame header claims 16384 x 16384, its scan cut after 16 bytes of data
// and closed by the end marker. The layer refuses it at the size step; TurboJPEG, told to stop
// at the first warning, reads its size and decodes into a target of that size until the data
// ends.
const Bytes& ShortJpeg() {
  // The picture is all zeros. If compression fails, jpeg stays empty and the marker walk below
  // never starts.
  static const Bytes b = [] {
    Bytes jpeg;
    tjhandle handle = tjInitCompress();
    unsigned char picture[16 * 16 * 3] = {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle, picture, 16, 0, 16, TJPF_RGB, &out, &size, TJSAMP_420, 85, 0) == 0)
      jpeg.assign(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    // Walks marker segments after the 2-byte SOI. It stops at the first byte that is not 0xFF. The
    // check at + 9 <= size keeps the frame-header writes in bounds.
    for (size_t at = 2; at + 9 <= jpeg.size() && jpeg[at] == 0xFF;) {
      // The big-endian segment length counts its own two bytes but not the marker.
      const size_t length = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
      if (jpeg[at + 1] == 0xC0) {
        // In SOF0, height sits at at + 5 and width at at + 7. Both are set to 16384, whose high
        // byte is 0x40 and low byte 0.
        jpeg[at + 5] = jpeg[at + 7] = 16384 >> 8;
        jpeg[at + 6] = jpeg[at + 8] = 0;
      }
      if (jpeg[at + 1] == 0xDA) {
        // At the scan, keeps the marker, the header and 16 bytes of entropy data, then appends
        // EOI.
        jpeg.resize(at + 2 + length + 16);
        jpeg.push_back(0xFF);
        jpeg.push_back(0xD9);
        break;
      }
      // Moves past the 2 marker bytes and the segment.
      at += 2 + length;
    }
    return jpeg;
  }();
  return b;
}

// Lets unique_ptr release malloc'd targets with free.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// The two rows time different work: what each did is its label.
void LabelShortJpeg(benchmark::State& state, bool sized, bool decoded) {
  // Both flags come from the last round only.
  state.SetLabel(!sized ? "refusal at the size step" : decoded ? "decode" : "decode until the data ends, then error");
}

// As the player does: a target of the size the size step gave (made once), then the decode.
void LayerShortJpeg(benchmark::State& state) {
  const Bytes& bytes = ShortJpeg();
  FI_ImageData data{bytes.data(), bytes.size()};
  std::unique_ptr<unsigned char, FreeDeleter> target;
  bool sized = false, decoded = false;
  for (auto _ : state) {
    FI_ImageInfo info{};
    sized = GetJpegInfo(&data, &info);
    if (sized) {
      const size_t stride = 4 * size_t{info.mWidth};
      // Allocated on the first accepted round and reused afterwards. For the claimed 16384 x 16384
      // image this is 65,536 * 16384 bytes, which is 1 GiB.
      if (!target) target.reset(static_cast<unsigned char*>(std::malloc(stride * info.mHeight)));
      FI_DecodeImageInfo decode{static_cast<uint32_t>(stride), target.get(), 4};
      decoded = DecodeJpegImage(&data, &decode);
      benchmark::DoNotOptimize(decoded);
    }
    benchmark::ClobberMemory();
  }
  LabelShortJpeg(state, sized, decoded);
}

void TurboJpegShortJpeg(benchmark::State& state) {
  const Bytes& bytes = ShortJpeg();
  std::unique_ptr<unsigned char, FreeDeleter> target;
  tjhandle handle = tjInitDecompress();
  bool sized = false, decoded = false;
  for (auto _ : state) {
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    sized = tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling, &colorspace) == 0;
    if (sized) {
      // Made once from the header's size. tjDecompress2 then takes pitch 0 as width * 4.
      if (!target) target.reset(static_cast<unsigned char*>(std::malloc(4 * size_t(width) * height)));
      decoded = tjDecompress2(handle, bytes.data(), bytes.size(), target.get(), width, 0, height, TJPF_BGRX,
                              TJFLAG_STOPONWARNING) == 0;
      benchmark::DoNotOptimize(decoded);
    }
    benchmark::ClobberMemory();
  }
  tjDestroy(handle);
  LabelShortJpeg(state, sized, decoded);
}

// Each image is built on its first call, from a benchmark's setup before the timed loop. The layer
// row and the library row of a case share it.
const Bytes& Rgb() {
  static const Bytes b = Png(false);
  return b;
}
const Bytes& Rgba() {
  static const Bytes b = Png(true);
  return b;
}
const Bytes& Baseline() {
  static const Bytes b = Jpeg(false);
  return b;
}
const Bytes& Progressive() {
  static const Bytes b = Jpeg(true);
  return b;
}
}  // namespace

// Each pair times the layer and the library on the same image. The capture name labels the case.
BENCHMARK_CAPTURE(LayerDecode, png_rgb, Rgb);
BENCHMARK_CAPTURE(SimplifiedPng, png_rgb, Rgb);
BENCHMARK_CAPTURE(LayerDecode, png_rgba, Rgba);
BENCHMARK_CAPTURE(SimplifiedPng, png_rgba, Rgba);
BENCHMARK_CAPTURE(LayerDecode, jpeg_baseline, Baseline);
BENCHMARK_CAPTURE(TurboJpeg, jpeg_baseline, Baseline);
BENCHMARK_CAPTURE(LayerDecode, jpeg_progressive, Progressive);
BENCHMARK_CAPTURE(TurboJpeg, jpeg_progressive, Progressive);
BENCHMARK_CAPTURE(LayerRefusal, png_oversized_itxt, Oversized);
BENCHMARK(LayerShortJpeg);
BENCHMARK(TurboJpegShortJpeg);
BENCHMARK_MAIN();
