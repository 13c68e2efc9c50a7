// Full-screen fills and copies of the blit buffer side by side with pixman on the same
// buffers (320x240 and 480x272; ARGB8888, RGB565 and YUV420 destinations; opaque and
// blended), and PNG loading side by side with libpng's simplified API. pixman has no planar
// formats, so the YUV420 cases run alone. Results of the two sides differ where pixman rounds
// its blends; the blit buffer's are fixed by its integer formulas (see its tests).
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <png.h>

#include <random>
#include <string>
#include <vector>

#include <SparvoBase/BlitBuffer.h>
#include "BenchDeviceRoot.h"

using namespace Plovix::Tessel;

namespace {

struct Size {
  int w, h;
};
// Each benchmark picks its size with state.range(0), which the macros below set to 0 and then 1.
const Size kSizes[] = {{320, 240}, {480, 272}};

// Bytes per pixel: 4 for ARGB8888, 2 for any other format.
int Bpp(int format) { return format == kPixelFormatARGB8888 ? 4 : 2; }

// A buffer in any format over 32-bit aligned rows that pixman can share.
struct Target {
  std::vector<uint32_t> words;
  CBlitBuffer buf;
  pixman_image_t* image = nullptr;
  Target(int format, int w, int h) {
    // Row length in bytes, e.g. 320 pixels of RGB565 give 640.
    const int pitch = w * Bpp(format);
    // pitch * h / 4 words hold the whole picture; the extra word keeps at least pitch * h bytes
    // when that count is not a multiple of 4. Every word starts at the same value, so each run
    // begins from identical contents.
    words.assign(static_cast<size_t>(pitch) * h / 4 + 1, 0xFF808080u);
    buf.width = w;
    buf.height = h;
    buf.pitch = pitch;
    buf.format = format;
    // The blit buffer points into words without owning them, so it is only valid while this Target
    // lives.
    buf.pixels = reinterpret_cast<unsigned char*>(words.data());
    // pixman_image_create_bits draws into words itself, so both sides write the same memory;
    // YUV420 gets no image and stays null.
    if (format == kPixelFormatARGB8888) image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, words.data(), pitch);
    if (format == kPixelFormatRGB565) image = pixman_image_create_bits(PIXMAN_r5g6b5, w, h, words.data(), pitch);
  }
  ~Target() {
    // Only the two pixman formats created an image to release.
    if (image != nullptr) pixman_image_unref(image);
  }
};

// An ARGB8888 picture like the framework's art: opaque body, transparent surround, soft edges.
struct Art {
  Target t;
  explicit Art(int w, int h) : t(kPixelFormatARGB8888, w, h) {
    // A fixed seed gives the same picture on every run and to both sides.
    std::mt19937 rng(3);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Distance to the nearest border, in pixels.
        const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
        // Transparent within 8 pixels of the border, then a ramp: edge 12 gives (12 - 8) * 32 =
        // 128, edge 15 gives 224, opaque from 16 inwards.
        const uint32_t alpha = edge < 8 ? 0 : edge < 16 ? (edge - 8) * 32 : 255;
        // Premultiplied for pixman's sake: channels never above alpha.
        const uint32_t c = rng() & 0xFFFFFF;
        // Each channel is scaled by alpha, e.g. 200 at alpha 128 gives 200 * 128 / 255 = 100.
        uint32_t r = (c >> 16 & 0xFF) * alpha / 255, g = (c >> 8 & 0xFF) * alpha / 255, b = (c & 0xFF) * alpha / 255;
        // An ARGB8888 row is w * 4 bytes, that is w words, so a pixel is word y * w + x.
        t.words[y * w + x] = alpha << 24 | r << 16 | g << 8 | b;
      }
    }
  }
};

// Any format other than the first two is named YUV420.
const char* FormatName(int format) {
  return format == kPixelFormatARGB8888 ? "ARGB8888" : format == kPixelFormatRGB565 ? "RGB565" : "YUV420";
}

void Label(benchmark::State& state, int format, Size s) {
  state.SetLabel(std::string(FormatName(format)) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
  // Items are pixels, so the reported rate is pixels per second over all iterations.
  state.SetItemsProcessed(state.iterations() * s.w * s.h);
}

void OursFill(benchmark::State& state, int format, bool blend) {
  const Size s = kSizes[state.range(0)];
  Target t(format, s.w, s.h);
  for (auto _ : state) {
    // A blended fill passes alpha 96; an opaque one passes 255 with blending off.
    t.buf.blitRect(tRect{0, static_cast<int16_t>(s.w), 0, static_cast<int16_t>(s.h)}, 40, 90, 200, blend ? 96 : 255,
                   blend);
    benchmark::ClobberMemory();
  }
  Label(state, format, s);
}

void PixmanFill(benchmark::State& state, int format, bool blend) {
  const Size s = kSizes[state.range(0)];
  Target t(format, s.w, s.h);
  // pixman colours are 16 bits per channel; multiplying by 0x101 widens 8 bits, e.g. 255 * 0x101 =
  // 65535.
  pixman_color_t colour = {200 * 0x101, 90 * 0x101, 40 * 0x101, static_cast<uint16_t>((blend ? 96 : 255) * 0x101)};
  pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
  // The raw pixel that the opaque path writes, sized for the destination format.
  const uint32_t filler = format == kPixelFormatARGB8888 ? 0xFFC85A28u : 0xCACAu;
  for (auto _ : state) {
    if (blend) {
      pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, t.image, 0, 0, 0, 0, 0, 0, s.w, s.h);
    } else {
      // pixman_fill takes its stride in 32-bit words and its depth in bits, hence pitch / 4 and
      // Bpp * 8.
      pixman_fill(t.words.data(), t.buf.pitch / 4, Bpp(format) * 8, 0, 0, s.w, s.h, filler);
    }
    benchmark::ClobberMemory();
  }
  pixman_image_unref(solid);
  Label(state, format, s);
}

