// Sizes and GL formats of image descriptions.
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdint>

#include <Sparvo2D/ImageInfo.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "texture/TextureAssert.h"

namespace {
// GetGLInternalFormat returns this when no GL format matches.
constexpr int kNoFormat = 0xFFFF;

// Sizes are worked out in 64 bits: a header's dimensions must not wrap into a small block.
int Fit(int64_t size) {
  // For example, 8192 × 8192 × 4 is 268,435,456, which fits. 65536 × 65536 is 4,294,967,296, which
  // gives -1.
  if (size >= 0 && size <= INT32_MAX) return static_cast<int>(size);
  TEXTURE_ASSERT(false, "tImageInfo size out of range %lld\n", static_cast<long long>(size));
  return -1;
}
}  // namespace

// Zero is not a power of two. For 12, 12 & 11 is 8, so it is not one; for 16, 16 & 15 is 0, so it
// is.
bool tImageInfo::IsPowerOf2(unsigned long n) { return n != 0 && (n & (n - 1)) == 0; }

// Gives the bytes of one direct pixel or of one palette entry. An unknown format gives -1, which
// callers test before multiplying.
int tImageInfo::GetBytesPerEntry() const {
  switch (pixelFormat) {
    case PF_RGBA4444: return 2;
    case PF_RGB565: return 2;
    case PF_RGBA8888: return 4;
    case PF_RGB888: return 3;
  }
  TEXTURE_ASSERT(false, "kPixelFormat incorrect type %d\n", static_cast<int>(pixelFormat));
  TEXTURE_ASSERT(false, "Control unexpectedly reach the end of the function tImageInfo::GetBytesPerEntry");
  return -1;
}

int tImageInfo::GetNumPaletteEntries() const {
  switch (palType) {
    case PAL_PALETTE1: return 2;
    case PAL_PALETTE2: return 4;
    case PAL_PALETTE4: return 16;
    case PAL_PALETTE8: return 256;
    case PAL_NONE: return 0;
  }
  TEXTURE_ASSERT(false, "tImageInfo incorrect type %d\n", static_cast<int>(palType));
  TEXTURE_ASSERT(false, "%s", "");
  return -1;
}

// For example, PAL_PALETTE8 with RGB565 gives 256 × 2 = 512. A -1 from either part gives -1 here
// too.
int tImageInfo::GetPaletteSize() const {
  const int entries = GetNumPaletteEntries();
  const int bytes = GetBytesPerEntry();
  return entries < 0 || bytes < 0 ? -1 : entries * bytes;
}

// A side that is not a power of two is only logged; the size is still worked out. For example, 12
// × 12 PAL_PALETTE1 gives 18 bytes, and 64 × 32 RGB565 with no palette gives 4096.
int tImageInfo::GetImageSize() const {
  if (!IsPowerOf2(static_cast<unsigned long>(width)) || !IsPowerOf2(static_cast<unsigned long>(height)))
    Plovix::Tessel::CDebugMPI(0).DebugOut(
        Plovix::Tessel::kDbgLvlNoteable,
        "tImageInfo::GetImageSize - texture is %d x %d, should be power of 2 on each side\n", width, height);
  // The product is taken in 64 bits, so it cannot wrap before Fit checks it.
  const int64_t pixels = static_cast<int64_t>(width) * height;
  switch (palType) {
    case PAL_PALETTE1:
      TEXTURE_ASSERT(width % 8 == 0, "1-bit paletted image not multiple of 8 in width\n");
      return Fit(pixels / 8);
    case PAL_PALETTE2:
      TEXTURE_ASSERT(width % 4 == 0, "2-bit paletted image not multiple of 4 in width\n");
      return Fit(pixels / 4);
    case PAL_PALETTE4: TEXTURE_ASSERT(width % 2 == 0, "4-bit paletted image not even width\n"); return Fit(pixels / 2);
    case PAL_PALETTE8: return Fit(pixels);
    case PAL_NONE: {
      const int bytes = GetBytesPerEntry();
      return bytes < 0 ? -1 : Fit(pixels * bytes);
    }
  }
  TEXTURE_ASSERT(false, "palType incorrect type %d\n", static_cast<int>(palType));
  TEXTURE_ASSERT(false, "%s", "");
  return -1;
}

