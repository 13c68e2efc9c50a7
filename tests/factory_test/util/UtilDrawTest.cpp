// CUtil's fills, graduated pattern and text lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "FactoryTestSupport.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "globals/Globals.h"
#include "util/Util.h"

using factorytest::Layer;
using namespace Plovix::Tessel;

namespace {
// p[3] is widened before the 24-bit shift so a high byte cannot land in an int's sign bit.
uint32_t Word(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Rows of the layer that hold `color` across the width, and rows untouched (0x5A5A5A5A).
std::string RowKinds(Layer& layer, uint32_t color) {
  std::string kinds;
  for (int y = 0; y < layer.surface.height; ++y) {
    char kind = '?';
    // Only the first and last pixel of a row are examined. The '-' test comes second, so a color
    // equal to the 0x5A fill reads as '-'.
    if (Word(layer.Pixel(0, y)) == color && Word(layer.Pixel(layer.surface.width - 1, y)) == color) kind = 'c';
    if (Word(layer.Pixel(0, y)) == 0x5A5A5A5Au && Word(layer.Pixel(layer.surface.width - 1, y)) == 0x5A5A5A5Au)
      kind = '-';
    kinds += kind;
  }
  return kinds;
}
}  // namespace

// MakeSolidColor fills rows from firstRow up to but not including height. A firstRow at or past
// height, or a negative one, fills nothing: {2, 6} fills rows 2 to 5.
TEST(TollgateUtilFill, RowsFromFirstRowToHeight) {
  struct Case {
    int firstRow, height;
    std::string kinds;  // per row of a 6-row layer
  } cases[] = {{0, 6, "cccccc"},   {2, 6, "--cccc"}, {6, 6, "------"},
               {100, 6, "------"}, {0, 3, "ccc---"}, {-1, 6, "------"}};
  for (const Case& c : cases) {
    // Five pixels make 20 bytes, plus 12 bytes of padding gives a pitch of 32.
    Layer layer(5, 6, 12);  // 12 bytes of padding per row stay as they were
    CUtil::MakeSolidColor(5, c.height, layer.surface.pitch, layer.surface.buffer, 0xff44cc00, c.firstRow);
    EXPECT_EQ(c.kinds, RowKinds(layer, 0xff44cc00)) << "firstRow " << c.firstRow << " height " << c.height;
    // Bytes 20 and up of each row are padding and must keep 0x5A.
    for (int y = 0; y < 6; ++y)
      for (int b = 20; b < layer.surface.pitch; ++b) ASSERT_EQ(0x5A, layer.pixels[y * layer.surface.pitch + b]);
  }
  Layer layer(4, 2);
  CUtil::MakeSolidColor(4, 2, 16, layer.surface.buffer, 0xffffffffffff0000ul, 0);  // 32 bits of an unsigned long
  // Only the low 32 bits are written, giving bytes 00, 00, FF, FF.
  EXPECT_EQ(0xffff0000u, Word(layer.Pixel(3, 1)));
  EXPECT_EQ(0x00, layer.Pixel(0, 0)[0]);  // bytes blue, green, red, alpha
  EXPECT_EQ(0xff, layer.Pixel(0, 0)[2]);
}

// The pattern row by row against python3, for a 240-row and a 600-row screen.
TEST(TollgateUtilGraduatedPattern, MatchesPython) {
  // The bands come from gHeight, so it is set to each screen's height before drawing.
  for (int H : {240, 600}) {
    gHeight = H;
    const int W = H == 240 ? 320 : 1024;
    Layer layer(W, H, 8);
    CUtil::MakeGraduatedPattern(W, H, layer.surface.pitch, layer.surface.buffer);
    // With Q = H/4 and v = (255·r/Q) mod 256, the quarters run grey, blue, green, red, and rows
    // H/2 and 3H/4 are black. With H 240, row 61 gives 255·61/60 = 259, which wraps to 3.
    std::ostringstream script;
    script << "H=" << H << "\nQ=H//4\n"
           << "for r in range(H):\n"
              "  v=(255*r//Q)%256\n"
              "  c=(v,v,v) if r<Q else (v,0,0) if r<H//2 else (0,0,0) if r in (H//2,3*H//4) else "
              "(0,v,0) if r<3*H//4 else (0,0,v)\n"
              "  print('%02x%02x%02x%02x'%(c[0],c[1],c[2],255))\n";
    std::istringstream expected(factorytest::Python(script.str()));
    std::string line;
    for (int y = 0; y < H; ++y) {
      ASSERT_TRUE(std::getline(expected, line)) << "python3 gave no row " << y;
      const uint32_t want = static_cast<uint32_t>(strtoul(line.c_str(), nullptr, 16));
      const uint32_t bgra = __builtin_bswap32(want);  // printed as bytes blue, green, red, alpha
      ASSERT_EQ(bgra, Word(layer.Pixel(0, y))) << "H " << H << " row " << y;
      ASSERT_EQ(bgra, Word(layer.Pixel(W - 1, y))) << "H " << H << " row " << y;
      // The byte just past each row's last pixel is padding and must stay 0x5A.
      ASSERT_EQ(0x5A, layer.pixels[static_cast<size_t>(y) * layer.surface.pitch + W * 4]);
    }
  }
}

// The bands follow gHeight, not the height argument. Row 239 gives 255·239/60 = 1015, which is 247
// after mod 256, in the red byte.
TEST(TollgateUtilGraduatedPattern, BandsFollowTheScreenNotTheArgument) {
  gHeight = 240;
  Layer layer(4, 240);
  CUtil::MakeGraduatedPattern(4, 240, 16, layer.surface.buffer);
  struct Row {
    int y;
    unsigned char b, g, r;
  } rows[] = {{0, 0, 0, 0},   {59, 250, 250, 250}, {60, 255, 0, 0}, {61, 3, 0, 0},
              {120, 0, 0, 0}, {180, 0, 0, 0},      {239, 0, 0, 247}};
  for (const Row& row : rows) {
    const unsigned char* p = layer.Pixel(2, row.y);
    EXPECT_EQ(row.b, p[0]) << row.y;
    EXPECT_EQ(row.g, p[1]) << row.y;
    EXPECT_EQ(row.r, p[2]) << row.y;
    EXPECT_EQ(255, p[3]) << row.y;
  }
  // A shorter layer on the same screen: its rows are the screen's first rows.
  Layer half(4, 120);
  // A 120-row call on a 240-row screen yields the first 120 rows of the full pattern rather than a
  // squeezed one.
  CUtil::MakeGraduatedPattern(4, 120, 16, half.surface.buffer);
  EXPECT_EQ(0, memcmp(half.pixels.data(), layer.pixels.data(), half.pixels.size()));
  Layer none(4, 2);
  // Zero width writes nothing.
  CUtil::MakeGraduatedPattern(0, 2, 16, none.surface.buffer);
  EXPECT_EQ(0x5A, none.pixels[0]);
}

// The pattern as a picture a person can open (PX_FACTORY_PICTURES names the folder).
TEST(TollgateUtilGraduatedPattern, WritesPictureOnRequest) {
  // The test is skipped unless the folder is named. Each pixel goes into the picture as the word
  // Word reads from the layer.
  const char* folder = std::getenv("PX_FACTORY_PICTURES");
  if (folder == nullptr) GTEST_SKIP() << "PX_FACTORY_PICTURES not set";
  gHeight = 240;
  Layer layer(320, 240);
  CUtil::MakeGraduatedPattern(320, 240, layer.surface.pitch, layer.surface.buffer);
  Host::Image image;
  image.width = 320;
  image.height = 240;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) image.pixels.push_back(Word(layer.Pixel(x, y)));
  EXPECT_TRUE(Host::WritePng(image, std::string(folder) + "/graduated_pattern_320x240.png"));
}

