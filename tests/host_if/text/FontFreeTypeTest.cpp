// FreeType fonts against FreeType called directly on the same file: advances, size metrics,
// glyph bitmaps at their places, the outline cache and glyphs that do not advance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "DeviceRootEnvironment.h"
#include "SIPlayerGraphics.h"
#include "text/FontFreeType.h"
#include "text/TextBlit.h"

namespace {
const char kFont[] = "/PX/Base/Fonts/PXCurry.ttf";

// The oracle: its own library and face on the same file.
class FreeTypeOracle {
 public:
  FreeTypeOracle() {
    FT_Init_FreeType(&mLibrary);
    FT_New_Face(mLibrary, pxtest::Host(kFont).c_str(), 0, &mFace);
  }
  ~FreeTypeOracle() {
    FT_Done_Face(mFace);
    FT_Done_FreeType(mLibrary);
  }
  void Size(int points) { FT_Set_Char_Size(mFace, 0, points * 64, 0, 0); }
  FT_Pos Advance(unsigned code) {
    FT_Load_Glyph(mFace, FT_Get_Char_Index(mFace, code), FT_LOAD_NO_BITMAP);
    return mFace->glyph->advance.x;
  }
  FT_Face mFace = nullptr;
  FT_Library mLibrary = nullptr;
};

struct Blitted {
  int left, top, width, rows;
  std::vector<unsigned char> pixels;
};
std::vector<Blitted>* gBlitted = nullptr;
void Capture(FI_TextInfo*, unsigned char* pixels, int left, int top, int width, int rows, void*, int, int) {
  gBlitted->push_back({left, top, width, rows, std::vector<unsigned char>(pixels, pixels + width * rows)});
}

class FontFreeTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, FontFreeType::Init());
    mFont = FontFreeType::FindFont(SI_FlashString(kFont));
    ASSERT_NE(nullptr, mFont);
    ASSERT_NE(nullptr, mOracle.mFace);
    gBlitted = &mBlitted;
  }
  void TearDown() override {
    delete mFont;
    FontFreeType::Clear();
  }
  FontFreeType* mFont = nullptr;
  FreeTypeOracle mOracle;
  std::vector<Blitted> mBlitted;
};
}  // namespace

TEST_F(FontFreeTypeTest, WidthIsTheSumOfFreeTypesAdvances) {
  for (const std::string text : {"Hello, World", "AVAVA", "iiii", "W"}) {
    for (int size : {0, 1, 8, 12, 24, 48}) {
      mOracle.Size(size < 2 ? 2 : size);
      FT_Pos pen = 0;
      for (unsigned char c : text) pen += mOracle.Advance(c);
      const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
      EXPECT_EQ(pen / 64, mFont->Layout(bytes, static_cast<int>(text.size()), size, 0)) << text << " " << size;
      std::vector<unsigned short> units(text.begin(), text.end());
      EXPECT_EQ(pen / 64, mFont->Layout(units.data(), static_cast<int>(units.size()), size, 30)) << text;
    }
  }
  EXPECT_EQ(0, mFont->Layout(static_cast<const unsigned char*>(nullptr), 3, 12, 0));
}

TEST_F(FontFreeTypeTest, MetricsFollowTheScaledSizeMetrics) {
  for (int size : {0, 7, 12, 33, 100}) {
    mOracle.Size(size < 2 ? 2 : size);
    const FT_Size_Metrics& m = mOracle.mFace->size->metrics;
    int ascent = -1, descent = -1, third = -1;
    EXPECT_EQ(0, mFont->Metrics(size, ascent, descent, third));
    EXPECT_EQ(m.ascender / 64, ascent) << size;
    EXPECT_EQ(((m.ascender % 64) - m.descender + 31) / 64, descent) << size;
    EXPECT_EQ(m.max_advance / 128, third) << size;
  }
}

