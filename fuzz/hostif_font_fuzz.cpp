// Fuzzes the platform layer's fonts: a font file cut from the input is laid out and drawn into
// a 320 x 240 frame. Every bitmap the font hands to the blit lies inside the clip rectangle
// and the frame (a glyph costs what can show of it, however far it reaches), and when every
// glyph is small enough to render whole and the engine renders it, the frame is the same as the
// whole bitmaps give.
// Input: 8 bytes (point size, angle in two bytes, origin x and y, three character codes),
// then the font file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzFiles.h"
#include "SIPlayerGraphics.h"
#include "text/FontFreeType.h"
#include "text/TextBlit.h"

namespace {

const char kFont[] = "/d/f.ttf";
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Whole bitmaps are only compared for glyphs up to this many pixels a side.
constexpr long kWholeSide = 1024;

struct Whole {
  int left, top, width, rows;
  std::vector<unsigned char> pixels;
};
std::vector<Whole>* gWhole = nullptr;

void Keep(FI_TextInfo*, unsigned char* pixels, int left, int top, int width, int rows, void*, int, int) {
  gWhole->push_back({left, top, width, rows, std::vector<unsigned char>(pixels, pixels + width * rows)});
}

void InsideWindow(FI_TextInfo* info, unsigned char* pixels, int left, int top, int width, int rows, void* target,
                  int targetWidth, int targetHeight) {
  const long x = info->mX + left, y = info->mY + top;
  if (x < info->mClipLeft || x < 0 || x + width > info->mClipRight || x + width > targetWidth || y < info->mClipTop ||
      y < 0 || y + rows > info->mClipBottom || y + rows > targetHeight)
    abort();
  BlitToFrameBuf(info, pixels, left, top, width, rows, target, targetWidth, targetHeight);
}

// Whether every laid-out glyph, turned and placed as the draw does, is at most kWholeSide
// pixels a side and has a whole bitmap. The engine refuses a whole bitmap when one pixel row
// holds more edge cells than its rasteriser's fixed pool (a long, nearly flat edge); the draw
// never rasterises rows outside the window, so it rightly shows the rows of such a glyph that
// lie inside, which the whole bitmaps cannot give.
bool WholeGlyphs(const FontFreeType& font) {
  for (int i = 0; i < font.GlyphCount(); ++i) {
    const FontFreeType::LaidOutGlyph& g = font.Glyphs()[i];
    const GlyphCache* entry = font.CacheEntry(g.mIndex);
    if (entry == nullptr || entry->mGlyph == nullptr) continue;
    FT_Glyph copy = nullptr;
    if (FT_Glyph_Copy(entry->mGlyph, &copy) != 0) return false;
    FT_Matrix matrix = font.Transform();
    FT_Vector position{g.mX, g.mY};
    FT_Vector_Transform(&position, &matrix);
    FT_Glyph_Transform(copy, &matrix, &position);
    FT_BBox box;
    FT_Glyph_Get_CBox(copy, FT_GLYPH_BBOX_PIXELS, &box);
    const bool whole = box.xMax - box.xMin <= kWholeSide && box.yMax - box.yMin <= kWholeSide &&
                       FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0;
    FT_Done_Glyph(copy);
    if (!whole) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzfiles::MakeRoot();
  return FontFreeType::Init() == 1 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  fuzzfiles::Put(kFont, data + 8, size - 8);
  FontFreeType* font = FontFreeType::FindFont(SI_FlashString(kFont));
  if (font == nullptr) return 0;
  const int points = 1 + data[0] % 128;
  const int angle = (data[1] | data[2] << 8) % 360;
  FI_TextInfo info{};
  info.mX = static_cast<int16_t>(static_cast<int8_t>(data[3]) * 3 + kWidth / 2);
  info.mY = static_cast<int16_t>(static_cast<int8_t>(data[4]) * 2 + kHeight / 2);
  info.mClipLeft = static_cast<int16_t>(data[5] & 0x80 ? 20 : -1000);
  info.mClipRight = static_cast<int16_t>(data[6] & 0x80 ? 300 : 1000);
  info.mClipTop = static_cast<int16_t>(data[7] & 0x80 ? 10 : -1000);
  info.mClipBottom = 1000;
  info.mRed = 255;
  const unsigned char text[] = {data[5], data[6], data[7]};
  font->Layout(text, 3, points, angle);
  std::vector<uint32_t> drawn(kWidth * kHeight, 0);
  font->Draw(InsideWindow, &info, drawn.data(), kWidth, kHeight);
  if (WholeGlyphs(*font)) {
    std::vector<Whole> whole;
    gWhole = &whole;
    font->Draw(Keep, nullptr, nullptr, 0, 0);
    gWhole = nullptr;
    std::vector<uint32_t> expected(kWidth * kHeight, 0);
    for (Whole& w : whole)
      BlitToFrameBuf(&info, w.pixels.data(), w.left, w.top, w.width, w.rows, expected.data(), kWidth, kHeight);
    if (expected != drawn) abort();
  }
  delete font;
  return 0;
}
