// Creating, copying and aliasing blit buffers, and the format dispatch of the drawing
// operations.
#include <SparvoBase/BlitBuffer.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "internal/BlitMessages.h"

using namespace Plovix::Tessel;

// An empty buffer with no pixels and format 0.
CBlitBuffer::CBlitBuffer() : width(0), height(0), pitch(0), pixels(nullptr), format(0) {}
CBlitBuffer::~CBlitBuffer() {}

// Always ARGB8888, four bytes per pixel, with its own memory whose contents are not cleared. For
// example, 10 by 5 gives pitch 40 and 200 bytes.
void CBlitBuffer::createNew(int w, int h) {
  // A negative size, or one whose rows or bytes cannot be counted, makes an empty buffer.
  if (w < 0 || h < 0 || w > INT_MAX / 4 || (h != 0 && static_cast<uint64_t>(w) * 4 * h > SIZE_MAX / 2)) {
    // Only a positive size that is too large is reported; negative sizes become empty silently.
    if (w > 0 && h > 0) BLIT_REPORT(blit::kBufferTooLarge);
    w = h = 0;
  }
  // A zero size still allocates, and owns, a zero-length array.
  ownedPixels.reset(new unsigned char[static_cast<size_t>(w) * 4 * static_cast<size_t>(h)]);
  width = w;
  height = h;
  pitch = w * 4;
  pixels = ownedPixels.get();
  format = kPixelFormatARGB8888;
}

// A deep copy of pitch times height bytes that keeps the source's pitch and format. For example,
// pitch 1280 and height 240 copy 307200 bytes. A source without pixels leaves the copy's bytes
// unset.
void CBlitBuffer::createFromBuffer(const CBlitBuffer& src) {
  const size_t bytes = src.pitch > 0 && src.height > 0 ? static_cast<size_t>(src.pitch) * src.height : 0;
  boost::shared_array<unsigned char> copy(new unsigned char[bytes]);
  if (bytes != 0 && src.pixels != nullptr) std::memcpy(copy.get(), src.pixels, bytes);
  width = src.width;
  height = src.height;
  pitch = src.pitch;
  format = src.format;
  ownedPixels = copy;
  pixels = ownedPixels.get();
}

// Drops any owned memory and points pixels straight at the display's buffer. Drawing here changes
// the display surface itself.
void CBlitBuffer::setFromDisplayHandle(void* displayHandle) {
  ownedPixels.reset();
  CDisplayMPI display;
  width = display.GetWidth(displayHandle);
  height = display.GetHeight(displayHandle);
  pitch = display.GetPitch(displayHandle);
  pixels = display.GetBuffer(displayHandle);
  format = display.GetPixelFormat(displayHandle);
}

// Dispatches on this buffer's format. An unknown format is reported and nothing is drawn.
void CBlitBuffer::blitRect(tRect rect, unsigned char r, unsigned char g, unsigned char b, unsigned char a, bool blend) {
  switch (format) {
    case kPixelFormatARGB4444: return blitRectTo4444(rect, r, g, b, a, blend);
    case kPixelFormatRGB565: return blitRectTo565(rect, r, g, b, a, blend);
    case kPixelFormatARGB8888: return blitRectTo8888(rect, r, g, b, a, blend);
    case kPixelFormatRGB888: return blitRectTo888(rect, r, g, b, a, blend);
    case kPixelFormatYUV420: return blitRectToYUV420(rect, r, g, b, a, blend);
    default: BLIT_REPORT(blit::kUnsupportedDestination, format);
  }
}

// Every conversion path needs an ARGB8888 source; the destination format picks the path.
void CBlitBuffer::blitFromBuffer(const CBlitBuffer& src, tRect srcRect, long x, long y, bool blend) {
  if (src.format != kPixelFormatARGB8888) {
    // The one other source: the same format, whole, unblended, at the origin, copied as it is.
    const bool whole = src.format == format && srcRect.left == 0 && srcRect.right == width && srcRect.top == 0 &&
                       srcRect.bottom == height && x == 0 && y == 0 && !blend;
    if (!whole) {
      BLIT_REPORT(blit::kSourceNot8888);
      return;
    }
    if (src.width != width || src.height != height || src.pitch != pitch || src.pixels == nullptr) {
      BLIT_REPORT(blit::kSameFormatMismatch);
      return;
    }
    // Copies pitch times height bytes in one move, so matching pitches copy any row padding too.
    if (pixels != nullptr && pitch > 0 && height > 0)
      std::memmove(pixels, src.pixels, static_cast<size_t>(pitch) * height);
    return;
  }
  switch (format) {
    case kPixelFormatARGB4444: return blitFromBufferTo4444(src, srcRect, x, y, blend);
    case kPixelFormatRGB565: return blitFromBufferTo565(src, srcRect, x, y, blend);
    case kPixelFormatARGB8888: return blitFromBufferTo8888(src, srcRect, x, y, blend);
    case kPixelFormatRGB888: return blitFromBufferTo888(src, srcRect, x, y, blend);
    case kPixelFormatYUV420: return blitFromBufferToYUV420(src, srcRect, x, y, blend);
    // An unknown destination is both logged and reported; nothing is drawn.
    default: {
      CDebugMPI debug(0);
      debug.DebugOut(kDbgLvlNoteable, blit::kUnsupportedDestination, format);
      BLIT_REPORT(blit::kUnsupportedDestination, format);
    }
  }
}
