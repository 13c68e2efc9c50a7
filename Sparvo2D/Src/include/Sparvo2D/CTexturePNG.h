// CTexturePNG: a texture read from a PNG file, palette images kept paletted.
#pragma once
#include <glibmm/ustring.h>

#include <Sparvo2D/CTexture.h>

struct png_struct_def;
struct png_info_def;

class SPARVO2D_API CTexturePNG : public CTexture {
 public:
  // Loads the file (the missing-asset art when it does not open), then uploads it when asked
  // and drops the RAM image unless asked to keep it.
  CTexturePNG(const Glib::ustring& path, bool createGL, bool keepRAM, bool unpack);
  ~CTexturePNG() override;

  // Reads the file into the RAM image; with unpack, 1-, 2- and 4-bit indices become bytes.
  // Images without a row layout here (grey, 16-bit samples, rows that would not fit the
  // block, absurd sizes) are refused before any row is read and leave no RAM image.
  void LoadPNG(const Glib::ustring& path, bool unpack);
  // The description of a PNG whose header has been read; palType 0 for a refused kind.
  tImageInfo LoadPNGInfo(png_struct_def* png, png_info_def* info);
  // Writes the file's palette (tRNS alphas included) into the RAM image's palette.
  void LoadPNGPalette(png_struct_def* png, png_info_def* info);
};
