// Loading a PNG file into an ARGB8888 blit buffer through libpng. Every colour type and bit
// depth arrives as 8-bit B, G, R, A; a damaged file is a load failure that leaves the buffer as
// it was.
#include <png.h>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include <SparvoBase/BlitBuffer.h>
#include <SparvoJSON/PngGuard.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

namespace {
// The PNG loader's debug object.
CDebugMPI& PngDebug() {
  static CDebugMPI* debug = new CDebugMPI(0x180);
  return *debug;
}

// Larger pictures are refused rather than risking a size overflow: 64 MiB of pixels and their
// row table.
const uint64_t kMaxBytes = 64u << 20;

enum Stage { kHeader, kImage };

// A file whose header or chunks the file cannot hold is refused as a header that does not read.
bool Unreadable() {
  PngDebug().DebugOut(kDbgLvlImportant, "CBlitBuffer::createFromPng unable to read IHDR");
  return false;
}

struct Decoded {
  int width = 0;
  int height = 0;
  boost::shared_array<unsigned char> pixels;
};

// Reads the header, then the whole image into new memory. libpng reports an error by a long
// jump back here; no C++ object is made between the jump point and a jump, so none is skipped.
bool Decode(FILE* file, const Glib::ustring& path, Decoded& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    PngDebug().DebugOut(kDbgLvlImportant, "CBlitBuffer::createFromPng unable to create png read structure %s",
                        path.c_str());
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    PngDebug().DebugOut(kDbgLvlImportant, "CBlitBuffer::createFromPng unable to create info structure %s",
                        path.c_str());
    return false;
  }
  // What is filled after setjmp lives on the heap: a local changed between setjmp and a
  // longjmp back has no defined value there, and these must still be freed.
  struct Work {
    std::unique_ptr<png_bytep[]> rows;
    boost::shared_array<unsigned char> pixels;
  };
  const std::unique_ptr<Work> work = std::make_unique<Work>();
  volatile Stage stage = kHeader;
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (stage == kHeader) {
      Unreadable();
    } else {
      PngDebug().DebugOut(kDbgLvlImportant, "CBlitBuffer::createFromPng damaged png %s", path.c_str());
    }
    return false;
  }
  png_init_io(png, file);
  PngGuard::LimitReader(png);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colourType = 0, interlace = 0;
  if (png_get_IHDR(png, info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr) == 0 ||
      (uint64_t{w} * 4 + sizeof(png_bytep)) * h > kMaxBytes) {
    png_error(png, "IHDR");
  }
  // Everything to 8-bit B, G, R, A: palettes and grey expanded, transparency to alpha,
  // 16-bit channels scaled, a filler alpha of 255 where the image has none.
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_tRNS_to_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_scale_16(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "row size");
  stage = kImage;
  // A lack of memory refuses the picture as damage does.
  work->pixels.reset(new (std::nothrow) unsigned char[static_cast<size_t>(w) * 4 * h]);
  work->rows.reset(new (std::nothrow) png_bytep[h]);
  if (!work->pixels || !work->rows) png_error(png, "no memory for the picture");
  for (png_uint_32 i = 0; i < h; ++i) work->rows[i] = work->pixels.get() + static_cast<size_t>(i) * w * 4;
  png_read_image(png, work->rows.get());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.pixels = work->pixels;
  return true;
}
}  // namespace

void CBlitBuffer::createFromPng(const Glib::ustring& path) {
  FILE* file = pxos::Fopen(path.c_str(), "rb");
  if (file == nullptr) {
    PngDebug().DebugOut(kDbgLvlImportant, "CBlitBuffer::createFromPng unable to open png %s", path.c_str());
    return;
  }
  // Chunk lengths are checked against the file, and the picture against what its image data
  // can fill, before libpng allocates anything they declare.
  Decoded d;
  const bool ok = PngGuard::CheckFile(file) ? Decode(file, path, d) : Unreadable();
  fclose(file);
  if (!ok) return;
  width = d.width;
  height = d.height;
  pitch = d.width * 4;
  ownedPixels = d.pixels;
  pixels = ownedPixels.get();
  format = kPixelFormatARGB8888;
}
