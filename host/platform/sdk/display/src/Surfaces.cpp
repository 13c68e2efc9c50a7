// Surface lookup and pixel reading in every format, for composing the screen.
#include "Surfaces.h"

#include <algorithm>

namespace Plovix {
namespace Tessel {
namespace Host {

DisplayState& Display() {
  static DisplayState* state = new DisplayState;
  return *state;
}

Surface* Find(tDisplayHandle handle) {
  auto* s = static_cast<Surface*>(handle);
  return Display().surfaces.count(s) != 0 ? s : nullptr;
}

namespace {
uint8_t Clamp(int v) { return static_cast<uint8_t>(std::min(255, std::max(0, v))); }
uint32_t Argb(int a, int r, int g, int b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
         static_cast<uint32_t>(b);
}
}  // namespace

uint32_t PixelArgb(const Surface& s, int x, int y) {
  const uint8_t* row = s.memory + static_cast<size_t>(y) * s.pitch;
  switch (s.format) {
    case kPixelFormatARGB4444: {
      const unsigned w = row[2 * x] | row[2 * x + 1] << 8;
      return Argb((w >> 12) * 17, (w >> 8 & 0xF) * 17, (w >> 4 & 0xF) * 17, (w & 0xF) * 17);
    }
    case kPixelFormatRGB565: {
      const unsigned w = row[2 * x] | row[2 * x + 1] << 8;
      const unsigned r = w >> 11, g = w >> 5 & 0x3F, b = w & 0x1F;
      return Argb(255, r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
    }
    case kPixelFormatARGB8888: return Argb(row[4 * x + 3], row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    case kPixelFormatRGB888: return Argb(255, row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case kPixelFormatYUV420: {
      // Luma in the left half of each row; U and V side by side in the right halves.
      const uint8_t* m = s.memory;
      const int c = (y / 2) * s.pitch + s.pitch / 2 + x / 2;
      const int Y = m[y * s.pitch + x] - 16, U = m[c] - 128, V = m[(s.height / 2) * s.pitch + c] - 128;
      return Argb(255, Clamp((298 * Y + 409 * V + 128) >> 8), Clamp((298 * Y - 100 * U - 208 * V + 128) >> 8),
                  Clamp((298 * Y + 516 * U + 128) >> 8));
    }
    default: return 0;
  }
}

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
