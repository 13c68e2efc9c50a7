// PNG loading: every colour type and bit depth against ImageMagick's decoding and, for the
// 8-bit files, libpng's simplified API; the failures leave the buffer as it was.
#include <gtest/gtest.h>

#include <dirent.h>
#include <png.h>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <SparvoBase/BlitBuffer.h>
#include "CountingMalloc.h"
#include "CountingNew.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;

namespace {
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(PX_PNG_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Puts a fixture into the device and returns its logical path.
std::string Install(const std::string& name, const std::string& bytes) {
  const std::string logical = "/PX/Bulk/Art/" + name;
  pxtest::WriteFile(logical, bytes);
  return logical;
}

std::string Pixels(const CBlitBuffer& b) {
  return std::string(reinterpret_cast<const char*>(b.pixels), static_cast<size_t>(b.pitch) * b.height);
}

// 16-bit little-endian samples, each rounded to the nearest of 256 levels (v / 257).
std::string Rounded(const std::string& samples) {
  std::string out;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    const unsigned v = static_cast<unsigned char>(samples[i]) | static_cast<unsigned char>(samples[i + 1]) << 8;
    out.push_back(static_cast<char>((v * 2 + 257) / 514));
  }
  return out;
}

std::string SimplifiedBgra(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return "";
  image.format = PNG_FORMAT_BGRA;
  std::string out(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, &out[0], 0, nullptr)) return "";
  return out;
}
void AppendTo(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void NoFlush(png_structp) {}

// An RGBA picture, or one of a 3-colour palette with transparency, written by libpng; `more`
// adds chunks to the header; `noise` fills the RGBA picture with bytes deflate cannot shrink.
std::string WritePng(bool palette, const std::function<void(png_structp, png_infop)>& more = nullptr, int width = 13,
                     int height = 7, bool noise = false) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "";
  }
  png_set_write_fn(png, &out, AppendTo, NoFlush);
  png_set_IHDR(png, info, width, height, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) {
    png_color colours[3] = {{200, 10, 30}, {0, 120, 240}, {77, 77, 77}};
    png_byte alphas[2] = {0, 100};
    png_set_PLTE(png, info, colours, 3);
    png_set_tRNS(png, info, alphas, 2, nullptr);
  }
  if (more) more(png, info);
  png_write_info(png, info);
  const int channels = palette ? 1 : 4;
  std::vector<png_byte> rows(static_cast<size_t>(width) * height * channels);
  uint32_t state = 0x9E3779B9u;
  for (size_t i = 0; i < rows.size(); ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    rows[i] = static_cast<png_byte>(noise ? state : palette ? i % 3 : (i * 37 + 11) % 256);
  }
  if (noise) png_set_compression_level(png, 1);
  for (int y = 0; y < height; ++y) png_write_row(png, &rows[static_cast<size_t>(y) * width * channels]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The chunks of a PNG, each whole (length, type, data, checksum), after the signature.
std::vector<std::string> Chunks(const std::string& png) {
  std::vector<std::string> chunks;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = png_get_uint_32(reinterpret_cast<png_const_bytep>(png.data() + at));
    chunks.push_back(png.substr(at, length + 12));
    at += length + 12;
  }
  return chunks;
}

int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}
}  // namespace

