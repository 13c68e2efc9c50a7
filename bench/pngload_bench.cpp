// PNG loading of libSparvo2D (CTexturePNG into its RAM image) side by side with libspng and
// libpng's simplified API on the same files, each decoding to the file's own layout where it
// can (libpng's simplified API unpacks palette indices to bytes).
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <Sparvo2D/CTexturePNG.h>

namespace {

// The colour type and bit depth go to png_set_IHDR when writing, and the type alone picks the
// libpng decode format.
struct File {
  const char* name;
  int type;
  int depth;
};
// Order matters: main writes indices 0..3, Files registers the same indices, and WriteOversized
// copies the header of index 1.
const File kFiles[] = {{"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8},
                       {"rgb", PNG_COLOR_TYPE_RGB, 8},
                       {"pal8", PNG_COLOR_TYPE_PALETTE, 8},
                       {"pal4", PNG_COLOR_TYPE_PALETTE, 4}};
constexpr int kSide = 512;

// A function-local static, so main can set it once mkdtemp has made the folder, before any PathOf
// call.
std::string& Folder() {
  static std::string folder;
  return folder;
}

std::string PathOf(int file) { return Folder() + "/" + kFiles[file].name + ".png"; }

// A picture with smooth areas and detail, like title art: gradients, rings and noise.
uint8_t Value(int x, int y, int channel) {
  // Squared distance from (256, 200) divided by 700; for example (326, 200) gives 4900 / 700 = 7.
  const int ring = ((x - 256) * (x - 256) + (y - 200) * (y - 200)) / 700;
  const int noise = ((x * 7919 + y * 104729 + channel * 31) >> 3) & 7;
  // For (0, 0, 0): ring = 105536 / 700 = 150, noise = 0, so 150 * 9 = 1350, and 1350 & 0xFF = 70.
  return static_cast<uint8_t>((x * (channel + 1) / 3 + y / 2 + ring * 9 + noise) & 0xFF);
}

void Write(int file) {
  const File& f = kFiles[file];
  FILE* out = std::fopen(PathOf(file).c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, out);
  png_set_IHDR(png, info, kSide, kSide, f.depth, f.type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // 256 entries for depth 8, 16 for depth 4; only palette images get a palette.
  const int colours = 1 << f.depth;
  std::vector<png_color> palette(f.type == PNG_COLOR_TYPE_PALETTE ? colours : 0);
  for (int i = 0; i < static_cast<int>(palette.size()); ++i)
    palette[i] = png_color{uint8_t(i * 37), uint8_t(i * 91), uint8_t(i * 53)};
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), colours);
  png_write_info(png, info);
  const int channels = f.type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : f.type == PNG_COLOR_TYPE_RGB ? 3 : 1;
  std::vector<uint8_t> row(kSide * channels);
  for (int y = 0; y < kSide; ++y) {
    // Cleared for every row because the 4-bit path ORs nibbles into existing bytes.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < kSide; ++x)
      for (int c = 0; c < channels; ++c) {
        const uint8_t v = Value(x, y, c);
        if (channels > 1) {
          row[x * channels + c] = v;
        } else if (f.depth == 8) {
          row[x] = v;
        } else {
          // Two pixels per byte, even x in the high nibble; v & 15 keeps the index below the 16
          // palette entries, so x = 0 with v = 0x4A stores 0xA0.
          row[x / 2] |= (v & 15) << (x % 2 ? 0 : 4);
        }
      }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

void Sparvo(benchmark::State& state) {
  const std::string path = PathOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new texture per iteration, so each pass loads the file again; mInRAM shows whether the RAM
    // image was made.
    CTexturePNG texture(path, false, true, false);
    benchmark::DoNotOptimize(texture.mpRAMData);
    if (!texture.mInRAM) state.SkipWithError("not loaded");
  }
}

// 57 bytes: a header, then an iTXt chunk that declares a gigabyte. The load refuses it;
// this measures what the refusal costs.
std::string OversizedPath() { return Folder() + "/oversized.png"; }

void WriteOversized() {
  // Needs the files from Write to exist first, which main ensures; without a full 33-byte read the
  // program aborts.
  std::FILE* out = std::fopen(PathOf(1).c_str(), "rb");
  unsigned char head[33];  // the signature and the header
  const bool read = out != nullptr && std::fread(head, 1, sizeof head, out) == sizeof head;
  if (out != nullptr) std::fclose(out);
  out = std::fopen(OversizedPath().c_str(), "wb");
  if (!read || out == nullptr) std::abort();
  // The 16 bytes after the length and type are zero, far fewer than the declared length.
  const unsigned char chunk[24] = {0x3F, 0xFF, 0xFF, 0xFF, 'i', 'T', 'X', 't'};
  std::fwrite(head, 1, sizeof head, out);
  std::fwrite(chunk, 1, sizeof chunk, out);
  std::fclose(out);
}

void SparvoRefusal(benchmark::State& state) {
  const std::string path = OversizedPath();
  for (auto _ : state) {
    CTexturePNG texture(path, false, true, false);
    // A load that succeeds is reported as an error, so the time shown is only that of the refusal.
    if (texture.mInRAM) state.SkipWithError("not refused");
  }
}
BENCHMARK(SparvoRefusal);

void Spng(benchmark::State& state) {
  const std::string path = PathOf(static_cast<int>(state.range(0)));
  std::vector<uint8_t> out;
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_file(ctx, file);
    size_t size = 0;
    // SPNG_FMT_PNG keeps the file's own layout; out is reused across iterations, so resize
    // allocates only when the size grows.
    spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size);
    out.resize(size);
    if (spng_decode_image(ctx, out.data(), size, SPNG_FMT_PNG, 0) != 0) state.SkipWithError("spng failed");
    benchmark::DoNotOptimize(out.data());
    spng_ctx_free(ctx);
    std::fclose(file);
  }
}