// Each glyph is drawn where FreeType itself renders it when told the same transform and pen.
TEST_F(FontFreeTypeTest, GlyphBitmapsAreFreeTypesAtThePenPositions) {
  const std::string text = "Ag,j";
  for (int angle : {0, 90, 200}) {
    mBlitted.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    mFont->Layout(bytes, static_cast<int>(text.size()), 20, angle);
    mFont->Draw(Capture, nullptr, nullptr, 0, 0);
    ASSERT_EQ(text.size(), mBlitted.size()) << angle;

    mOracle.Size(20);
    FT_Matrix matrix = mFont->Transform();
    FT_Pos pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      FT_Vector delta{pen, 0};
      FT_Vector_Transform(&delta, &matrix);
      FT_Set_Transform(mOracle.mFace, &matrix, &delta);
      const FT_UInt index = FT_Get_Char_Index(mOracle.mFace, static_cast<unsigned char>(text[i]));
      ASSERT_EQ(0, FT_Load_Glyph(mOracle.mFace, index, FT_LOAD_NO_BITMAP));
      FT_Set_Transform(mOracle.mFace, nullptr, nullptr);
      const FT_Pos advance = mOracle.Advance(static_cast<unsigned char>(text[i]));
      FT_Set_Transform(mOracle.mFace, &matrix, &delta);
      FT_Load_Glyph(mOracle.mFace, index, FT_LOAD_NO_BITMAP | FT_LOAD_RENDER);
      const FT_GlyphSlot slot = mOracle.mFace->glyph;
      const Blitted& b = mBlitted[i];
      EXPECT_EQ(slot->bitmap_left, b.left) << angle << " " << i;
      EXPECT_EQ(-slot->bitmap_top, b.top) << angle << " " << i;
      ASSERT_EQ(static_cast<int>(slot->bitmap.width), b.width);
      ASSERT_EQ(static_cast<int>(slot->bitmap.rows), b.rows);
      for (int y = 0; y < b.rows; ++y)
        for (int x = 0; x < b.width; ++x)
          ASSERT_EQ(slot->bitmap.buffer[y * slot->bitmap.pitch + x], b.pixels[y * b.width + x]) << angle << " " << i;
      pen += advance;
    }
    FT_Set_Transform(mOracle.mFace, nullptr, nullptr);
  }
}

TEST_F(FontFreeTypeTest, TransformOfAnAngleUsesTheLayoutsConstant) {
  mFont->GetTxMatrix(90);
  const double radians = 90 * 2 * 3.14159 / 360;
  EXPECT_EQ(static_cast<FT_Fixed>(std::cos(radians) * 65536), mFont->Transform().xx);
  EXPECT_EQ(-65535, mFont->Transform().xy);  // not 65536: the constant is not pi
  EXPECT_EQ(65535, mFont->Transform().yx);
  mFont->GetTxMatrix(180);
  EXPECT_EQ(-65535, mFont->Transform().xx);
  EXPECT_EQ(-65535, mFont->Transform().yy);
  mFont->ResetTransform();
  EXPECT_EQ(0x10000, mFont->Transform().xx);
  EXPECT_EQ(0, mFont->Transform().yx);
}

// A cached outline is marked by moving it: a second layout at the same size keeps the mark
// (the glyph was not loaded again), a layout at a new size loads it afresh.
TEST_F(FontFreeTypeTest, OutlinesAreLoadedOncePerSize) {
  const unsigned char text[] = "abab";
  mFont->Layout(text, 4, 12, 0);
  const FT_UInt a = FT_Get_Char_Index(mOracle.mFace, 'a');
  const GlyphCache* entry = mFont->CacheEntry(a);
  ASSERT_NE(nullptr, entry);
  ASSERT_NE(nullptr, entry->mGlyph);
  EXPECT_EQ(12, entry->mSize);
  EXPECT_GE(entry->mAdvance, 64);
  FT_Vector far{64 * 1000, 0};
  FT_Glyph_Transform(entry->mGlyph, nullptr, &far);
  auto left = [&] {
    FT_BBox box;
    FT_Glyph_Get_CBox(mFont->CacheEntry(a)->mGlyph, FT_GLYPH_BBOX_PIXELS, &box);
    return box.xMin;
  };
  EXPECT_GT(left(), 900);
  mFont->Layout(text, 4, 12, 45);
  EXPECT_GT(left(), 900);
  mFont->Layout(text, 4, 13, 0);
  EXPECT_LT(left(), 10);
  EXPECT_EQ(13, mFont->CacheEntry(a)->mSize);
}