TEST(BlitPng, EveryColourTypeDecodesToBgra) {
  struct Case {
    const char* name;
    bool sixteen;  // 16-bit channels: rounded to 8 bits; libpng's simplified API would take them as linear
  } cases[] = {{"grey1", false},      {"grey8", false},      {"grey16", true},
               {"greyalpha8", false}, {"rgb8", false},       {"rgb16", true},
               {"rgba8", false},      {"rgba16", true},      {"rgba8interlaced", false},
               {"palette", false},    {"palettetrns", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string png = Fixture(std::string(c.name) + ".png");
    const std::string magick =
        c.sixteen ? Rounded(Fixture(std::string(c.name) + ".bgra16")) : Fixture(std::string(c.name) + ".bgra");
    ASSERT_FALSE(png.empty());
    CBlitBuffer b;
    b.createFromPng(Install(std::string(c.name) + ".png", png));
    ASSERT_EQ(kPixelFormatARGB8888, b.format);
    EXPECT_EQ(13, b.width);
    EXPECT_EQ(7, b.height);
    EXPECT_EQ(52, b.pitch);
    // ImageMagick writes a fully transparent pixel as transparent black; compare those by alpha.
    std::string ours = Pixels(b), theirs = magick;
    ASSERT_EQ(theirs.size(), ours.size());
    for (size_t i = 0; i < ours.size(); i += 4) {
      if (theirs[i + 3] == 0 && ours[i + 3] == 0) {
        std::memset(&ours[i], 0, 3);
        std::memset(&theirs[i], 0, 3);
      }
    }
    EXPECT_EQ(theirs, ours);
    if (!c.sixteen) { EXPECT_EQ(SimplifiedBgra(png), Pixels(b)); }
  }
}

TEST(BlitPng, RgbGetsOpaqueAlphaWithBlueFirst) {
  CBlitBuffer b;
  b.createFromPng(Install("rgb8.png", Fixture("rgb8.png")));
  ASSERT_EQ(kPixelFormatARGB8888, b.format);
  const std::string rgba = Fixture("rgba8.bgra");  // the same colours, with alpha
  for (int i = 0; i < b.width * b.height; ++i) {
    EXPECT_EQ(255, b.pixels[4 * i + 3]);
    EXPECT_EQ(static_cast<unsigned char>(rgba[4 * i]), b.pixels[4 * i]) << i;
  }
}

TEST(BlitPng, FailuresLeaveTheBufferAsItWas) {
  const std::string good = Fixture("rgba8.png");
  // Cut in the middle of the image data, and a corrupted data byte (bad checksum).
  std::string corrupt = good;
  corrupt[corrupt.size() / 2] ^= 0x5A;
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"missing.png", "", "CBlitBuffer::createFromPng unable to open png /PX/Bulk/Art/missing.png"},
      {"text.png", "this is not a picture at all", "CBlitBuffer::createFromPng unable to read IHDR"},
      {"cut.png", good.substr(0, good.size() / 2), "CBlitBuffer::createFromPng damaged png /PX/Bulk/Art/cut.png"},
      {"corrupt.png", corrupt, "CBlitBuffer::createFromPng damaged png /PX/Bulk/Art/corrupt.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBlitBuffer b;
    b.createNew(3, 2);
    std::memset(b.pixels, 0x42, 24);
    unsigned char* before = b.pixels;
    const std::string path = c.bytes.empty() ? "/PX/Bulk/Art/" + std::string(c.name) : Install(c.name, c.bytes);
    Host::ClearCapturedDebug();
    b.createFromPng(path);
    EXPECT_EQ(3, b.width);
    EXPECT_EQ(2, b.height);
    EXPECT_EQ(12, b.pitch);
    EXPECT_EQ(before, b.pixels);
    EXPECT_EQ(std::string(24, 0x42), Pixels(b));
    auto lines = Host::CapturedDebug();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(c.message, lines.back().text);
    EXPECT_EQ(0x180, lines.back().module);
    EXPECT_EQ(kDbgLvlImportant, lines.back().level);
  }
  CBlitBuffer fresh;
  fresh.createFromPng("/PX/Bulk/Art/missing.png");
  EXPECT_EQ(0, fresh.format);
}

