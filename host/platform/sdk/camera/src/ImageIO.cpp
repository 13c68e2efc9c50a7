// CImageIO stand-in: PNG through libpng, JPEG through libjpeg, uncompressed TGA by hand.
#include "ImageIO.h"

#include <jpeglib.h>
#include <png.h>
#include <stdio.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pxos/FileSystem.h"

using Plovix::Tessel::CPath;
using Plovix::Tessel::tVideoSurf;

namespace {
// The file kinds the loader and saver pick from; kUnknown makes Load and Save fail before any file
// is opened.
enum Kind { kPng, kJpeg, kTga, kUnknown };

// Picks the kind from the text after the last dot, ignoring case, so "shot.JPEG" is kJpeg and a
// name without a dot is kUnknown.
Kind KindOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return kUnknown;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (ext == "png") return kPng;
  if (ext == "jpg" || ext == "jpeg") return kJpeg;
  if (ext == "tga") return kTga;
  return kUnknown;
}

// Lets File close its stream on every return path of Load and Save.
struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Surfaces are packed 8-bit RGB, 3 bytes a pixel, so a 320-wide surface needs a pitch of at least
// 960; rows may be padded beyond that.
bool SurfaceUsable(const tVideoSurf& s) {
  return s.buffer != nullptr && s.width > 0 && s.height > 0 && s.pitch >= s.width * 3;
}