// SetUp loads the font, and line positions are multiples of its metrics height, which must be
// positive. It clears recorded font draws so each test sees only its own.
class TollgateUtilText : public ::testing::Test {
 protected:
  void SetUp() override {
    factorytest::LayProgram();
    ASSERT_NE(0u, mFont.LoadFont("Verdana.ttf", 14));
    mFont.GetFontMetrics(&metrics_);
    ASSERT_GT(metrics_.height, 0);
    Host::ClearFontDraws();
  }
  CFontMPI mFont;
  tFontMetrics metrics_ = {};
  CUtil mUtil;
};

TEST_F(TollgateUtilText, EraseLineCoversItsTextLinesOnly) {
  Layer layer;
  mUtil.EraseLine(mFont, layer.surface, 7, 0xff000000, 2);
  const int h = metrics_.height;
  const std::string kinds = RowKinds(layer, 0xff000000);
  EXPECT_EQ(std::string(7 * h, '-') + std::string(2 * h, 'c') + std::string(240 - 9 * h, '-'), kinds);
  // Lines reaching below the layer stop at its last row.
  Layer low;
  // Starting at the last whole line with five lines runs past the layer. The fill stops at its
  // last row, which is still filled.
  mUtil.EraseLine(mFont, low.surface, 240 / h - 1, 0xff000000, 5);
  EXPECT_EQ('c', RowKinds(low, 0xff000000).back());
}

TEST_F(TollgateUtilText, DisplayLineDrawsOverItsErasedLines) {
  Layer layer;
  Glib::ustring text("TEST PASSED");
  // One draw call places the text at x 0 and y 7h in the foreground color. Row 8h stays untouched
  // because only one line was covered.
  mUtil.DisplayLine(mFont, layer.surface, text, 7, 0xff000000, 0xff00ff00, 1);
  auto draws = Host::FontDraws();
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ("TEST PASSED", draws[0].text);
  EXPECT_EQ(0, draws[0].x);
  EXPECT_EQ(7 * metrics_.height, draws[0].y);
  EXPECT_EQ(0xff00ff00u, draws[0].color);
  int green = 0;
  for (int y = 7 * metrics_.height; y < 8 * metrics_.height; ++y)
    for (int x = 0; x < 320; ++x) green += Word(layer.Pixel(x, y)) == 0xff00ff00u;
  EXPECT_GT(green, 20);
  EXPECT_EQ(0x5A5A5A5Au, Word(layer.Pixel(0, 8 * metrics_.height)));
}

// The text is drawn in red whatever the arguments say, and the message plus a newline goes to
// debug output at level 2.
TEST_F(TollgateUtilText, DispErrorIsRedOnBlackAndTraced) {
  Layer layer;
  // gUtil points at the fixture's mUtil only for the call and is reset afterwards, because mUtil
  // ends with the fixture.
  gUtil = &mUtil;
  Host::ClearCapturedDebug();
  mUtil.DispError(mFont, layer.surface, "Error! Unable to read system configuration file", 7, 0xff000000, 2);
  gUtil = nullptr;
  auto draws = Host::FontDraws();
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ(0xffff0000u, draws[0].color);
  EXPECT_EQ(0xff000000u, Word(layer.Pixel(319, 8 * metrics_.height + 1)));  // the second line erased
  bool traced = false;
  for (const auto& line : Host::CapturedDebug())
    traced |= line.level == 2 && line.text == "Error! Unable to read system configuration file\n";
  EXPECT_TRUE(traced);
}
