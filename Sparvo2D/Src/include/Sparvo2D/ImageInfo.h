// tImageInfo: the description of an image (palette kind, pixel format, size) and every size
// and OpenGL format question about it.
#pragma once
#include <Sparvo2D/Vectors.h>
#include <cstdint>

enum {
  PAL_PALETTE1 = 1,  // 1-bit indices, 2 entries
  PAL_PALETTE2 = 2,  // 2-bit indices, 4 entries
  PAL_PALETTE4 = 3,  // 4-bit indices, 16 entries
  PAL_PALETTE8 = 4,  // 8-bit indices, 256 entries
  PAL_NONE = 5,      // direct colour
};

enum {
  PF_RGBA4444 = 1,  // 16-bit, red in the top bits, native byte order
  PF_RGB565 = 2,    // 16-bit, native byte order
  PF_RGBA8888 = 3,  // bytes r, g, b, a
  PF_RGB888 = 4,    // bytes r, g, b
};

struct SPARVO2D_API tImageInfo {
  uint32_t palType;
  uint32_t pixelFormat;  // of a palette entry, or of a pixel without palette
  int32_t width;
  int32_t height;

  // False for 0.
  static bool IsPowerOf2(unsigned long n);
  // Bytes of a palette entry (or pixel), palette entries (0 without palette) and palette bytes; -1
  // for a broken description (reported).
  int GetBytesPerEntry() const;
  int GetNumPaletteEntries() const;
  int GetPaletteSize() const;
  // Sizes of the pixel or index data and of the whole RAM block; -1 when the description is
  // broken or the size does not fit in 32 bits (reported).
  int GetImageSize() const;
  int GetTotalSize() const;
  // 0xFFFF for formats GL has no name for (1- and 2-bit palettes among them).
  int GetGLInternalFormat() const;
  int GetGLType() const;
  unsigned short PackColor16(tColor c) const;
  tColor UnpackColor16(unsigned short v) const;
};