void OursCopy(benchmark::State& state, int format, bool blend) {
  const Size s = kSizes[state.range(0)];
  // The source picture is built before the loop, so only the copy is timed.
  Art art(s.w, s.h);
  Target t(format, s.w, s.h);
  for (auto _ : state) {
    // The source is always ARGB8888, so for the other destinations the timed copy includes the
    // conversion.
    t.buf.blitFromBuffer(art.t.buf, tRect{0, static_cast<int16_t>(s.w), 0, static_cast<int16_t>(s.h)}, 0, 0, blend);
    benchmark::ClobberMemory();
  }
  Label(state, format, s);
}

void PixmanCopy(benchmark::State& state, int format, bool blend) {
  const Size s = kSizes[state.range(0)];
  Art art(s.w, s.h);
  Target t(format, s.w, s.h);
  for (auto _ : state) {
    // OVER blends through the picture's alpha; SRC replaces the destination.
    pixman_image_composite32(blend ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, art.t.image, nullptr, t.image, 0, 0, 0, 0, 0, 0,
                             s.w, s.h);
    benchmark::ClobberMemory();
  }
  Label(state, format, s);
}

// Each macro defines a benchmark for each of the two sizes (Arg 0 and 1).
#define FILL_AND_COPY(NAME, FORMAT, BLEND)                                       \
  void Fill_##NAME##_Ours(benchmark::State& st) { OursFill(st, FORMAT, BLEND); } \
  void Copy_##NAME##_Ours(benchmark::State& st) { OursCopy(st, FORMAT, BLEND); } \
  BENCHMARK(Fill_##NAME##_Ours)->Arg(0)->Arg(1);                                 \
  BENCHMARK(Copy_##NAME##_Ours)->Arg(0)->Arg(1);
#define PIXMAN_PEERS(NAME, FORMAT, BLEND)                                            \
  void Fill_##NAME##_Pixman(benchmark::State& st) { PixmanFill(st, FORMAT, BLEND); } \
  void Copy_##NAME##_Pixman(benchmark::State& st) { PixmanCopy(st, FORMAT, BLEND); } \
  BENCHMARK(Fill_##NAME##_Pixman)->Arg(0)->Arg(1);                                   \
  BENCHMARK(Copy_##NAME##_Pixman)->Arg(0)->Arg(1);

// YUV420 gets no pixman peers because its Target has no pixman image.
FILL_AND_COPY(ARGB8888_Opaque, kPixelFormatARGB8888, false)
PIXMAN_PEERS(ARGB8888_Opaque, kPixelFormatARGB8888, false)
FILL_AND_COPY(ARGB8888_Blended, kPixelFormatARGB8888, true)
PIXMAN_PEERS(ARGB8888_Blended, kPixelFormatARGB8888, true)
FILL_AND_COPY(RGB565_Opaque, kPixelFormatRGB565, false)
PIXMAN_PEERS(RGB565_Opaque, kPixelFormatRGB565, false)
FILL_AND_COPY(RGB565_Blended, kPixelFormatRGB565, true)
PIXMAN_PEERS(RGB565_Blended, kPixelFormatRGB565, true)
FILL_AND_COPY(YUV420_Opaque, kPixelFormatYUV420, false)
FILL_AND_COPY(YUV420_Blended, kPixelFormatYUV420, true)

// PNG loading: a 480x272 RGBA picture in the device.
const char kPngPath[] = "/PX/Bulk/bench.png";
// Encoded once and shared by both PNG benchmarks.
std::string gPngBytes;

void MakePng() {
  // The second benchmark reuses the file the first one wrote.
  if (!gPngBytes.empty()) return;
  Art art(480, 272);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 480;
  image.height = 272;
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // The first call, given no buffer, only reports the needed size; the second encodes, and size
  // then holds the bytes actually written.
  png_image_write_to_memory(&image, nullptr, &size, 0, art.t.words.data(), 0, nullptr);
  gPngBytes.resize(size);
  png_image_write_to_memory(&image, &gPngBytes[0], &size, 0, art.t.words.data(), 0, nullptr);
  gPngBytes.resize(size);
  benchroot::WriteDeviceFile(kPngPath, gPngBytes);
}

void PngLoad_Ours(benchmark::State& state) {
  MakePng();
  for (auto _ : state) {
    // A fresh buffer each iteration, so its construction is timed along with the load.
    CBlitBuffer b;
    b.createFromPng(kPngPath);
    benchmark::DoNotOptimize(b.pixels);
  }
  state.SetLabel("RGBA 480x272");
}
BENCHMARK(PngLoad_Ours);

void PngLoad_SimplifiedApi(benchmark::State& state) {
  MakePng();
  // libpng reads the same file through its host path.
  const std::string file = pxos::HostPath(kPngPath);
  // The output is allocated once: 480 * 272 * 4 = 522240 bytes.
  std::vector<unsigned char> out(480 * 272 * 4);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The header is read first, then the requested output format is set before finish_read decodes
    // into out.
    png_image_begin_read_from_file(&image, file.c_str());
    image.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("RGBA 480x272");
}
BENCHMARK(PngLoad_SimplifiedApi);

}  // namespace

int main(int argc, char** argv) {
  // The device root must outlive every benchmark, since MakePng writes its file under it.
  benchroot::DeviceRoot root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
