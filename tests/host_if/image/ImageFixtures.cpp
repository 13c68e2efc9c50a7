// Test images and their reference pixels (libpng writer and simplified reader, TurboJPEG).
#include "image/ImageFixtures.h"

#include <png.h>
#include <turbojpeg.h>
// After the C library's stdio: libjpeg's header uses FILE.
#include <jpeglib.h>
#include <csetjmp>
#include <cstdio>

#include <cstdlib>
#include <cstring>

namespace {
// libpng's write callback: the io pointer is the `out` buffer handed to png_set_write_fn below, so
// each block libpng emits is appended in order and the whole file ends up in memory.
void Append(png_structp png, png_bytep data, png_size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// The output is an in-memory vector, so there is nothing to flush.
void Flush(png_structp) {}

// Samples per pixel for each colour type; grey and palette images both fall to the default of one.
int Channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 1;
  }
}
}  // namespace

Bytes MakePng(const PngShape& shape) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng longjmps here on any error during writing; the partly written bytes are dropped and an
  // empty vector is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Bytes();
  }
  png_set_write_fn(png, &out, Append, Flush);
  png_set_IHDR(png, info, shape.width, shape.height, shape.depth, shape.colorType,
               shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The number of distinct sample values, capped at 256, so depths 8 and 16 both give 256 and
  // depth 2 gives 4. It sizes the palette and bounds the sub-byte samples.
  const int levels = 1 << (shape.depth < 8 ? shape.depth : 8);
  if (shape.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[256];
    // One palette entry per possible index; the products wrap modulo 256 in the png_byte casts, so
    // index 2 is (85, 229, 182).
    for (int i = 0; i < levels; ++i)
      palette[i] = png_color{static_cast<png_byte>(i * 37 + 11), static_cast<png_byte>(255 - i * 13),
                             static_cast<png_byte>(i * 91)};
    png_set_PLTE(png, info, palette, levels);
    if (shape.transparency) {
      png_byte alpha[2] = {0, 128};
      // Index 0 becomes fully transparent and index 1 half transparent; a 1-bit palette has two
      // entries, so both alphas fit.
      png_set_tRNS(png, info, alpha, levels < 2 ? levels : 2, nullptr);
    }
  } else if (shape.transparency) {
    png_color_16 colour{};
    // The transparent colour is the top sample value, levels - 1: 255 for depths 8 and 16, and 3
    // for depth 2.
    colour.gray = static_cast<png_uint_16>(levels - 1);
    colour.red = colour.green = colour.blue = static_cast<png_uint_16>(levels - 1);
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  // 16-bit samples are sRGB-encoded like the 8-bit ones: the simplified reader then only
  // scales them, instead of taking them for linear light.
  if (shape.depth == 16) png_set_gAMA_fixed(png, info, 45455);  // 1 / 2.2
  if (shape.flat) {
    png_set_compression_level(png, 9);
    png_set_filter(png, 0, PNG_FILTER_NONE);  // what the adaptive filter picks for rows of zeros
  }
  png_write_info(png, info);
  const int channels = Channels(shape.colorType);
  const size_t bitsPerPixel = static_cast<size_t>(channels) * shape.depth;
  const size_t rowBytes = (shape.width * bitsPerPixel + 7) / 8;
  if (shape.flat) {  // one row of zeros for every row of every pass, however large the picture
    const Bytes zeros(rowBytes, 0);
    // Returns 7 for Adam7 and 1 otherwise. With interlace handling on, each pass takes every image
    // row in turn and libpng picks out the pixels that pass needs.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
      for (uint32_t y = 0; y < shape.height; ++y) png_write_row(png, zeros.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
  }
  // Rows are zero-filled up front because sub-byte samples are OR-ed into place.
  std::vector<Bytes> rows(shape.height, Bytes(rowBytes, 0));
  for (uint32_t y = 0; y < shape.height; ++y) {
    for (uint32_t x = 0; x < shape.width; ++x) {
      for (int c = 0; c < channels; ++c) {
        // Example: x = 1, y = 0, c = 0 gives (53 + 5) % 256 = 58.
        const uint32_t v = (x * 53 + y * 97 + static_cast<uint32_t>(c) * 71 + 5) % 256;
        if (shape.depth == 16) {
          const size_t at = (x * channels + c) * 2;
          rows[y][at] = static_cast<unsigned char>(v);  // byte x 257: high and low byte alike
          rows[y][at + 1] = static_cast<unsigned char>(v);
        } else if (shape.depth == 8) {
          rows[y][x * channels + c] = static_cast<unsigned char>(v);
        } else {
          // Sub-byte depths occur only with one channel (grey or palette), so `bit` ignores c. The
          // modulo keeps the sample within the depth and within the palette's size.
          const uint32_t sample = v % levels;
          const size_t bit = x * shape.depth;
          // Samples are packed from the high bits down. At depth 2, x = 0 shifts by 6 into the top
          // bits and x = 3 shifts by 0 into the lowest bits of byte 0.
          rows[y][bit / 8] |= static_cast<unsigned char>(sample << (8 - shape.depth - bit % 8));
        }
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (Bytes& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes ResizedPng(const Bytes& png, uint32_t width, uint32_t height) {
  Bytes out = png;
  // Reads the 8-byte signature, the IHDR length and type, the 13 data bytes and the 4-byte CRC.
  // Anything shorter than 33 bytes cannot hold them.
  if (out.size() < 33) return Bytes();
  for (int i = 0; i < 4; ++i) {
    out[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
    out[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
  }
  uint32_t crc = 0xFFFFFFFFu;  // over the chunk's type and data
  // Bytes 12 to 28 are the IHDR type plus its 13 data bytes, and width and height have just been
  // rewritten inside them, so the chunk's CRC is recomputed.
  for (size_t i = 12; i < 29; ++i) {
    crc ^= out[i];
    // Reflected CRC-32, one bit at a time: 0u - (crc & 1) is all ones when the low bit is set, so
    // the polynomial is XORed in without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc = ~crc;
  // The CRC is stored big-endian right after the chunk data.
  for (int i = 0; i < 4; ++i) out[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
  return out;
}

std::vector<uint32_t> ReferencePng(const Bytes& png, uint32_t* width, uint32_t* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint32_t> pixels;
  // On failure the width and height outputs are left untouched and the vector is empty.
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return pixels;
  image.format = PNG_FORMAT_RGBA;
  pixels.resize(static_cast<size_t>(image.width) * image.height);
  // Stride 0 means width × 4 bytes, a packed RGBA row.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return std::vector<uint32_t>();
  *width = image.width;
  *height = image.height;
  for (uint32_t& p : pixels) {  // RGBA bytes to an ARGB word
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&p);
    // Reading through a byte pointer gives R, G, B, A in memory order on any host. Those bytes are
    // then rebuilt into one ARGB value.
    p = (uint32_t{b[3]} << 24) | (uint32_t{b[0]} << 16) | (uint32_t{b[1]} << 8) | b[2];
  }
  return pixels;
}

Bytes MakeJpeg(int width, int height, bool grey, bool progressive, bool cmyk) {
  const int channels = cmyk ? 4 : 3;
  // Channel values start 80 apart, so the gradients differ per channel; the modulo wraps them into
  // a byte.
  Bytes picture(static_cast<size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        picture[(static_cast<size_t>(y) * width + x) * channels + c] =
            static_cast<unsigned char>((x * 7 + y * 3 + c * 80) % 256);
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int flags = progressive ? TJFLAG_PROGRESSIVE : 0;
  // Pitch 0 means width × pixel size. TJSAMP_GRAY makes a greyscale JPEG even from RGB input.
  // Quality is fixed at 90.
  const int ok = tjCompress2(handle, picture.data(), width, 0, height, cmyk ? TJPF_CMYK : TJPF_RGB, &jpeg, &size,
                             grey ? TJSAMP_GRAY : TJSAMP_420, 90, flags);
  Bytes out;
  // The result is copied out so that the TurboJPEG-allocated buffer can be freed on every path.
  if (ok == 0) out.assign(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  return out;
}

Bytes MakePhotograph(int width, int height, bool fullChroma, bool progressive) {
  Bytes picture(static_cast<size_t>(width) * height * 3);
  // A fixed seed makes the grain, and so the JPEG, identical on every call.
  uint32_t grain = 1;
  unsigned char* p = picture.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        // A linear congruential step; its top four bits (grain >> 28) add noise of 0 to 15 to each
        // sample.
        grain = grain * 1103515245u + 12345u;
        *p++ = static_cast<unsigned char>(x / 5 + y / 7 + c * 60 + ((x * (y / 8)) >> 8) + (grain >> 28));
      }
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int ok = tjCompress2(handle, picture.data(), width, 0, height, TJPF_RGB, &jpeg, &size,
                             fullChroma ? TJSAMP_444 : TJSAMP_420, 90, progressive ? TJFLAG_PROGRESSIVE : 0);
  Bytes out;
  if (ok == 0) out.assign(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  return out;
}

namespace {
struct JpegFailure {
  jpeg_error_mgr standard;  // first: libjpeg hands this back
  jmp_buf jump;
};
// Replaces libjpeg's default error_exit, which ends the process, with a jump back to MakeLibJpeg's
// setjmp. The cast works because `standard` is the struct's first member.
void JumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }

unsigned char RecipeSample(const JpegRecipe& recipe, int x, int y, int c) {
  const unsigned char detail = static_cast<unsigned char>((x * 7 + y * 3 + c * 80 + (x * y) % 29) % 256);
  const unsigned char flat = static_cast<unsigned char>(90 + 50 * c);
  switch (recipe.content) {
    case JpegContent::kFlat: return flat;
    // Each 40 rows step the value by 61, so row 85 lies in band 2 and gets 122 + 40c, wrapped to a
    // byte.
    case JpegContent::kBands: return static_cast<unsigned char>((y / 40) * 61 + c * 40);
    case JpegContent::kFlatWithDetail: {
      // The detailed square's top-left corner sits a third of the way across and down: in a
      // 300-wide picture it covers x from 100 to 147.
      const int left = recipe.width / 3, top = recipe.height / 3;
      return x >= left && x < left + 48 && y >= top && y < top + 48 ? detail : flat;
    }
    default: return detail;
  }
}
}  // namespace

Bytes MakeLibJpeg(const JpegRecipe& recipe) {
  jpeg_compress_struct info;
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.standard);
  failure.standard.error_exit = JumpBack;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The failure path frees whatever jpeg_mem_dest had allocated, with free, and returns empty
  // bytes.
  if (setjmp(failure.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return Bytes();
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(recipe.width);
  info.image_height = static_cast<JDIMENSION>(recipe.height);
  info.input_components = recipe.grey ? 1 : 3;
  info.in_color_space = recipe.grey ? JCS_GRAYSCALE : JCS_RGB;
  // jpeg_set_defaults resets the scan script, so every custom scan_info below must be set after it
  // and after jpeg_simple_progression.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  if (recipe.progressive) jpeg_simple_progression(&info);
  jpeg_scan_info scans[64];
  // The two scan scripts share `scans`. They cannot both apply, since one needs grey and the other
  // colour.
  if (recipe.scanPerCoefficient && recipe.grey) {
    // Scan 0 is DC only (Ss = Se = 0), and scan k carries AC coefficient k alone, with no
    // successive approximation.
    for (int k = 0; k < 64; ++k) scans[k] = jpeg_scan_info{1, {0}, k, k, 0, 0};
    info.scan_info = scans;
    info.num_scans = 64;
  }
  if (recipe.sparseFirst && !recipe.grey) {
    for (int c = 0; c < 3; ++c) {
      // Component 0 is sampled 1x1 and the other two 4x4, so the first covers a sixteenth as many
      // samples.
      info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = c == 0 ? 1 : 4;
      // Each component gets a scan of its own. Progressive gives DC first (0..0) and then AC
      // 1..63; sequential gives one full 0..63 scan per component.
      scans[c] = jpeg_scan_info{1, {c}, 0, recipe.progressive ? 0 : 63, 0, 0};
      scans[3 + c] = jpeg_scan_info{1, {c}, 1, 63, 0, 0};
    }
    info.scan_info = scans;
    info.num_scans = recipe.progressive ? 6 : 3;
  }
  info.arith_code = recipe.arithmetic ? TRUE : FALSE;
  // The restart interval is counted in MCU rows; 0 leaves restart markers out.
  info.restart_in_rows = recipe.restartRows;
  jpeg_start_compress(&info, TRUE);
  Bytes row(static_cast<size_t>(recipe.width) * info.input_components);
  // One scanline per call; jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < recipe.width; ++x)
      for (int c = 0; c < info.input_components; ++c)
        row[static_cast<size_t>(x) * info.input_components + c] = RecipeSample(recipe, x, y, c);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // The bytes are copied before destroying the compressor and freeing the malloc'd destination
  // buffer.
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

Bytes CutJpeg(const Bytes& jpeg, int width, int height, size_t keep) {
  Bytes out = jpeg;
  // Values of 0 or below leave the stored dimension as it was.
  auto put16 = [&out](size_t at, int value) {
    if (value <= 0) return;
    out[at] = static_cast<unsigned char>(value >> 8);
    out[at + 1] = static_cast<unsigned char>(value);
  };
  // Walks the marker segments after SOI. Each length counts its own two bytes, so the next marker
  // is at at + 2 + length; a byte other than 0xFF stops the walk.
  for (size_t at = 2; at + 4 <= out.size() && out[at] == 0xFF;) {
    const unsigned marker = out[at + 1];
    const size_t length = size_t{out[at + 2]} << 8 | out[at + 3];
    // SOF0, SOF1, SOF2, SOF9 and SOF10 frames: height sits after the length and the precision
    // byte, at +5, and width at +7.
    const bool frame = marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
    if (frame && at + 9 <= out.size()) {
      put16(at + 5, height);
      put16(at + 7, width);
    }
    if (marker == 0xDA) {
      // Keeps the scan header plus `keep` bytes of coded data. If `keep` runs past the file,
      // resize pads with zero bytes.
      out.resize(at + 2 + length + keep);
      out.push_back(0xFF);
      out.push_back(0xD9);
      return out;
    }
    at += 2 + length;
  }
  // No SOS was reached, so the result is empty.
  return Bytes();
}

Bytes RepeatLastScan(const Bytes& jpeg, int times) {
  size_t scan = 0, scanEnd = 0;
  // The walk stops at EOI, and `scan`/`scanEnd` end up marking the last SOS segment seen.
  for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
    const unsigned marker = jpeg[at + 1];
    if (marker == 0xD9) break;
    size_t next = at + 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    if (marker == 0xDA) {  // the coded data runs to the next marker but a restart or stuffed byte
      while (next + 1 < jpeg.size() &&
             !(jpeg[next] == 0xFF && jpeg[next + 1] != 0 && (jpeg[next + 1] < 0xD0 || jpeg[next + 1] > 0xD7)))
        ++next;
      scan = at;
      scanEnd = next;
    }
    at = next;
  }
  // No scan was found.
  if (scanEnd == 0) return Bytes();
  Bytes out(jpeg.begin(), jpeg.begin() + static_cast<long>(scanEnd));
  // The original scan stays in place, so times = 2 leaves it three times in a row, followed by
  // whatever came after it (EOI).
  for (int i = 0; i < times; ++i)
    out.insert(out.end(), jpeg.begin() + static_cast<long>(scan), jpeg.begin() + static_cast<long>(scanEnd));
  out.insert(out.end(), jpeg.begin() + static_cast<long>(scanEnd), jpeg.end());
  return out;
}

namespace {
// The size in the frame header, read by hand: TurboJPEG's header reader refuses samplings it
// has no name for, which its decoder decodes.
bool FrameSize(const Bytes& jpeg, int* width, int* height) {
  for (size_t at = 2; at + 9 <= jpeg.size() && jpeg[at] == 0xFF;) {
    const unsigned marker = jpeg[at + 1];
    // The same frame markers as CutJpeg. It returns at the first of them, without reading past at
    // + 8, which the loop bound guarantees.
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA) {
      *height = jpeg[at + 5] << 8 | jpeg[at + 6];
      *width = jpeg[at + 7] << 8 | jpeg[at + 8];
      return true;
    }
    at += 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
  }
  return false;
}
}  // namespace

std::vector<uint32_t> ReferenceJpeg(const Bytes& jpeg, int* width, int* height) {
  tjhandle handle = tjInitDecompress();
  std::vector<uint32_t> pixels;
  // B, G, R, A bytes are the ARGB word on this little-endian host.
  if (FrameSize(jpeg, width, height)) {
    // The size comes from the frame header, so the decode is at full scale. On failure the vector
    // is cleared, but the width and height stay set.
    pixels.resize(static_cast<size_t>(*width) * *height);
    unsigned char* bgra = reinterpret_cast<unsigned char*>(pixels.data());
    // Pitch 0 means width × 4. TJPF_BGRA fills the alpha byte with 255.
    if (tjDecompress2(handle, jpeg.data(), jpeg.size(), bgra, *width, 0, *height, TJPF_BGRA, 0) != 0) pixels.clear();
  }
  tjDestroy(handle);
  return pixels;
}

uint32_t PackForFormat(uint32_t argb, int format) {
  const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  // Formats 3, 2 and 0 drop alpha and keep the top bits of each channel, while 4 keeps the word as
  // it is. Any other format gives 0.
  switch (format) {
    case 4: return argb;
    // RGB 5-6-5. Example: r = 0x80, g = 0x40, b = 0xC0 gives 0x8000 | 0x0200 | 0x0018 = 0x8218.
    case 3: return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    case 2: return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    case 0: return (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
    default: return 0;
  }
}
