// Text elements: texture sizes, registration point and line layout with a box font whose
// metrics the test sets; rendering times; copies with their own font; colour; a text made
// without a context; and DejaVu glyphs read back from Mesa against FreeType's own rendering.
#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <sstream>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CText.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "draw/DrawTestSupport.h"
#include "texture/TextureTestSupport.h"

namespace Host = Plovix::Tessel::Host;
using gltest::Rgba;

namespace {

Glib::ustring gBoxFont = "/PX/Base/Fonts/Box.ttf";
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Text : public testing::Test {
 protected:
  void SetUp() override {
    // 10 pixels per character; ascent 10, descent -3.
    Host::RegisterBoxFont(gBoxFont, Host::BoxFontMetrics{10, 10, -3, 13});
    texturetest::InitContext();
    Host::ClearDrawnStrings();
  }
  static boost::shared_ptr<CText> Make(const Glib::ustring& text) {
    return boost::shared_ptr<CText>(new CText(text, gBoxFont, 12));
  }
  static int TexWidth(CText& t) { return static_cast<CTexturedChunk&>(*t.getChunks()[0]).mVertices[1].x.toInt(); }
  static int TexHeight(CText& t) { return static_cast<CTexturedChunk&>(*t.getChunks()[0]).mVertices[0].y.toInt(); }
};

}  // namespace

TEST_F(Text, OneLineTextureAndRegistrationPoint) {
  auto t = Make("ABCDEFG");  // 70 pixels
  EXPECT_EQ(128, TexWidth(*t));
  EXPECT_EQ(16, TexHeight(*t));
  EXPECT_EQ(tFixed(), t->getReg().x);
  EXPECT_EQ(tFixed::FromInt(6), t->getReg().y);
  EXPECT_EQ(70, t->getStringWidth());
  EXPECT_EQ(10, t->getFontCapHeight());

  // Past 512 pixels the texture and the surface stop at 512.
  auto wide = Make(Glib::ustring(60, 'W'));
  EXPECT_EQ(512, TexWidth(*wide));
  EXPECT_EQ(1u, CText::nextHighestPowerOfTwo(0));
  EXPECT_EQ(64u, CText::nextHighestPowerOfTwo(64));
  EXPECT_EQ(128u, CText::nextHighestPowerOfTwo(65));
}