// Reads the whole picture as packed RGB rows into `rgb`; width and height out.
bool ReadPng(FILE* f, std::vector<unsigned char>& rgb, int& w, int& h) {
  // The version field must be set and the rest zeroed before libpng's simplified reader accepts
  // the struct.
  png_image image;
  memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, f)) return false;
  // Asking for RGB after the header is read makes libpng convert grey, palette and alpha images to
  // 3 bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  // PNG_IMAGE_SIZE uses the format set above, so this is width * height * 3 bytes with rows
  // packed.
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
void JpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Any libjpeg error calls JpegFail, which jumps back to the setjmp below so the decoder is
// destroyed and false returned instead of the process exiting.
bool ReadJpeg(FILE* f, std::vector<unsigned char>& rgb, int& w, int& h) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  jpeg_read_header(&info, TRUE);
  // Set between reading the header and starting decompression so the output is 3-byte RGB whatever
  // the file's colour space.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  w = static_cast<int>(info.output_width);
  h = static_cast<int>(info.output_height);
  rgb.resize(static_cast<size_t>(w) * h * 3);
  while (info.output_scanline < info.output_height) {
    // Each scanline is decoded straight into its place in the packed buffer, one row a call.
    JSAMPROW row = &rgb[static_cast<size_t>(info.output_scanline) * w * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// Uncompressed true-colour TGA (type 2), 24 or 32 bits, either row order.
bool ReadTga(FILE* f, std::vector<unsigned char>& rgb, int& w, int& h) {
  unsigned char hd[18];
  if (fread(hd, 1, 18, f) != 18) return false;
  // Byte 16 is bits per pixel: 24 gives 3, 32 gives 4; in the 4-byte case the last byte of each
  // pixel is never read.
  const int bpp = hd[16] / 8;
  // Byte 2 must be image type 2 and byte 1 (colour map type) must be 0.
  if (hd[2] != 2 || hd[1] != 0 || (bpp != 3 && bpp != 4)) return false;
  w = hd[12] | hd[13] << 8;
  h = hd[14] | hd[15] << 8;
  // Byte 0 is the length of the image ID field that follows the header; seeking past it lands on
  // the first pixel row.
  if (w == 0 || h == 0 || fseek(f, hd[0], SEEK_CUR) != 0) return false;
  const bool topFirst = (hd[17] & 0x20) != 0;
  std::vector<unsigned char> row(static_cast<size_t>(w) * bpp);
  rgb.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    if (fread(row.data(), 1, row.size(), f) != row.size()) return false;
    // Without bit 0x20 the file stores the bottom row first, so with h = 4 the first row read goes
    // to row 3.
    unsigned char* out = &rgb[static_cast<size_t>(topFirst ? y : h - 1 - y) * w * 3];
    for (int x = 0; x < w; ++x) {
      // Pixels are stored blue, green, red; the loop swaps them into RGB order.
      out[x * 3] = row[x * bpp + 2];
      out[x * 3 + 1] = row[x * bpp + 1];
      out[x * 3 + 2] = row[x * bpp];
    }
  }
  return true;
}

bool WritePng(FILE* f, const tVideoSurf& s) {
  png_image image;
  memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(s.width);
  image.height = static_cast<png_uint_32>(s.height);
  image.format = PNG_FORMAT_RGB;
  // Rows are handed over pitch apart, so padded surfaces write correctly.
  return png_image_write_to_stdio(&image, f, 0, s.buffer, s.pitch, nullptr) != 0;
}

bool WriteJpeg(FILE* f, const tVideoSurf& s) {
  jpeg_compress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f);
  info.image_width = static_cast<JDIMENSION>(s.width);
  info.image_height = static_cast<JDIMENSION>(s.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality 95, baseline-only output; rows are read pitch apart from the surface.
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = s.buffer + static_cast<size_t>(info.next_scanline) * s.pitch;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

bool WriteTga(FILE* f, const tVideoSurf& s) {
  // The header holds each dimension in 16 bits.
  if (s.width > 0xffff || s.height > 0xffff) return false;
  unsigned char hd[18] = {};
  hd[2] = 2;
  // Little-endian split: a width of 320 becomes byte 12 = 0x40 and byte 13 = 0x01.
  hd[12] = static_cast<unsigned char>(s.width);
  hd[13] = static_cast<unsigned char>(s.width >> 8);
  hd[14] = static_cast<unsigned char>(s.height);
  hd[15] = static_cast<unsigned char>(s.height >> 8);
  hd[16] = 24;
  hd[17] = 0x20;  // top row first
  if (fwrite(hd, 1, 18, f) != 18) return false;
  std::vector<unsigned char> row(static_cast<size_t>(s.width) * 3);
  for (int y = 0; y < s.height; ++y) {
    const unsigned char* in = s.buffer + static_cast<size_t>(y) * s.pitch;
    for (int x = 0; x < s.width; ++x) {
      // RGB is swapped to the blue-green-red order that the reader above expects.
      row[x * 3] = in[x * 3 + 2];
      row[x * 3 + 1] = in[x * 3 + 1];
      row[x * 3 + 2] = in[x * 3];
    }
    if (fwrite(row.data(), 1, row.size(), f) != row.size()) return false;
  }
  return true;
}
}  // namespace

bool CImageIO::Load(const CPath& path, tVideoSurf& surf) {
  if (!SurfaceUsable(surf)) return false;
  const Kind kind = KindOf(path.raw());
  if (kind == kUnknown) return false;
  File f(pxos::Fopen(path.c_str(), "rb"));
  if (!f) return false;
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  // Anything that is neither PNG nor JPEG reaches ReadTga, which is only TGA because kUnknown was
  // rejected above.
  const bool read = kind == kPng    ? ReadPng(f.get(), rgb, w, h)
                    : kind == kJpeg ? ReadJpeg(f.get(), rgb, w, h)
                                    : ReadTga(f.get(), rgb, w, h);
  // Another size would overrun or half-fill the caller's fixed buffer.
  if (!read || w != surf.width || h != surf.height) return false;
  // Row by row because the decoded buffer is packed while the surface's rows are pitch apart.
  for (int y = 0; y < h; ++y)
    memcpy(surf.buffer + static_cast<size_t>(y) * surf.pitch, &rgb[static_cast<size_t>(y) * w * 3],
           static_cast<size_t>(w) * 3);
  return true;
}

bool CImageIO::Save(const CPath& path, const tVideoSurf& surf) {
  if (!SurfaceUsable(surf)) return false;
  const Kind kind = KindOf(path.raw());
  if (kind == kUnknown) return false;
  File f(pxos::Fopen(path.c_str(), "wb"));
  if (!f) return false;
  const bool ok = kind == kPng    ? WritePng(f.get(), surf)
                  : kind == kJpeg ? WriteJpeg(f.get(), surf)
                                  : WriteTga(f.get(), surf);
  // The flush runs even when the writer failed, and buffered bytes that cannot be written still
  // make Save return false.
  return fflush(f.get()) == 0 && ok;
}