// Chunk lengths past the end of the file, before or after the image data, and a header that
// claims more rows than its image data can fill at deflate's best ratio: each is refused
// before libpng or the loader allocates what it declares.
TEST(BlitPng, DeclaredSizesTheFileCannotHoldAreRefusedForLittleMemory) {
  const std::string good = WritePng(false);
  const std::vector<std::string> chunks = Chunks(good);
  ASSERT_EQ("IHDR", chunks.front().substr(4, 4));
  std::vector<std::pair<std::string, std::string>> cases;
  for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT"}) {
    // 46 bytes: the signature, the header and a chunk that declares 2 GiB.
    const std::string declared = std::string("\x7F\xFF\xFF\xFF") + type + "Title";
    cases.emplace_back(std::string(type) + " of 2 GiB", good.substr(0, 33) + declared);
  }
  cases.emplace_back("tEXt of 2 GiB after the image data",
                     good.substr(0, good.size() - 12) + std::string("\x7F\xFF\xFF\xFFtEXtTitle\0words"));
  // The image data of 13 x 7 palette indices under the header of 2048 x 2048 (16 MiB of pixels).
  const std::vector<std::string> large = Chunks(WritePng(true, nullptr, 2048, 2048));
  std::string claim = good.substr(0, 8);
  for (const std::string& chunk : large)
    if (chunk.substr(4, 4) != "IDAT" && chunk.substr(4, 4) != "IEND") claim += chunk;
  for (const std::string& chunk : Chunks(WritePng(true)))
    if (chunk.substr(4, 4) == "IDAT" || chunk.substr(4, 4) == "IEND") claim += chunk;
  cases.emplace_back("13 x 7 palette data claiming 2048 x 2048", claim);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    CBlitBuffer b;
    b.createNew(3, 2);
    const std::string path = Install("hostile.png", c.second);
    Host::ClearCapturedDebug();
    const size_t before = alloctest::ThreadMallocBytes();
    b.createFromPng(path);
    EXPECT_LT(alloctest::ThreadMallocBytes() - before, size_t{256} << 10);
    EXPECT_EQ(3, b.width);
    EXPECT_EQ(2, b.height);
    auto lines = Host::CapturedDebug();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("CBlitBuffer::createFromPng unable to read IHDR", lines.back().text);
  }
}

// 250 compressed texts of nearly 8 MB each in a 2 MB file: no text is used, so none is inflated
// or kept, and the picture loads as it would without them.
TEST(BlitPng, CompressedTextsAreSkippedUninflated) {
  const std::string plain = WritePng(false);
  const std::string withText = WritePng(false, [](png_structp png, png_infop info) {
    static const std::string words(7900000, 'w');
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_zTXt;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>(words.c_str());
    text.text_length = words.size();
    png_set_text(png, info, &text, 1);
  });
  const std::vector<std::string> chunks = Chunks(withText);
  std::string bomb = withText.substr(0, 8);
  for (const std::string& chunk : chunks) {
    if (chunk.substr(4, 4) == "zTXt") {
      for (int i = 0; i < 250; ++i) bomb += chunk;
    } else {
      bomb += chunk;
    }
  }
  ASSERT_GT(bomb.size(), plain.size() + 250 * 1000);
  CBlitBuffer expected, loaded;
  expected.createFromPng(Install("plain.png", plain));
  const std::string path = Install("texts.png", bomb);
  const size_t before = alloctest::ThreadMallocBytes();
  loaded.createFromPng(path);
  EXPECT_LT(alloctest::ThreadMallocBytes() - before, size_t{1} << 20);
  ASSERT_EQ(kPixelFormatARGB8888, loaded.format);
  EXPECT_EQ(13, loaded.width);
  EXPECT_EQ(7, loaded.height);
  EXPECT_EQ(Pixels(expected), Pixels(loaded));
}

