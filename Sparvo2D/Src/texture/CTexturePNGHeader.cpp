// What a PNG header and palette become: the image description and 16-bit palette entries.
#include <png.h>

#include <cstring>

#include <Sparvo2D/CTexturePNG.h>
#include "texture/TextureAssert.h"

// Only the header and the chunk flags are read, no pixels. A colour type or bit depth that no case
// below handles leaves palType unassigned, and LoadPNG refuses the picture when palType is 0.
tImageInfo CTexturePNG::LoadPNGInfo(png_struct* png, png_info* info) {
  png_uint_32 width = 0, height = 0;
  int depth = 0, type = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &type, nullptr, nullptr, nullptr);
  tImageInfo result{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  png_colorp plte = nullptr;
  int entries = 0;
  const bool hasPalette = png_get_PLTE(png, info, &plte, &entries) != 0;
  const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  switch (type) {
    case PNG_COLOR_TYPE_PALETTE:
      TEXTURE_PNG_ASSERT(hasPalette, "CTexturePNG: Paletted PNG file missing PLTE chunk");
      // The bit depth picks the index width. Depth 8, and any other depth, falls to PAL_PALETTE8.
      switch (depth) {
        case 1:
          TEXTURE_PNG_ASSERT(entries <= 2, "CTexturePNG: Paletted 1-bit PNG file contains too many palette entries\n");
          result.palType = PAL_PALETTE1;
          break;
        case 2:
          TEXTURE_PNG_ASSERT(entries <= 4, "CTexturePNG: Paletted 2-bit PNG file contains too many palette entries\n");
          result.palType = PAL_PALETTE2;
          break;
        case 4:
          TEXTURE_PNG_ASSERT(entries <= 16, "CTexturePNG: Paletted 4-bit PNG file contains too many palette entries\n");
          result.palType = PAL_PALETTE4;
          break;
        default:
          TEXTURE_PNG_ASSERT(entries <= 256,
                             "CTexturePNG: Paletted 8-bit PNG file contains too many palette entries\n");
          result.palType = PAL_PALETTE8;
          break;
      }
      // Palette entries are always 16-bit. A tRNS chunk gives each entry 4 bits of alpha; without
      // one, entries are 5-6-5 colour with no alpha.
      result.pixelFormat = hasTransparency ? PF_RGBA4444 : PF_RGB565;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
    case PNG_COLOR_TYPE_RGB:
      // Samples are taken as stored: 16-bit ones have no layout here.
      if (depth != 8) {
        TEXTURE_PNG_ASSERT(false, "CTexturePNG: Unsupported PNG bit depth %d for type %d", depth, type);
        break;
      }
      // Eight-bit RGB and RGBA stay direct colour, at 3 or 4 bytes per pixel with no palette.
      result.palType = PAL_NONE;
      result.pixelFormat = type == PNG_COLOR_TYPE_RGB ? PF_RGB888 : PF_RGBA8888;
      break;
    default: TEXTURE_PNG_ASSERT(false, "CTexturePNG: Unsupported PNG type %d", type); break;
  }
  return result;
}

// Fills the palette block of the RAM image, so it must run after InitRAMTexture, as LoadPNG calls
// it. Each entry takes its colour from PLTE and its alpha from tRNS. An entry past the tRNS count
// is opaque, and an entry past the PLTE count is transparent black.
void CTexturePNG::LoadPNGPalette(png_struct* png, png_info* info) {
  if (mInfo.palType == PAL_NONE || !mInRAM || !mpPalette) return;
  png_colorp plte = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &plte, &count);
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  const bool hasTransparency = png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) != 0 && alphas;
  const int entries = mInfo.GetNumPaletteEntries();
  const int entrySize = mInfo.GetBytesPerEntry();
  // With no PLTE chunk, no entry is read and the whole palette is transparent black.
  if (!plte) count = 0;
  // The loop covers every entry the palette type holds, not just the ones in the file. For
  // example, a 4-bit image with 5 PLTE entries writes 16 entries, and the last 11 are zero.
  for (int i = 0; i < entries; ++i) {
    tColor c{0, 0, 0, 0};
    if (i < count) {
      c = tColor{plte[i].red, plte[i].green, plte[i].blue, 255};
      if (hasTransparency && i < alphaCount) c.a = alphas[i];
    }
    unsigned char* entry = mpPalette + static_cast<size_t>(i) * entrySize;
    switch (entrySize) {
      case 2: {
        // Example in RGB565: r 255, g 128, b 0 gives (31 << 11) | (32 << 5) | 0, which is 0xFC00.
        const unsigned short packed = mInfo.PackColor16(c);
        std::memcpy(entry, &packed, 2);  // native byte order, as GL reads its short types
        break;
      }
      case 3:
        TEXTURE_PNG_ASSERT(mInfo.pixelFormat == PF_RGB888, "CTexturePNG: Unknown 24-bit color mode");
        entry[0] = c.r;
        entry[1] = c.g;
        entry[2] = c.b;
        break;
      case 4:
        TEXTURE_PNG_ASSERT(mInfo.pixelFormat == PF_RGBA8888, "CTexturePNG: Unknown 32-bit color mode");
        entry[0] = c.r;
        entry[1] = c.g;
        entry[2] = c.b;
        entry[3] = c.a;
        break;
      // A size that GetBytesPerEntry cannot name, shown as -1, ends the fill at the first entry.
      default: TEXTURE_PNG_ASSERT(false, "CTexturePNG: Unknown color mode"); return;
    }
  }
}
