// Reading PNG files into textures with libpng. Every libpng call that may fail runs inside a
// small function holding its own error return point, so no C++ object is skipped by it.
#include <Sparvo2D/CTexturePNG.h>

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <SparvoJSON/PngGuard.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "pxos/FileSystem.h"
#include "texture/MemoryRefusals.h"
#include "texture/TextureAssert.h"

namespace {

// Larger than any texture a GL here can hold; headers beyond it are damaged or hostile.
constexpr png_uint_32 kMaxSide = 8192;

bool ReadHeader(png_structp png, png_infop info, FILE* file) {
  if (setjmp(png_jmpbuf(png))) return false;
  PngGuard::LimitReader(png);
  png_init_io(png, file);
  png_read_info(png, info);
  return true;
}

bool PrepareRows(png_structp png, png_infop info, bool unpack, size_t* rowBytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (unpack) png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

CTexturePNG::CTexturePNG(const Glib::ustring& path, bool createGL, bool keepRAM, bool unpack) {
  // A picture that finds no memory (a report included) leaves the texture empty, as a
  // damaged one does.
  try {
    LoadPNG(path, unpack);
    if (createGL) InitGLTexture();
  } catch (const std::bad_alloc&) {
    texture_memory::Refused();
    DeleteRAMTexture();
    return;
  }
  if (!keepRAM) DeleteRAMTexture();
}

CTexturePNG::~CTexturePNG() = default;

void CTexturePNG::LoadPNG(const Glib::ustring& path, bool unpack) {
  DeleteRAMTexture();
  // Only a regular file opens: a FIFO, a device or a folder at the name counts as a file that
  // does not open (instead of blocking the load or feeding libpng without end).
  FILE* file = pxos::FopenRegular(path.c_str());
  if (!file) {
    const Glib::ustring art = CSystemData::Instance()->FindArt("missingAsset.png");
    if (!art.empty()) file = pxos::FopenRegular(art.c_str());
    Plovix::Tessel::CDebugMPI(0).DebugOut(Plovix::Tessel::kDbgLvlNoteable,
                                          "CTexturePNG::LoadPNG() failed to open file: %s\n", path.c_str());
    if (!file) {
      TEXTURE_PNG_ASSERT(false, "CTexturePNG::LoadPNG() no missing-asset art in place of: %s\n", path.c_str());
      return;
    }
  }
  // The library's own version: a literal older one makes libpng refuse to start.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) {
    std::fclose(file);
    TEXTURE_PNG_ASSERT(false, "CTexturePNG::LoadPNG() unable to create a read struct when reading: %s\n", path.c_str());
    return;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    std::fclose(file);
    png_destroy_read_struct(&png, nullptr, nullptr);
    TEXTURE_PNG_ASSERT(false, "CTexturePNG::LoadPNG() unable to create a info struct when reading: %s\n", path.c_str());
    return;
  }
  // Closed once: by finish(), or on the way out when a report finds no memory.
  const auto finish = [&] {
    if (!file) return;
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    file = nullptr;
  };
  struct Closer {
    const decltype(finish)& close;
    ~Closer() { close(); }
  } closer{finish};
  const auto damaged = [&] {
    finish();
    DeleteRAMTexture();
    TEXTURE_PNG_ASSERT(false, "CTexturePNG::LoadPNG() unexpected problem reading: %s\n", path.c_str());
  };

  if (!PngGuard::CheckFile(file) || !ReadHeader(png, info, file)) return damaged();
  tImageInfo description = LoadPNGInfo(png, info);
  if (description.palType == 0) return finish();  // refused by LoadPNGInfo
  if (png_get_image_width(png, info) > kMaxSide || png_get_image_height(png, info) > kMaxSide) {
    finish();
    TEXTURE_PNG_ASSERT(false, "CTexturePNG::LoadPNG() image of %d x %d is too large: %s\n", description.width,
                       description.height, path.c_str());
    return;
  }
  if (unpack && (description.palType == PAL_PALETTE1 || description.palType == PAL_PALETTE2 ||
                 description.palType == PAL_PALETTE4))
    description.palType = PAL_PALETTE8;
  size_t rowBytes = 0;
  if (!PrepareRows(png, info, unpack, &rowBytes)) return damaged();
  // libpng writes whole rows: each must fit its place in the block (a 1-bit image 12 wide
  // has 2-byte rows in a block of 12 / 8 bytes per row).
  const int imageSize = description.GetImageSize();
  const size_t stride = imageSize > 0 ? static_cast<size_t>(imageSize) / description.height : 0;
  if (stride == 0 || rowBytes != stride) {
    finish();
    TEXTURE_PNG_ASSERT(false, "CTexturePNG::LoadPNG() rows of %d bytes do not fit the image: %s\n",
                       static_cast<int>(rowBytes), path.c_str());
    return;
  }
  InitRAMTexture(description, false);
  if (!mInRAM) return finish();
  LoadPNGPalette(png, info);

  // Without an exception: the file and libpng's structures are still open here.
  std::unique_ptr<png_bytep[]> rows(new (std::nothrow) png_bytep[description.height]);
  if (!rows) {
    texture_memory::Refused();
    finish();
    DeleteRAMTexture();
    TEXTURE_PNG_ASSERT(false, "CTexturePNG::LoadPNG() no memory for the rows of: %s\n", path.c_str());
    return;
  }
  for (int i = 0; i < description.height; ++i) rows[i] = mpImage + static_cast<size_t>(i) * stride;
  if (!ReadRows(png, rows.get())) return damaged();
  finish();
}
