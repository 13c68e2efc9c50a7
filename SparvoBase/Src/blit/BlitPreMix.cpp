// Flattening an ARGB8888 buffer over a background: with a mask the exact /255 formula, without
// one the >>8 formula. Pixels without background under them are left alone.
#include <algorithm>
#include <cstdint>

#include <SparvoBase/BlitBuffer.h>
#include "internal/BlitMessages.h"

using namespace Plovix::Tessel;

void CBlitBuffer::preMixWithBuffer(const CBlitBuffer& background, long x, long y, CBlitBuffer* mask) {
  if (format != kPixelFormatARGB8888) {
    BLIT_REPORT(blit::kDestinationNot8888);
    return;
  }
  if (background.format != kPixelFormatARGB8888) {
    BLIT_REPORT(blit::kSourceNot8888);
    return;
  }
  if (mask != nullptr && (mask->format != kPixelFormatARGB8888 || mask->width != width || mask->height != height ||
                          mask->pitch != pitch || mask->pixels == nullptr)) {
    BLIT_REPORT(blit::kMaskMismatch);
    return;
  }
  if (pixels == nullptr || background.pixels == nullptr) return;
  // Only the part of this buffer that lies over the background.
  const long j0 = std::max(0L, -x), i0 = std::max(0L, -y);
  const long j1 = std::min<long>(width, background.width - x), i1 = std::min<long>(height, background.height - y);
  for (long i = i0; i < i1; ++i) {
    uint8_t* p = pixels + i * pitch + j0 * 4;
    const uint8_t* s = background.pixels + (y + i) * background.pitch + (x + j0) * 4;
    const uint8_t* m = mask != nullptr ? mask->pixels + i * pitch + j0 * 4 : nullptr;
    for (long j = j0; j < j1; ++j, p += 4, s += 4) {
      const unsigned c = p[3], sA = s[3];
      if (m != nullptr) {
        const unsigned ma = m[3];
        m += 4;
        if (ma == 0 || c == 255) continue;
        const unsigned e = sA * (255 - c) / 255;
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] * c + s[k] * e) / 255);
      } else {
        if (c == 0 || c == 255) continue;
        const unsigned e = (sA * (256 - c)) >> 8;
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] * c + s[k] * e) >> 8);
      }
      p[3] = 255;
    }
  }
}