TEST_F(Text, LinesInABox) {
  struct Case {
    const char* text;
    int width, height, justification;
    std::vector<Host::DrawnString> lines;
  } cases[] = {
      {"ABCDEF", 100, 40, 0, {{"ABCDEF", 0, 0}}},
      {"ABCDEF", 100, 40, 1, {{"ABCDEF", 20, 0}}},
      {"ABCDEF", 100, 40, 2, {{"ABCDEF", 40, 0}}},
      // The space that breaks is on neither line...
      {"AAA BBB", 35, 40, 0, {{"AAA", 0, 0}, {"BBB", 0, 13}}},
      // ...unless it ends the text; then the layout ends with it.
      {"AAA BBB ", 35, 40, 0, {{"AAA", 0, 0}, {"BBB ", 0, 13}}},
      {"AA BB CC", 55, 40, 0, {{"AA BB", 0, 0}, {"CC", 0, 13}}},
      // A word wider than the box is never split.
      {"ABCDEFGHIJKL", 50, 40, 0, {{"ABCDEFGHIJKL", 0, 0}}},
      {"A ABCDEFGHIJKL B", 50, 60, 1, {{"A", 20, 0}, {"ABCDEFGHIJKL", -35, 13}, {"B", 20, 26}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = Make(c.text);
    t->mJustification = c.justification;
    t->forceRectSize(c.width, c.height);
    Host::ClearDrawnStrings();
    t->getChunks();
    const std::vector<Host::DrawnString> drawn = Host::DrawnStrings();
    ASSERT_EQ(c.lines.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(c.lines[i].text, drawn[i].text);
      EXPECT_EQ(c.lines[i].x, drawn[i].x);
      EXPECT_EQ(c.lines[i].y, drawn[i].y);
    }
  }
  auto boxed = Make("AB");
  boxed->forceRectSize(100, 40);
  EXPECT_EQ(128, TexWidth(*boxed));
  EXPECT_EQ(64, TexHeight(*boxed));
}

TEST_F(Text, RendersAtOnceWhenManagedElseOnDemand) {
  auto t = Make("AB");
  gltest::ResetCalls();
  t->setText("ABC");
  EXPECT_EQ(0, gltest::Calls().texImage);
  t->getChunks();
  EXPECT_EQ(1, gltest::Calls().texImage);
  CDrawManager::Instance()->add(t);
  t->setText("ABCD");
  EXPECT_EQ(2, gltest::Calls().texImage);
  EXPECT_EQ(64, TexWidth(*t));  // 40 pixels
  // Alpha alone does not render again.
  t->alphaTo(10);
  EXPECT_EQ(2, gltest::Calls().texImage);
  // An empty string renders nothing and keeps the texture.
  t->setText("");
  EXPECT_EQ(2, gltest::Calls().texImage);
  EXPECT_EQ(64, TexWidth(*t));
}

TEST_F(Text, CopyLoadsItsOwnFont) {
  boost::shared_ptr<CText> copy;
  {
    auto source = Make("ABC");
    source->getChunks();
    EXPECT_EQ(1, Host::LiveFonts());
    copy.reset(new CText(*source));
  }
  EXPECT_EQ(0, Host::LiveFonts());
  Host::ClearDrawnStrings();
  copy->getChunks();
  EXPECT_EQ(1, Host::LiveFonts());
  ASSERT_EQ(1u, Host::DrawnStrings().size());
  EXPECT_EQ(32, TexWidth(*copy));
  copy.reset();
  EXPECT_EQ(0, Host::LiveFonts());
}

TEST_F(Text, ColourIsRenderedIntoGlyphsAndBackground) {
  auto t = Make("A");
  t->setColor(tColor{0, 255, 0, 255});
  t->moveTo(tVect2{tFixed::FromInt(8), tFixed::FromInt(20)});
  CGraphics2D::Instance()->clearBuffer();
  // Blending and the alpha test off: the transparent texels show their colour too.
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  t->draw(nullptr);
  const gltest::Image frame = gltest::ReadFrame();
  EXPECT_EQ((Rgba{0, 255, 0, 255}), frame.At(12, 25));  // inside the box glyph
  EXPECT_EQ((Rgba{0, 255, 0, 0}), frame.At(20, 25));    // beside it, transparent
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
}

// The font service lays its pixels out as ARGB words (bytes B, G, R, A); the texture must
// hold R, G, B, A, or red shows blue and blue shows red.
TEST_F(Text, TextureAndScreenShowTheColourAsked) {
  const tColor colours[] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {0x30, 0x90, 0xE0, 255}, {0xE0, 0x40, 0x10, 0xA0}};
  for (const tColor& c : colours) {
    SCOPED_TRACE(testing::Message() << (Rgba{c.r, c.g, c.b, c.a}));
    auto t = Make("A");  // one 9 x 10 glyph at the top-left of a 16 x 16 texture
    t->setColor(c);
    t->moveTo(tVect2{tFixed::FromInt(8), tFixed::FromInt(20)});
    const CTexturedChunk& quad = static_cast<CTexturedChunk&>(*t->getChunks()[0]);
    ASSERT_EQ(16, TexWidth(*t));
    ASSERT_EQ(16, TexHeight(*t));
    // Every texel as uploaded: glyph and transparent background in the same colour.
    glDisable(GL_ALPHA_TEST);
    texturetest::DrawTexture(quad.mTextureId);
    glEnable(GL_ALPHA_TEST);
    texturetest::ExpectEveryPixel(gltest::ReadFrame(), 16, 16, [&](int column, int row) {
      return Rgba{c.r, c.g, c.b, static_cast<uint8_t>(column < 9 && row < 10 ? c.a : 0)};
    });

    // Batched by the draw manager, blended over black.
    CDrawManager::Instance()->add(t);
    const gltest::Image frame = drawtest::DrawFrame();
    CDrawManager::Instance()->remove(t);
    const Rgba glyph = frame.At(12, 25);
    const uint8_t want[] = {c.r, c.g, c.b}, got[] = {glyph.r, glyph.g, glyph.b};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(want[i] * c.a / 255.0, got[i], 1.0) << "channel " << i << " " << glyph;
    const Rgba beside = frame.At(20, 25);  // the transparent texels leave the black alone
    EXPECT_EQ(0, beside.r + beside.g + beside.b) << beside;
  }
  // A texture of fewer pixels than a block of the conversion: 2 x 2, all glyph.
  const tColor c = colours[3];
  auto t = Make("A");
  t->setColor(c);
  t->forceRectSize(2, 2);
  ASSERT_EQ(2, TexWidth(*t));
  glDisable(GL_ALPHA_TEST);
  texturetest::DrawTexture(static_cast<CTexturedChunk&>(*t->getChunks()[0]).mTextureId);
  glEnable(GL_ALPHA_TEST);
  texturetest::ExpectEveryPixel(gltest::ReadFrame(), 2, 2, [&](int, int) { return Rgba{c.r, c.g, c.b, c.a}; });
}

TEST(TextWithoutContext, ItsTextureNameIsZeroAndTheListsSaySo) {
  Host::RegisterBoxFont(gBoxFont, Host::BoxFontMetrics{10, 10, -3, 13});
  boost::shared_ptr<CText> t(new CText("AB", gBoxFont, 12));
  EXPECT_EQ(0u, static_cast<CTexturedChunk&>(*t->getChunks()[0]).mTextureId);
  Host::ClearCapturedAsserts();
  CDrawManager::Instance()->add(t);
  bool reported = false;
  for (const std::string& a : Host::CapturedAsserts())
    reported |= a.find("CTexturedDrawList::add adding item with no TextureId") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(Text, DejaVuGlyphsMatchFreeTypesOwnRendering) {
  std::ifstream font(kDejaVu, std::ios::binary);
  if (!font) GTEST_SKIP() << kDejaVu << " is not installed (fonts-dejavu-core)";
  std::stringstream bytes;
  bytes << font.rdbuf();
  Glib::ustring path = "/PX/Base/Fonts/DejaVuSans.ttf";
  pxtest::WriteFile(path, bytes.str());
  const Glib::ustring text = "Hello, 2D!";
  const int size = 16;
  boost::shared_ptr<CText> t(new CText(text, path, size));
  const Plovix::Tessel::tFontMetrics metrics = t->getFontMetrics();
  t->moveTo(tVect2{tFixed(), tFixed::FromInt(20)});  // the baseline's left end
  CGraphics2D::Instance()->clearBuffer();
  t->draw(nullptr);
  const gltest::Image frame = gltest::SaveFrame("Text_DejaVu");

  // FreeType alone: coverage of the same string, baseline at row `ascent` from the top.
  FT_Library library;
  FT_Face face;
  ASSERT_EQ(0, FT_Init_FreeType(&library));
  const std::string keep = bytes.str();  // FreeType reads the face from it
  ASSERT_EQ(0, FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(keep.data()),
                                  static_cast<FT_Long>(keep.size()), 0, &face));
  FT_Set_Pixel_Sizes(face, 0, size);
  const int w = texturetest::kSurfaceWidth, h = 64;
  std::vector<int> coverage(w * h, 0);
  int pen = 0;
  for (gunichar c : text) {
    ASSERT_EQ(0, FT_Load_Char(face, c, FT_LOAD_RENDER));
    const FT_Bitmap& b = face->glyph->bitmap;
    for (unsigned row = 0; row < b.rows; ++row)
      for (unsigned col = 0; col < b.width; ++col) {
        const int x = pen + face->glyph->bitmap_left + int(col),
                  y = metrics.ascent - face->glyph->bitmap_top + int(row);
        if (x >= 0 && x < w && y >= 0 && y < h)
          coverage[y * w + x] = std::max(coverage[y * w + x], int(b.buffer[row * b.pitch + col]));
      }
    pen += face->glyph->advance.x >> 6;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  // White over black: each pixel's red is the glyph's coverage.
  int inked = 0, worst = 0;
  for (int row = 0; row < 2 * size; ++row)
    for (int x = 0; x < w; ++x) {
      const int screenY = 20 + metrics.ascent - 1 - row;  // the baseline at y 20
      if (screenY < 0) continue;
      const int want = coverage[row * w + x];
      inked += want > 0;
      worst = std::max(worst, std::abs(want - frame.At(x, screenY).r));
    }
  EXPECT_GT(inked, 100);
  EXPECT_LE(worst, 1);
}