void LibpngSimplified(benchmark::State& state) {
  const int file = static_cast<int>(state.range(0));
  const std::string path = PathOf(file);
  std::vector<uint8_t> out;
  // 256 entries of 4 bytes, room for any palette; it is passed only when the format has the
  // colormap flag.
  std::vector<uint8_t> colormap(256 * 4);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_file(&image, path.c_str());
    switch (kFiles[file].type) {
      case PNG_COLOR_TYPE_RGB_ALPHA: image.format = PNG_FORMAT_RGBA; break;
      case PNG_COLOR_TYPE_RGB: image.format = PNG_FORMAT_RGB; break;
      default: image.format = PNG_FORMAT_RGB_COLORMAP; break;
    }
    // For RGBA this is 512 * 512 * 4 = 1048576 bytes.
    out.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng use the packed stride for the format.
    const void* map = (image.format & PNG_FORMAT_FLAG_COLORMAP) ? colormap.data() : nullptr;
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, const_cast<void*>(map)))
      state.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(out.data());
  }
}

// Registers arguments 0..3 under the name "file", matching the list main prints.
void Files(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < 4; ++i) b->Arg(i);
  b->ArgName("file");
}

BENCHMARK(Sparvo)->Apply(Files);
BENCHMARK(Spng)->Apply(Files);
BENCHMARK(LibpngSimplified)->Apply(Files);

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
  char folder[] = "/tmp/pngbench.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  Folder() = folder;
  for (int i = 0; i < 4; ++i) Write(i);
  WriteOversized();
  std::printf("files 0..3: %s %s %s %s, %d x %d\n", kFiles[0].name, kFiles[1].name, kFiles[2].name, kFiles[3].name,
              kSide, kSide);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs after every benchmark; rmdir succeeds only once all five files are gone.
  for (int i = 0; i < 4; ++i) unlink(PathOf(i).c_str());
  unlink(OversizedPath().c_str());
  rmdir(folder);
  return 0;
}