TEST_F(FontFreeTypeTest, AGlyphThatDoesNotAdvanceDrawsNothingAndAddsNoWidth) {
  mOracle.Size(24);
  ASSERT_EQ(0, mOracle.Advance(0x0301));  // combining acute accent
  const unsigned short withMark[] = {'e', 0x0301, 'e'};
  const unsigned short plain[] = {'e', 'e'};
  const int width = mFont->Layout(plain, 2, 24, 0);
  EXPECT_EQ(width, mFont->Layout(withMark, 3, 24, 0));
  mFont->Draw(Capture, nullptr, nullptr, 0, 0);
  EXPECT_EQ(2u, mBlitted.size());
  const GlyphCache* mark = mFont->CacheEntry(FT_Get_Char_Index(mOracle.mFace, 0x0301));
  ASSERT_NE(nullptr, mark);
  EXPECT_EQ(nullptr, mark->mGlyph);
  EXPECT_EQ(0, mark->mSize);
}

TEST_F(FontFreeTypeTest, CacheGrowsToTheGlyphIndexKeepingItsEntries) {
  const unsigned char text[] = "a";
  mFont->Layout(text, 1, 12, 0);
  const FT_UInt a = FT_Get_Char_Index(mOracle.mFace, 'a');
  const FT_Glyph kept = mFont->CacheEntry(a)->mGlyph;
  mFont->AllocCache(static_cast<int>(mOracle.mFace->num_glyphs) - 1);
  EXPECT_NE(nullptr, mFont->CacheEntry(static_cast<FT_UInt>(mOracle.mFace->num_glyphs) - 1));
  EXPECT_EQ(kept, mFont->CacheEntry(a)->mGlyph);
  mFont->Flush();
  EXPECT_EQ(0, mFont->GlyphCount());
  mFont->Draw(Capture, nullptr, nullptr, 0, 0);
  EXPECT_TRUE(mBlitted.empty());
}

TEST(FontFreeType, FilesThatDoNotOpenGiveNoFont) {
  EXPECT_EQ(nullptr, FontFreeType::FindFont(SI_FlashString("/PX/Base/Fonts/missing.ttf")));
  EXPECT_EQ(nullptr, FontFreeType::FindFont(SI_FlashString()));
  pxtest::WriteFile("/PX/Base/Fonts/bad.ttf", "not a font");
  EXPECT_EQ(nullptr, FontFreeType::FindFont("/PX/Base/Fonts", SI_FlashString("bad.ttf")));
  FontFreeType* font = FontFreeType::FindFont("/PX/Base/Fonts", SI_FlashString("PXCurry.ttf"));
  ASSERT_NE(nullptr, font);
  EXPECT_STREQ("/PX/Base/Fonts/PXCurry.ttf", font->Path().c_str());
  delete font;
  FontFreeType::Clear();
}

