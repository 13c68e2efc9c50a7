// FreeType fonts: layout with the per-glyph outline cache, and drawing through coverage bitmaps.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "text/FontFreeType.h"
#include "text/TextBlit.h"

#include FT_OUTLINE_H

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

namespace {

// Whole pixels below and above a 26.6 value.
long FloorPixel(FT_Pos v) { return static_cast<long>(v >= 0 ? v / 64 : -((-v + 63) / 64)); }
long CeilPixel(FT_Pos v) { return FloorPixel(v + 63); }

// The engine refuses coverage bitmaps reaching beyond 16-bit pixel positions, and outlines
// with overlapping contours (which it oversamples 4 x 4 into 16-bit span positions) wider
// than 8191 pixels: such glyphs are skipped, whole or in part. A part is rendered in spans
// from the glyph's left edge, whose positions are 16-bit too: a part whose right edge lies
// further right than that is skipped as well (only glyphs hundreds of ems wide have one).
constexpr long kMinPixel = -0x8000;
constexpr long kMaxPixel = 0x7FFF;
constexpr long kMaxSpanPosition = 0x7FFF;
constexpr int kOversample = 4;

// Where a part's spans go: the part [x0, x0 + width) x [y0, y0 + rows) (y upwards) of a glyph
// whose bitmap's lower-left corner is (left, bottom); spans come relative to that corner,
// oversampled or not.
struct PartTarget {
  unsigned char* pixels;  // width x rows, top row first
  long x0, y0;
  int width, rows;
  long left, bottom;
  bool oversampled;
};

// Spans into the part's pixels: coverage as it stands, or, oversampled (outlines whose contours
// overlap), averaged as the engine does: each sample adds its rounded share, a full pixel ending
// at 255.
void PutSpans(int y, int count, const FT_Span* spans, void* user) {
  const PartTarget* t = static_cast<const PartTarget*>(user);
  const long py = (t->oversampled ? y / kOversample : y) + t->bottom;
  const long row = t->y0 + t->rows - 1 - py;
  if (row < 0 || row >= t->rows) return;
  unsigned char* line = t->pixels + static_cast<size_t>(row) * t->width;
  for (; count > 0; --count, ++spans) {
    if (!t->oversampled) {
      const long x = spans->x + t->left;
      const long begin = std::max(x, t->x0), end = std::min(x + spans->len, t->x0 + t->width);
      if (begin < end) std::memset(line + (begin - t->x0), spans->coverage, static_cast<size_t>(end - begin));
      continue;
    }
    const unsigned cover = (spans->coverage + kOversample * kOversample / 2) / (kOversample * kOversample);
    for (long x = spans->x; x < spans->x + spans->len; ++x) {
      const long column = x / kOversample + t->left - t->x0;
      if (column < 0 || column >= t->width) continue;
      const unsigned sum = line[column] + cover;
      line[column] = static_cast<unsigned char>(sum - (sum >> 8));
    }
  }
}

// Renders the part of the outline whose bitmap's lower-left corner is (left, bottom) into the
// target's zeroed pixels, equal to those pixels of the whole bitmap: the outline is moved as
// the engine moves it for the whole bitmap, and only the rows of the part and the columns up
// to its right edge are rasterised (from the glyph's left edge, which carries the coverage of
// each row into the part). The outline is the caller's copy.
bool RenderPart(FT_Outline* outline, PartTarget* target) {
  FT_Outline_Translate(outline, -target->left * 64, -target->bottom * 64);
  const long scale = target->oversampled ? kOversample : 1;
  if (target->oversampled) {
    for (int i = 0; i < outline->n_points; ++i) {
      outline->points[i].x *= kOversample;
      outline->points[i].y *= kOversample;
    }
  }
  FT_Raster_Params params;
  std::memset(&params, 0, sizeof params);
  params.source = outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = PutSpans;
  params.user = target;
  params.clip_box.xMin = 0;
  params.clip_box.yMin = (target->y0 - target->bottom) * scale;
  params.clip_box.xMax = (target->x0 + target->width - target->left) * scale;
  params.clip_box.yMax = (target->y0 + target->rows - target->bottom) * scale;
  return FT_Outline_Render(FontFreeType::Library(), outline, &params) == 0;
}

}  // namespace

// With the text's record, a glyph costs at most what the blit can show of it: its box is
// looked at first, a glyph wholly outside the window is skipped, one wholly inside is
// rendered whole, and of one across the window's edge only the part inside is rendered.
// Without the record the blit's window is unknown and every glyph is handed over whole.
void FontFreeType::Draw(UnixFontBlit blit, FI_TextInfo* info, void* target, int width, int height) {
  if (blit == nullptr) return;
  long windowLeft = 0, windowTop = 0, windowRight = 0, windowBottom = 0;
  const bool windowed =
      info != nullptr && BlitWindow(info, width, height, &windowLeft, &windowTop, &windowRight, &windowBottom);
  std::vector<unsigned char> packed;
  for (int i = 0; i < mGlyphCount; ++i) {
    const LaidOutGlyph& g = mGlyphs[i];
    const GlyphCache* entry = CacheEntry(g.mIndex);
    if (entry == nullptr || entry->mGlyph == nullptr) continue;
    FT_Glyph copy = nullptr;
    if (FT_Glyph_Copy(entry->mGlyph, &copy) != 0) continue;
    FT_Vector position{g.mX, g.mY};
    FT_Vector_Transform(&position, &mTransform);
    if (FT_Glyph_Transform(copy, &mTransform, &position) != 0) {
      FT_Done_Glyph(copy);
      continue;
    }
    if (info != nullptr && copy->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(copy)->outline;
      FT_BBox box;
      FT_Outline_Get_CBox(outline, &box);
      // The glyph's bitmap in whole pixels (y upwards), as the engine would make it; its row r
      // lands on the target's row origin y - 1 - (its y).
      const long left = FloorPixel(box.xMin), right = CeilPixel(box.xMax);
      const long bottom = FloorPixel(box.yMin), top = CeilPixel(box.yMax);
      const bool overlapping = (outline->flags & FT_OUTLINE_OVERLAP) != 0;
      const long scale = overlapping ? kOversample : 1;
      const long x0 = std::max(left, windowLeft), x1 = std::min(right, windowRight);
      const long y0 = std::max(bottom, -windowBottom), y1 = std::min(top, -windowTop);
      const bool refused = left < kMinPixel || right > kMaxPixel || bottom < kMinPixel || top > kMaxPixel ||
                           (overlapping && (right - left) * kOversample > kMaxSpanPosition);
      if (!windowed || refused || x0 >= x1 || y0 >= y1) {
        FT_Done_Glyph(copy);
        continue;
      }
      if (x0 != left || x1 != right || y0 != bottom || y1 != top) {
        if ((x1 - left) * scale > kMaxSpanPosition) {
          FT_Done_Glyph(copy);
          continue;
        }
        PartTarget part{nullptr, x0,     y0,         static_cast<int>(x1 - x0), static_cast<int>(y1 - y0),
                        left,    bottom, overlapping};
        packed.assign(static_cast<size_t>(part.width) * part.rows, 0);
        part.pixels = packed.data();
        if (RenderPart(outline, &part))
          blit(info, part.pixels, static_cast<int>(x0), static_cast<int>(-y1), part.width, part.rows, target, width,
               height);
        FT_Done_Glyph(copy);
        continue;
      }
    }
    if (FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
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
