// FreeType fonts: layout with the per-glyph outline cache, and drawing through coverage bitmaps.
#include <cstring>
#include <new>
#include <vector>

#include "text/FontFreeType.h"

GlyphCache::~GlyphCache() { Release(); }

void GlyphCache::Release() {
  if (mGlyph != nullptr) FT_Done_Glyph(mGlyph);
  mGlyph = nullptr;
  mAdvance = 0;
  mSize = 0;
}

int GlyphCache::SetGlyph(FT_Face face, int glyphIndex, int size, unsigned loadFlags) {
  if (mSize != 0 && mSize == size) return mAdvance;
  Release();
  if (face == nullptr || FT_Load_Glyph(face, static_cast<FT_UInt>(glyphIndex), static_cast<FT_Int32>(loadFlags)) != 0)
    return 0;
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(face->glyph, &glyph) != 0) return 0;
  const uint16_t advance = static_cast<uint16_t>(face->glyph->advance.x);
  // A glyph that does not advance (a combining mark) is not kept: it draws nothing.
  if (advance == 0) {
    FT_Done_Glyph(glyph);
    return 0;
  }
  mGlyph = glyph;
  mAdvance = advance;
  mSize = static_cast<uint16_t>(size);
  return mAdvance;
}

void FontFreeType::AllocCache(int glyphIndex) {
  int wanted = glyphIndex + 1 < 128 ? 128 : glyphIndex + 1;
  if (wanted <= mCacheCount) return;
  GlyphCache* cache = new (std::nothrow) GlyphCache[wanted];
  if (cache == nullptr) return;
  for (int i = 0; i < mCacheCount; ++i) {
    cache[i].mGlyph = mCache[i].mGlyph;
    cache[i].mAdvance = mCache[i].mAdvance;
    cache[i].mSize = mCache[i].mSize;
    mCache[i].mGlyph = nullptr;
  }
  delete[] mCache;
  mCache = cache;
  mCacheCount = wanted;
}

int FontFreeType::Layout(const unsigned short* text, int count, int size, int angle) {
  return LayoutUnits(text, count, size, angle);
}

// One glyph per byte: byte values are taken as character codes.
int FontFreeType::Layout(const unsigned char* text, int count, int size, int angle) {
  return LayoutUnits(text, count, size, angle);
}

template <typename Unit>
int FontFreeType::LayoutUnits(const Unit* text, int count, int size, int angle) {
  if (text == nullptr || mFace == nullptr) return 0;
  GetTxMatrix(angle);
  SetPointSize(size);
  Flush();
  if (count <= 0) return 0;
  mGlyphs = new (std::nothrow) LaidOutGlyph[count];
  if (mGlyphs == nullptr) return 0;
  for (int i = 0; i < count; ++i) mGlyphs[i] = LaidOutGlyph{FT_Get_Char_Index(mFace, text[i]), 0, 0, mFace, 0};
  mGlyphCount = count;
  return LayoutGlyphs();
}

int FontFreeType::LayoutGlyphs() {
  FT_Pos pen = 0;
  for (int i = 0; i < mGlyphCount; ++i) {
    LaidOutGlyph& g = mGlyphs[i];
    if (static_cast<int>(g.mIndex) >= mCacheCount) AllocCache(static_cast<int>(g.mIndex));
    if (static_cast<int>(g.mIndex) >= mCacheCount) continue;  // no memory for the cache
    if (g.mFace != mFace)
      FT_Set_Char_Size(g.mFace, static_cast<FT_F26Dot6>(mPointSize) * 64, static_cast<FT_F26Dot6>(mPointSize) * 64, 0,
                       0);
    g.mX = pen;
    g.mY = 0;
    pen += mCache[g.mIndex].SetGlyph(g.mFace, static_cast<int>(g.mIndex), mPointSize, FT_LOAD_NO_BITMAP);
  }
  return static_cast<int>(pen / 64);
}

void FontFreeType::Draw(UnixFontBlit blit, FI_TextInfo* info, void* target, int width, int height) {
  if (blit == nullptr) return;
  std::vector<unsigned char> packed;
  for (int i = 0; i < mGlyphCount; ++i) {
    const LaidOutGlyph& g = mGlyphs[i];
    const GlyphCache* entry = CacheEntry(g.mIndex);
    if (entry == nullptr || entry->mGlyph == nullptr) continue;
    FT_Glyph copy = nullptr;
    if (FT_Glyph_Copy(entry->mGlyph, &copy) != 0) continue;
    FT_Vector position{g.mX, g.mY};
    FT_Vector_Transform(&position, &mTransform);
    if (FT_Glyph_Transform(copy, &mTransform, &position) != 0 ||
        FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
      FT_Done_Glyph(copy);
      continue;
    }
    FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(copy);
    FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    const int w = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    if (w > 0 && rows > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      unsigned char* pixels = bitmap.buffer;
      // The blit reads rows of exactly the glyph's width.
      if (bitmap.pitch != w) {
        packed.resize(static_cast<size_t>(w) * rows);
        for (int y = 0; y < rows; ++y) {
          const unsigned char* row = bitmap.pitch > 0
                                         ? bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch
                                         : bitmap.buffer + static_cast<ptrdiff_t>(rows - 1 - y) * -bitmap.pitch;
          std::memcpy(&packed[static_cast<size_t>(y) * w], row, static_cast<size_t>(w));
        }
        pixels = packed.data();
      }
      blit(info, pixels, bitmapGlyph->left, -bitmapGlyph->top, w, rows, target, width, height);
    }
    FT_Done_Glyph(copy);
  }
}
