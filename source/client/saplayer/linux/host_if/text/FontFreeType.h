// TrueType fonts through FreeType: one face per font, layout into pen positions, an outline
// cache per glyph index, size metrics, and drawing through 8-bit coverage bitmaps.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstdint>

#include "text/UnixFont.h"

// One glyph's outline, kept per glyph index for the size it was loaded at.
struct GlyphCache {
  FT_Glyph mGlyph = nullptr;  // owned; null when empty
  uint16_t mAdvance = 0;      // x advance, 26.6 pixels
  uint16_t mSize = 0;         // point size it was loaded at; 0 when empty

  GlyphCache() = default;
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // The advance of the glyph at this size, loading it when not cached; 0 when the glyph does
  // not load or does not advance (the entry then stays empty).
  int SetGlyph(FT_Face face, int glyphIndex, int size, unsigned loadFlags);
  void Release();
};

class FontFreeType : public UnixFont {
 public:
  struct LaidOutGlyph {
    FT_UInt mIndex;
    FT_Pos mX;  // 26.6 pixels
    FT_Pos mY;  // always 0
    FT_Face mFace;
    uint8_t mFlags;
  };

  // The process-wide library: Init creates it (1 on success); Clear releases it, or, while
  // fonts still hold faces, as soon as the last of them is destroyed.
  static int Init();
  static void Clear();
  static FT_Library Library() { return sFtLibrary; }

  // A font for face 0 of the file, or null.
  static FontFreeType* FindFont(const SI_FlashString& path);
  static FontFreeType* FindFont(const char* folder, const SI_FlashString& name);

  FontFreeType(const char* path, FT_Face face);
  ~FontFreeType() override;

  int Layout(const unsigned short* text, int count, int size, int angle) override;
  int Layout(const unsigned char* text, int count, int size, int angle) override;
  // With the text's record only what BlitToFrameBuf can show of each glyph is rendered (the same
  // pixels as the whole glyph's); without one every glyph is handed to the blit whole.
  void Draw(UnixFontBlit blit, FI_TextInfo* info, void* target, int width, int height) override;
  int Metrics(int size, int& ascent, int& descent, int& third) override;
  void Flush() override;

  FT_Error SetPointSize(int size);
  void GetTxMatrix(int angleDegrees);
  void SetFlashTransform(const FT_Matrix& matrix) { mTransform = matrix; }
  void ResetTransform();
  void AllocCache(int glyphIndex);

  const FT_Matrix& Transform() const { return mTransform; }
  int GlyphCount() const { return mGlyphCount; }
  const LaidOutGlyph* Glyphs() const { return mGlyphs; }
  const GlyphCache* CacheEntry(FT_UInt glyphIndex) const {
    return glyphIndex < static_cast<FT_UInt>(mCacheCount) ? &mCache[glyphIndex] : nullptr;
  }

 private:
  struct CharEntry {
    int mCode = -1;
    FT_Glyph mGlyph = nullptr;
    int mData = 0;
  };
  template <typename Unit>
  int LayoutUnits(const Unit* text, int count, int size, int angle);
  int LayoutGlyphs();

  static FT_Library sFtLibrary;
  static int sLiveFonts;
  static bool sClearPending;

  int mReserved[2] = {0, 0};
  FT_Face mFace;  // owned
  int mGlyphCount = 0;
  LaidOutGlyph* mGlyphs = nullptr;  // owned
  GlyphCache* mCache = nullptr;     // owned
  int mCacheCount = 0;
  int mPointSize = 0;
  FT_Matrix mTransform;
  double mAngle = 0;
  CharEntry* mCharTable;  // owned; kept for the font's layout, consulted by nothing
};