namespace {
// A font of make_font.py (three glyphs, A, B and C, reaching `reach` units at `unitsPerEm`)
// written into the device root; its logical path.
std::string MakeFont(const std::string& name, int unitsPerEm, int reach, bool overlap = false) {
  const std::string logical = "/PX/Base/Fonts/" + name;
  pxtest::MakeDirs("/PX/Base/Fonts");
  const std::string command = std::string(DEBIAN_PYTHON3) + " " HOSTIF_TEST_FIXTURES "/make_font.py '" +
                              pxtest::Host(logical) + "' " + std::to_string(unitsPerEm) + " " + std::to_string(reach) +
                              (overlap ? " overlap" : "");
  EXPECT_EQ(0, std::system(command.c_str())) << command;
  return logical;
}

FI_TextInfo TextInfo(int x, int y, int clipLeft, int clipRight, int clipTop, int clipBottom) {
  FI_TextInfo info{};
  info.mX = static_cast<int16_t>(x);
  info.mY = static_cast<int16_t>(y);
  info.mClipLeft = static_cast<int16_t>(clipLeft);
  info.mClipRight = static_cast<int16_t>(clipRight);
  info.mClipTop = static_cast<int16_t>(clipTop);
  info.mClipBottom = static_cast<int16_t>(clipBottom);
  info.mRed = 200;
  info.mGreen = 100;
  info.mBlue = 50;
  return info;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
}  // namespace

// Drawn through the text's window, every glyph gives the same pixels as its whole bitmap blitted
// there: glyphs across each edge of the target and of a clip rectangle, at several angles, in
// an ordinary font, in one whose glyphs are far larger than the target, and in one whose
// contours are marked as overlapping (which the engine oversamples).
TEST(FontFreeTypeWindow, PartlyVisibleGlyphsGiveTheirWholeBitmapsPixels) {
  const struct {
    std::string path;
    std::string text;
    int size;
  } fonts[] = {{kFont, "Ag,jW", 20},
               {MakeFont("big.ttf", 16, 500), "ABCA", 16},
               {MakeFont("overlap.ttf", 16, 300, true), "BACB", 12},
               {MakeFont("small-overlap.ttf", 1000, 700, true), "ABC", 30}};
  constexpr int kWidth = 96, kHeight = 64;
  const struct {
    int x, y, clipLeft, clipRight, clipTop, clipBottom;
  } places[] = {{48, 32, -1000, 1000, -1000, 1000},
                {-10, 20, -1000, 1000, -1000, 1000},
                {80, 5, 0, 96, 0, 64},
                {30, 70, 0, 96, 0, 64},
                {20, 30, 17, 61, 9, 40},
                {-300, 300, 0, 96, 0, 64},
                {60, -8, 5, 90, 3, 60}};
  ASSERT_EQ(1, FontFreeType::Init());
  gBlitted = nullptr;
  for (const auto& f : fonts) {
    FontFreeType* font = FontFreeType::FindFont(SI_FlashString(f.path.c_str()));
    ASSERT_NE(nullptr, font) << f.path;
    for (int angle : {0, 30, 90, 200}) {
      font->Layout(reinterpret_cast<const unsigned char*>(f.text.data()), static_cast<int>(f.text.size()), f.size,
                   angle);
      std::vector<Blitted> whole;
      gBlitted = &whole;
      font->Draw(Capture, nullptr, nullptr, 0, 0);
      for (const auto& p : places) {
        FI_TextInfo info = TextInfo(p.x, p.y, p.clipLeft, p.clipRight, p.clipTop, p.clipBottom);
        std::vector<uint32_t> expected(kWidth * kHeight, 0xFF102030);
        for (Blitted& b : whole)
          BlitToFrameBuf(&info, b.pixels.data(), b.left, b.top, b.width, b.rows, expected.data(), kWidth, kHeight);
        std::vector<uint32_t> drawn(kWidth * kHeight, 0xFF102030);
        font->Draw(BlitToFrameBuf, &info, drawn.data(), kWidth, kHeight);
        ASSERT_EQ(expected, drawn) << f.path << " angle " << angle << " at " << p.x << "," << p.y;
      }
    }
    delete font;
  }
  gBlitted = nullptr;
  FontFreeType::Clear();
}

// A glyph reaching a thousand em beyond its origin (16383 units at 16 per em) is drawn at
// 16 points into a 320 x 240 frame without its 32766-pixel-square bitmap: the peak of the
// process's resident memory grows by far less than one such bitmap (1 GB).
TEST(FontFreeTypeWindow, HugeGlyphCostsWhatTheFrameShows) {
  const std::string path = MakeFont("reach.ttf", 16, 16383);
  ASSERT_EQ(1, FontFreeType::Init());
  FontFreeType* font = FontFreeType::FindFont(SI_FlashString(path.c_str()));
  ASSERT_NE(nullptr, font);
  std::vector<uint32_t> frame(320 * 240, 0xFF000000);
  FI_TextInfo info = TextInfo(160, 120, 0, 320, 0, 240);
  const unsigned char text[] = "AAAA";
  const long before = PeakKilobytes();
  for (int angle : {0, 45}) {
    font->Layout(text, 4, 16, angle);
    font->Draw(BlitToFrameBuf, &info, frame.data(), 320, 240);
  }
  EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
  int lit = 0;
  for (uint32_t p : frame) lit += p != 0xFF000000;
  EXPECT_GT(lit, 0);
  delete font;
  FontFreeType::Clear();
}

// The library outlives a Clear while a font still holds a face (the last hub may go before
// the player destroys its fonts).
TEST(FontFreeType, LibraryStaysWhileFontsLive) {
  FontFreeType* font = FontFreeType::FindFont(SI_FlashString(kFont));
  ASSERT_NE(nullptr, font);
  FontFreeType::Clear();
  EXPECT_NE(nullptr, FontFreeType::Library());
  const unsigned char text[] = "ok";
  EXPECT_GT(font->Layout(text, 2, 12, 0), 0);
  delete font;
  EXPECT_EQ(nullptr, FontFreeType::Library());
}
