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
// The PNG loader's debug object, made in place (a load that failed for lack of memory reports
// through it) and never destroyed (loads may run during exit).
CDebugMPI& PngDebug() {
  alignas(CDebugMPI) static unsigned char room[sizeof(CDebugMPI)];
  static CDebugMPI* debug = new (room) CDebugMPI(0x180);
  return *debug;
}

// Larger pictures are refused rather than risking a size overflow: 64 MiB of pixels (a 4096 x
// 4096 picture is the largest square one).
const uint64_t kMaxPixelBytes = 64u << 20;

enum Stage { kHeader, kImage };

// A file whose header or chunks the file cannot hold is refused as a header that does not read.
bool Unreadable() {
  PngDebug().DebugOut(kDbgLvlImportant, "CBlitBuffer::createFromPng unable to read IHDR");
  return false;
}

// What the reader fills after setjmp lives on the heap: a local changed between setjmp and a
// longjmp back has no defined value there, and these must still be freed. It is made before
// libpng's structures, so that nothing of theirs is held when it cannot be.
struct Work {
  std::unique_ptr<png_bytep[]> rows;
  std::unique_ptr<unsigned char[]> pixels;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
};

// libpng's own memory (its structures, rows and inflate state) comes from the same heap as the
// rest of a load. When none is left it gets null, and libpng then reports an error like any
// other: creating a structure fails, or it jumps back to the loader.
png_voidp PngAlloc(png_structp, png_alloc_size_t size) noexcept { return ::operator new(size, std::nothrow); }
void PngFree(png_structp, png_voidp block) noexcept { ::operator delete(block); }

// Reads the header, then the whole image into new memory. libpng reports an error by a long
// jump back here; no C++ object is made between the jump point and a jump, so none is skipped.
bool Decode(FILE* file, const Glib::ustring& path, Work* work) {
  png_structp png =
      png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr, PngAlloc, PngFree);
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
      uint64_t{w} * 4 * h > kMaxPixelBytes) {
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
  work->rows.reset();
  work->width = w;
  work->height = h;
  return true;
}

// Opening maps the path, which may ask for memory: without it the file is not opened. Only a
// regular file opens: a FIFO would block the load and a device feed libpng without end.
FILE* Open(const Glib::ustring& path) noexcept {
  try {
    return pxos::FopenRegular(path.c_str());
  } catch (const std::bad_alloc&) { return nullptr; }
}

// The shared array asks for its count with new; when that fails it frees the pixels itself.
bool Share(unsigned char* pixels, boost::shared_array<unsigned char>& out) noexcept {
  try {
    out.reset(pixels);
    return true;
  } catch (const std::bad_alloc&) { return false; }
}
}  // namespace

void CBlitBuffer::createFromPng(const Glib::ustring& path) {
  FILE* file = Open(path);
  if (file == nullptr) {
    PngDebug().DebugOut(kDbgLvlImportant, "CBlitBuffer::createFromPng unable to open png %s", path.c_str());
    return;
  }
  const std::unique_ptr<Work> work(new (std::nothrow) Work);
  if (!work) {
    fclose(file);
    PngDebug().DebugOut(kDbgLvlImportant, "CBlitBuffer::createFromPng unable to create png read structure %s",
                        path.c_str());
    return;
  }
  // Chunk lengths are checked against the file, and the picture against what its image data
  // can fill, before libpng allocates anything they declare.
  const bool ok = PngGuard::CheckFile(file) ? Decode(file, path, work.get()) : Unreadable();
  fclose(file);
  if (!ok) return;
  boost::shared_array<unsigned char> owned;
  if (!Share(work->pixels.release(), owned)) {
    PngDebug().DebugOut(kDbgLvlImportant, "CBlitBuffer::createFromPng damaged png %s", path.c_str());
    return;
  }
  width = static_cast<int>(work->width);
  height = static_cast<int>(work->height);
  pitch = width * 4;
  ownedPixels = owned;
  pixels = ownedPixels.get();
  format = kPixelFormatARGB8888;
}
