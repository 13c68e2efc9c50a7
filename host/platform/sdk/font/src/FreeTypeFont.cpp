// FreeType faces: metrics, string rectangles and anti-aliased glyphs drawn from the bytes of
// a font file, each glyph rendered once.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "Font.h"

namespace Plovix {
namespace Tessel {
namespace font_host {
namespace {

// Whole pixels from 26.6 fixed point, rounding down also below zero: Floor26(130) is 2,
// Floor26(-1) is -1; Ceil26(130) is 3.
int Floor26(FT_Pos v) { return static_cast<int>(v >= 0 ? v / 64 : -((-v + 63) / 64)); }
int Ceil26(FT_Pos v) { return -Floor26(-v); }

class FreeTypeFont : public CFontMPI::Font {
 public:
  FreeTypeFont(std::string bytes) : mBytes(std::move(bytes)) {}
  // The face is released before the library that owns it; either may be null when Open stopped
  // partway.
  ~FreeTypeFont() override {
    if (mFace) FT_Done_Face(mFace);
    if (mLibrary) FT_Done_FreeType(mLibrary);
  }

  bool Open(int size) {
    if (FT_Init_FreeType(&mLibrary) != 0) return false;
    // Face index 0 is the first face in the file; a failure here leaves mLibrary set for the
    // destructor to release.
    if (FT_New_Memory_Face(mLibrary, reinterpret_cast<const FT_Byte*>(mBytes.data()),
                           static_cast<FT_Long>(mBytes.size()), 0, &mFace) != 0)
      return false;
    // A width of 0 asks FreeType for the same as the height, so size is the pixel size.
    return FT_Set_Pixel_Sizes(mFace, 0, static_cast<FT_UInt>(size)) == 0;
  }

  tFontMetrics Metrics() const override {
    // The size metrics are 26.6 fixed point; shifting by 6 drops the fraction.
    const FT_Size_Metrics& m = mFace->size->metrics;
    return tFontMetrics{static_cast<short>(m.ascender >> 6), static_cast<short>(m.descender >> 6),
                        static_cast<short>(m.height >> 6), static_cast<short>(m.max_advance >> 6)};
  }

  tRect LineRect(const CString& line) override {
    // top and bottom start at 0, so the rectangle always reaches the baseline, even for a line
    // without ink.
    int pen = 0, top = 0, bottom = 0;
    for (gunichar c : line) {
      const Glyph* g = glyph(c);
      // A character FreeType cannot load adds no width and no ink.
      if (!g) continue;
      if (g->ink) {
        top = std::max(top, g->inkTop);
        bottom = std::min(bottom, g->inkBottom);
      }
      pen += g->advance;
    }
    return tRect{0, static_cast<short>(pen), static_cast<short>(top), static_cast<short>(bottom)};
  }

  int DrawLine(const CString& line, GlyphPlot& plot) override {
    int pen = 0;
    for (gunichar c : line) {
      const Glyph* g = glyph(c);
      if (!g) continue;
      for (int row = 0; row < g->rows; ++row)
        for (int column = 0; column < g->width; ++column) {
          const int coverage = g->coverage[row * g->width + column];
          // bitmap_top counts rows up from the baseline to the bitmap's top row, so row - top is
          // the row down from the baseline, as GlyphPlot wants; zero coverage is skipped.
          if (coverage > 0) plot.Plot(pen + g->left + column, row - g->top, coverage);
        }
      pen += g->advance;
    }
    return pen;
  }

 private:
  // A rendered glyph, kept: text is measured and drawn again and again with the same glyphs.
  struct Glyph {
    int advance, left, top, width, rows;
    bool ink;
    int inkTop, inkBottom;  // y up from the baseline
    std::vector<unsigned char> coverage;
  };

  const Glyph* glyph(gunichar c) {
    const auto found = mGlyphs.find(c);
    // Pointers into an unordered_map stay valid when it grows, so earlier results survive later
    // insertions; failed characters are not cached and are tried again.
    if (found != mGlyphs.end()) return &found->second;
    if (FT_Load_Char(mFace, c, FT_LOAD_RENDER) != 0) return nullptr;
    const FT_GlyphSlot slot = mFace->glyph;
    const FT_Glyph_Metrics& m = slot->metrics;
    // Ink rows round outward: a bearing of 640 and a height of 832 (10 and 13 pixels) give inkTop
    // 10 and inkBottom -3.
    Glyph g{static_cast<int>(slot->advance.x >> 6),
            slot->bitmap_left,
            slot->bitmap_top,
            0,
            0,
            m.width > 0 && m.height > 0,
            Ceil26(m.horiBearingY),
            Floor26(m.horiBearingY - m.height),
            {}};
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only 8-bit grey bitmaps are copied; any other mode leaves width and rows 0, so the glyph
    // draws nothing but still advances.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      g.width = static_cast<int>(bitmap.width);
      g.rows = static_cast<int>(bitmap.rows);
      g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
      // Copied row by row because bitmap.pitch may be wider than the row.
      for (int row = 0; row < g.rows; ++row)
        std::copy_n(bitmap.buffer + row * bitmap.pitch, g.width, g.coverage.begin() + row * g.width);
    }
    return &mGlyphs.emplace(c, std::move(g)).first->second;
  }

  std::unordered_map<gunichar, Glyph> mGlyphs;
  std::string mBytes;  // FreeType reads the face from them for its whole life
  FT_Library mLibrary = nullptr;
  FT_Face mFace = nullptr;
};

}  // namespace

std::unique_ptr<CFontMPI::Font> LoadFreeType(std::string bytes, int size) {
  std::unique_ptr<FreeTypeFont> font(new FreeTypeFont(std::move(bytes)));
  // A failed Open returns null; the destructor releases whatever Open had already set up.
  if (!font->Open(size)) return nullptr;
  return font;
}

}  // namespace font_host
}  // namespace Tessel
}  // namespace Plovix