// The chunks the loader skips change no pixel: a file with all of them loads as it does
// without them, palette transparency included.
TEST(BlitPng, SkippedChunksLeaveThePixelsAsTheyWere) {
  const auto everything = [](png_structp png, png_infop info) {
    png_text texts[3] = {};
    const char* kinds[3] = {"tEXt", "zTXt", "iTXt"};
    const int compressions[3] = {PNG_TEXT_COMPRESSION_NONE, PNG_TEXT_COMPRESSION_zTXt, PNG_ITXT_COMPRESSION_zTXt};
    for (int i = 0; i < 3; ++i) {
      texts[i].compression = compressions[i];
      texts[i].key = const_cast<char*>("Comment");
      texts[i].text = const_cast<char*>(kinds[i]);
    }
    png_set_text(png, info, texts, 3);
    png_set_gAMA_fixed(png, info, 100000);
    png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
    png_color_16 background{0, 10, 20, 30, 0};
    png_set_bKGD(png, info, &background);
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
    png_color_8 bits{5, 6, 5, 0, 4};
    png_set_sBIT(png, info, &bits);
    png_unknown_chunk unknown{};
    std::memcpy(unknown.name, "prVt", 5);
    png_byte data[3] = {1, 2, 3};
    unknown.data = data;
    unknown.size = 3;
    unknown.location = PNG_HAVE_PLTE;
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    png_set_unknown_chunks(png, info, &unknown, 1);
  };
  for (bool palette : {false, true}) {
    SCOPED_TRACE(palette ? "palette" : "rgba");
    const std::string plain = WritePng(palette), full = WritePng(palette, everything);
    ASSERT_GT(full.size(), plain.size() + 100);
    CBlitBuffer a, b;
    a.createFromPng(Install("plain.png", plain));
    b.createFromPng(Install("full.png", full));
    ASSERT_EQ(kPixelFormatARGB8888, b.format);
    EXPECT_EQ(SimplifiedBgra(plain), Pixels(a));
    EXPECT_EQ(Pixels(a), Pixels(b));
  }
}

// The largest square picture the loader takes, 4096 x 4096 (64 MiB of pixels), in a file of
// noise as large as such a picture gets.
TEST(BlitPng, TheLargestPictureLoads) {
  const std::string png = WritePng(false, nullptr, 4096, 4096, true);
  ASSERT_GT(png.size(), size_t{64} << 20);
  CBlitBuffer b;
  b.createFromPng(Install("noise.png", png));
  ASSERT_EQ(kPixelFormatARGB8888, b.format);
  EXPECT_EQ(4096, b.width);
  EXPECT_EQ(4096, b.height);
  EXPECT_EQ(16384, b.pitch);
  CBlitBuffer small;
  small.createFromPng(Install("noise_small.png", WritePng(false, nullptr, 4, 1, true)));
  ASSERT_EQ(kPixelFormatARGB8888, small.format);
  EXPECT_EQ(0, std::memcmp(small.pixels, b.pixels, 16));  // the same noise starts both
}

// Every allocation the load makes, failed one at a time, libpng's own included (its structures,
// buffers and inflate state come from the same heap): the load is refused and reported as any
// failed load is, nothing throws, nothing is left allocated or open; once none fails, the
// picture loads.
TEST(BlitPng, ALackOfMemoryIsAReportedFailure) {
  const Glib::ustring path(Install("rgba8.png", Fixture("rgba8.png")));
  CBlitBuffer expected;
  expected.createFromPng(path);
  ASSERT_EQ(kPixelFormatARGB8888, expected.format);
  int refusals = 0;
  bool libpngRefused = false;  // only libpng allocates its info structure
  for (long n = 0; n < 64; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    CBlitBuffer b;
    b.createNew(3, 2);
    std::memset(b.pixels, 0x42, 24);
    Host::ClearCapturedDebug();
    const long blocks = alloctest::LiveBlocks();
    const int descriptors = OpenDescriptors();
    alloctest::FailAt(n);
    bool threw = false;
    try {
      b.createFromPng(path);
    } catch (...) { threw = true; }
    const bool refused = alloctest::Lift() > 0;
    EXPECT_FALSE(threw);
    EXPECT_EQ(descriptors, OpenDescriptors());
    if (!refused) {
      ASSERT_EQ(kPixelFormatARGB8888, b.format);
      EXPECT_EQ(Pixels(expected), Pixels(b));
      break;
    }
    ++refusals;
    EXPECT_EQ(3, b.width);
    EXPECT_EQ(std::string(24, 0x42), Pixels(b));
    {
      const auto lines = Host::CapturedDebug();
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(0x180, lines.back().module);
      EXPECT_EQ(kDbgLvlImportant, lines.back().level);
      libpngRefused = libpngRefused || lines.back().text.find("unable to create info structure") != std::string::npos;
    }
    Host::ClearCapturedDebug();  // the report's own line
    EXPECT_EQ(blocks, alloctest::LiveBlocks());
  }
  EXPECT_GE(refusals, 4);  // the path, the reader's own state, the pixels and their count
  EXPECT_TRUE(libpngRefused);
}
