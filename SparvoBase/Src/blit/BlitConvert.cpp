// Converting a rectangle of a 16- or 24-bit buffer into a whole ARGB8888 buffer. Channels are
// only shifted up (0xF becomes 0xF0), never replicated.
#include <cstdint>

#include <SparvoBase/BlitBuffer.h>
#include "internal/BlitMessages.h"
#include "internal/BlitPixels.h"

using namespace Plovix::Tessel;
using namespace blit;

namespace {
// The checks of a conversion, in order: height, width, this format, the source format; then
// that the rectangle lies on the source. After a failed check nothing is copied.
bool CheckConversion(const CBlitBuffer& dst, const CBlitBuffer& src, tRect r, int srcFormat) {
  if (dst.height != r.bottom - r.top || dst.width != r.right - r.left) {
    BLIT_REPORT(kDimensionsDiffer);
    return false;
  }
  if (dst.format != kPixelFormatARGB8888) {
    BLIT_REPORT(kDestinationNot8888);
    return false;
  }
  if (src.format != srcFormat) {
    BLIT_REPORT(kUnsupportedSource);
    return false;
  }
  if (r.left < 0 || r.top < 0 || r.right > src.width || r.bottom > src.height) {
    BLIT_REPORT(kSourceRectOutside);
    return false;
  }
  // Null pixels on either side fail without a report.
  return dst.pixels != nullptr && src.pixels != nullptr;
}

// The source row starts at (top + i) rows and left pixels in. For example, left 4 with two-byte
// pixels starts 8 bytes into the row. Each destination row is filled from column 0.
template <typename Op>
void ConvertRows(CBlitBuffer& dst, const CBlitBuffer& src, tRect r, int bytes, Op convert) {
  for (int i = 0; i < dst.height; ++i) {
    const uint8_t* s = src.pixels + static_cast<ptrdiff_t>(r.top + i) * src.pitch + r.left * bytes;
    uint8_t* d = dst.pixels + static_cast<ptrdiff_t>(i) * dst.pitch;
    for (int j = 0; j < dst.width; ++j, s += bytes, d += 4) convert(s, d);
  }
}
}  // namespace

// Checks the size and this format itself, then dispatches on the source format. Each copy function
// repeats the full checks, so it can also be called directly.
void CBlitBuffer::copyNon8888To8888(const CBlitBuffer& src, tRect srcRect) {
  if (height != srcRect.bottom - srcRect.top || width != srcRect.right - srcRect.left) {
    BLIT_REPORT(kDimensionsDiffer);
    return;
  }
  if (format != kPixelFormatARGB8888) {
    BLIT_REPORT(kDestinationNot8888);
    return;
  }
  switch (src.format) {
    case kPixelFormatARGB4444: return copy4444To8888(src, srcRect);
    case kPixelFormatRGB565: return copy565To8888(src, srcRect);
    case kPixelFormatRGB888: return copy888To8888(src, srcRect);
    default: BLIT_REPORT(kUnsupportedSource);
  }
}

void CBlitBuffer::copy4444To8888(const CBlitBuffer& src, tRect srcRect) {
  if (!CheckConversion(*this, src, srcRect, kPixelFormatARGB4444)) return;
  // The low nibble goes to byte 0. For example, 0xF3A1 gives 0x10, 0xA0, 0x30 and 0xF0.
  ConvertRows(*this, src, srcRect, 2, [](const uint8_t* s, uint8_t* d) {
    const unsigned w = Load16(s);
    d[0] = static_cast<uint8_t>((w & 0xF) << 4);
    d[1] = static_cast<uint8_t>((w >> 4 & 0xF) << 4);
    d[2] = static_cast<uint8_t>((w >> 8 & 0xF) << 4);
    d[3] = static_cast<uint8_t>((w >> 12) << 4);
  });
}

void CBlitBuffer::copy565To8888(const CBlitBuffer& src, tRect srcRect) {
  if (!CheckConversion(*this, src, srcRect, kPixelFormatRGB565)) return;
  // The low five bits go to byte 0, the middle six to byte 1 and the top five to byte 2, with full
  // alpha. For example, 0xFFFF gives 0xF8, 0xFC, 0xF8 and 0xFF.
  ConvertRows(*this, src, srcRect, 2, [](const uint8_t* s, uint8_t* d) {
    const unsigned w = Load16(s);
    d[0] = static_cast<uint8_t>((w & 0x1F) << 3);
    d[1] = static_cast<uint8_t>((w >> 5 & 0x3F) << 2);
    d[2] = static_cast<uint8_t>((w >> 11) << 3);
    d[3] = 255;
  });
}

void CBlitBuffer::copy888To8888(const CBlitBuffer& src, tRect srcRect) {
  if (!CheckConversion(*this, src, srcRect, kPixelFormatRGB888)) return;
  // The three bytes are kept in their order, and alpha is set to opaque.
  ConvertRows(*this, src, srcRect, 3, [](const uint8_t* s, uint8_t* d) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    d[3] = 255;
  });
}