// For example, a 256 × 256 PAL_PALETTE8 RGB565 image gives 512 + 65536 = 66048.
int tImageInfo::GetTotalSize() const {
  const int palette = GetPaletteSize();
  const int image = GetImageSize();
  if (palette < 0 || image < 0) return -1;
  return Fit(static_cast<int64_t>(palette) + image);
}

// PAL_PALETTE1 and PAL_PALETTE2 have no OES format and get kNoFormat, as do unknown values. Such
// images must be expanded by ConvertImageToNoPalette, or unpacked to 8 bits at load.
int tImageInfo::GetGLInternalFormat() const {
  switch (palType) {
    case PAL_NONE:
      switch (pixelFormat) {
        case PF_RGBA4444: return GL_RGBA;
        case PF_RGB565: return GL_RGB;
        case PF_RGBA8888: return GL_RGBA;
        case PF_RGB888: return GL_RGB;
      }
      break;
    case PAL_PALETTE4:
      switch (pixelFormat) {
        case PF_RGBA4444: return GL_PALETTE4_RGBA4_OES;
        case PF_RGB565: return GL_PALETTE4_R5_G6_B5_OES;
        case PF_RGBA8888: return GL_PALETTE4_RGBA8_OES;
        case PF_RGB888: return GL_PALETTE4_RGB8_OES;
      }
      break;
    case PAL_PALETTE8:
      switch (pixelFormat) {
        case PF_RGBA4444: return GL_PALETTE8_RGBA4_OES;
        case PF_RGB565: return GL_PALETTE8_R5_G6_B5_OES;
        case PF_RGBA8888: return GL_PALETTE8_RGBA8_OES;
        case PF_RGB888: return GL_PALETTE8_RGB8_OES;
      }
      break;
  }
  return kNoFormat;
}

// Meant for direct images only. Byte-per-channel formats upload as GL_UNSIGNED_BYTE, and the
// 16-bit formats upload as packed shorts.
int tImageInfo::GetGLType() const {
  if (palType == PAL_NONE) {
    switch (pixelFormat) {
      case PF_RGBA4444: return GL_UNSIGNED_SHORT_4_4_4_4;
      case PF_RGB565: return GL_UNSIGNED_SHORT_5_6_5;
      case PF_RGBA8888: return GL_UNSIGNED_BYTE;
      case PF_RGB888: return GL_UNSIGNED_BYTE;
    }
  } else {
    TEXTURE_ASSERT(false, "tImageInfo - GetGLType should only be called for non-paletted images\n");
  }
  TEXTURE_ASSERT(false, "tImageInfo - unknown pixel format: %d\n", static_cast<int>(pixelFormat));
  return GL_INVALID_VALUE;
}

unsigned short tImageInfo::PackColor16(tColor c) const {
  switch (pixelFormat) {
    case PF_RGBA4444:
      // Keeps the top 4 bits of each channel. For example, r 255, g 128, b 0, a 255 gives 0xF000 |
      // 0x800 | 0 | 0xF, which is 0xF80F.
      return static_cast<unsigned short>((c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | (c.a >> 4));
    case PF_RGB565: return static_cast<unsigned short>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
  }
  TEXTURE_ASSERT(false, "PackColor16 can only pack into 16-bit color format");
  TEXTURE_ASSERT(false, "%s", "");
  return 0;
}

tColor tImageInfo::UnpackColor16(unsigned short v) const {
  switch (pixelFormat) {
    case PF_RGBA4444:
      // The low bits are not refilled: 0xF becomes 240, so a packed white reads back as 240, not
      // 255.
      return tColor{static_cast<uint8_t>((v >> 12 & 0xF) << 4), static_cast<uint8_t>((v >> 8 & 0xF) << 4),
                    static_cast<uint8_t>((v >> 4 & 0xF) << 4), static_cast<uint8_t>((v & 0xF) << 4)};
    // The same holds here: a full 5-bit channel reads back as 248, and a full 6-bit channel as
    // 252.
    case PF_RGB565:
      // No alpha in the format: it reads as 0, not opaque.
      return tColor{static_cast<uint8_t>((v >> 11 & 0x1F) << 3), static_cast<uint8_t>((v >> 5 & 0x3F) << 2),
                    static_cast<uint8_t>((v & 0x1F) << 3), 0};
  }
  TEXTURE_ASSERT(false, "UnpackColor16 can only unpack from 16-bit color format");
  TEXTURE_ASSERT(false, "%s", "");
  return tColor{0, 0, 0, 0};
}
