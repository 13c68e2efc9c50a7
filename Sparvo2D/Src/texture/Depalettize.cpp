// Expanding a paletted RAM image into direct-colour pixels, for GLs without the OES formats.
#include <cstring>
#include <new>

#include <Sparvo2D/CTexture.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "texture/TextureAssert.h"

namespace {
// Copies `count` palette entries named by the indices of one row, most significant bits first.
template <int kBits>
unsigned char* ExpandRow(const unsigned char* indices, int bytes, const unsigned char* palette, int entrySize,
                         unsigned char* out) {
  // With kBits 2 there are 4 indices per byte and the mask is 3. So byte 0xB4 (10 11 01 00) copies
  // entries 2, 3, 1 and 0, in that order.
  constexpr int kPerByte = 8 / kBits;
  constexpr unsigned kMask = (1u << kBits) - 1;
  for (int i = 0; i < bytes; ++i) {
    const unsigned byte = indices[i];
    for (int k = kPerByte - 1; k >= 0; --k) {
      std::memcpy(out, palette + ((byte >> (k * kBits)) & kMask) * entrySize, entrySize);
      out += entrySize;
    }
  }
  // Returns the advanced pointer, so the next row carries on where this one ended.
  return out;
}
}  // namespace

// Copies the description to *out with the palette removed. Under PAL_NONE, GetTotalSize has no
// palette part, so the block is width × height × bytes per entry. The block is zero-filled and
// made with new[], and the caller must free it with delete[]. Returns nullptr when the size is not
// positive or no memory is found.
unsigned char* CTexture::ConvertImageToNoPalette(tImageInfo* out) {
  *out = mInfo;
  out->palType = PAL_NONE;
  const int total = out->GetTotalSize();
  if (total <= 0) return nullptr;
  unsigned char* pixels = new (std::nothrow) unsigned char[total]();
  if (!pixels) return nullptr;

  Plovix::Tessel::CDebugMPI debug(0);
  const char* line = nullptr;
  switch (mInfo.palType) {
    case PAL_PALETTE1: line = "Depalettizing a PAL_PALETTE1\n"; break;
    case PAL_PALETTE2: line = "Depalettizing a PAL_PALETTE2\n"; break;
    case PAL_PALETTE4: line = "Depalettizing a PAL_PALETTE4\n"; break;
    case PAL_PALETTE8: line = "Depalettizing a PAL_PALETTE8\n"; break;
    // For a direct image or an unknown type, the zeroed block is still returned, not nullptr.
    case PAL_NONE: TEXTURE_ASSERT(false, "ConvertImageToNoPalette: image already non-paletted\n"); return pixels;
    default: TEXTURE_ASSERT(false, "palType incorrect type %d\n", static_cast<int>(mInfo.palType)); return pixels;
  }
  debug.DebugOut(Plovix::Tessel::kDbgLvlNoteable, "%s", line);
  // Nothing to read without a RAM image (or with a palette of unknown entries).
  const int entrySize = mInfo.GetBytesPerEntry();
  // Without these, the zeroed block is returned as it is.
  if (!mInRAM || !mpPalette || entrySize <= 0) return pixels;

  const int width = mInfo.width;
  unsigned char* target = pixels;
  for (int y = 0; y < mInfo.height; ++y) {
    switch (mInfo.palType) {
      case PAL_PALETTE1:
        // Each row of indices is width / 8 bytes, so a row yields width entries when width is a
        // multiple of 8, as GetImageSize asserts. For example, width 16 reads 2 bytes and writes
        // 16 entries.
        target = ExpandRow<1>(mpImage + static_cast<size_t>(y) * (width / 8), width / 8, mpPalette, entrySize, target);
        break;
      case PAL_PALETTE2:
        target = ExpandRow<2>(mpImage + static_cast<size_t>(y) * (width / 4), width / 4, mpPalette, entrySize, target);
        break;
      case PAL_PALETTE4:
        target = ExpandRow<4>(mpImage + static_cast<size_t>(y) * (width / 2), width / 2, mpPalette, entrySize, target);
        break;
      default:
        // The default case covers PAL_PALETTE8, with one index byte per pixel.
        target = ExpandRow<8>(mpImage + static_cast<size_t>(y) * width, width, mpPalette, entrySize, target);
        break;
    }
  }
  return pixels;
}
