// Device text entries through the player's table: fonts by family name, width, metrics, the
// coverage blend and clip, angles, drawing into the client's frame buffer, and a kept picture.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "SIPlayerGraphics.h"
#include "TestPlayer.h"
#include "library/SIInterface.h"
#include "text/FontFreeType.h"
#include "text/TextBlit.h"

namespace Host = Plovix::Tessel::Host;

namespace {
// Holds a family name in the shape CreateFont takes: text points into units and info points at
// text, so members must stay in this order and a Name must not be copied or outlive the call it is
// built for.
struct Name {
  std::u16string units;
  FI_Text text;
  FI_FontInfo info;
  // The length counts UTF-16 units, e.g. u"_sans" gives 5.
  explicit Name(const std::u16string& s) : units(s), text{units.data(), 0, static_cast<int>(s.size())}, info{&text} {}
};

// The characters stay where they are: literals, or strings that outlive the record.
FI_Text Ascii(const char* s) { return FI_Text{s, 0, static_cast<int>(std::strlen(s))}; }

FI_TextInfo Info(int x, int y, uint8_t r, uint8_t g, uint8_t b, int angle = 0) {
  FI_TextInfo info{};
  info.mX = static_cast<int16_t>(x);
  info.mY = static_cast<int16_t>(y);
  // Clip edges at ±1000 leave every target used in these tests wholly inside the clip, so only the
  // tests that set their own edges see clipping.
  info.mClipLeft = -1000;
  info.mClipRight = 1000;
  info.mClipTop = -1000;
  info.mClipBottom = 1000;
  info.mRed = r;
  info.mGreen = g;
  info.mBlue = b;
  info.mAngle = static_cast<int16_t>(angle);
  return info;
}

// Looks only at captured lines from module 0x400, and matches the whole text including its
// trailing newline.
bool Traced(const std::string& text) {
  for (const Host::DebugLine& line : Host::CapturedDebug())
    if (line.module == 0x400 && line.text == text) return true;
  return false;
}

class TextEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mPlayer.Start(false)); }
  // Creates a font and expects success; the family is narrowed unit by unit into a std::string
  // only for the failure message.
  void* Create(const std::u16string& family) {
    Name name(family);
    void* font = nullptr;
    EXPECT_EQ(1, t().CreateFont(&mPlayer.mMovie, &name.info, &font)) << std::string(family.begin(), family.end());
    return font;
  }
  const SI_TextRenderingFncs& t() { return mPlayer.mTables.text; }
  TestPlayer mPlayer;
};
}  // namespace

TEST_F(TextEntriesTest, GenericFamiliesMapToDeviceNamesAndUnknownOnesToTheDefaultFont) {
  const struct {
    std::u16string family;
    const char* mapped;
  } rows[] = {
      {u"_SANS", "Arial"}, {u"_serif", "Times New Roman"}, {u"_TypeWriter", "Courier New"}, {u"Verdana", "Verdana"}};
  for (const auto& row : rows) {
    // Cleared per row so trace lines from an earlier family cannot satisfy this row's checks.
    Host::ClearCapturedDebug();
    void* font = Create(row.family);
    ASSERT_NE(nullptr, font);
    // Creating a font also makes it the selected one.
    EXPECT_EQ(font, mPlayer.Hub()->mSelectedFont);
    EXPECT_TRUE(Traced(std::string("newFontName: ") + row.mapped + "\n")) << row.mapped;
    // Every family, generic or not, ends up on the same font file; only the traced name differs.
    EXPECT_TRUE(Traced("fontPath   : /PX/Base/Fonts/PXCurry.ttf\n"));
    EXPECT_STREQ("/PX/Base/Fonts/PXCurry.ttf", static_cast<UnixFont*>(font)->Path().c_str());
    // Each row destroys its font, so the next row starts with no font of its own.
    EXPECT_EQ(1, t().DestroyFont(&mPlayer.mMovie, font));
  }
}

TEST_F(TextEntriesTest, AFontFileThatDoesNotOpenCreatesNothingAndLeavesNoSelection) {
  void* first = Create(u"_sans");
  // The font file is overwritten after the first font was made, so the next creation fails while
  // first stays usable.
  pxtest::WriteFile("/PX/Base/Fonts/PXCurry.ttf", "not a font");
  Name name(u"_sans");
  // A sentinel out value: the failed creation must leave it untouched rather than writing null.
  void* font = reinterpret_cast<void*>(1);
  EXPECT_EQ(0, t().CreateFont(&mPlayer.mMovie, &name.info, &font));
  EXPECT_EQ(reinterpret_cast<void*>(1), font);
  // The failure also clears the selection that first held.
  EXPECT_EQ(nullptr, mPlayer.Hub()->mSelectedFont);
  FI_Text text = Ascii("abc");
  // With nothing selected the width entry answers 0 and leaves the sentinel 7 as it was.
  unsigned long width = 7;
  EXPECT_EQ(0, t().GetTextWidth(&mPlayer.mMovie, 12, &text, &width));
  EXPECT_EQ(7u, width);
  // A null font description fails as well.
  EXPECT_EQ(0, t().CreateFont(&mPlayer.mMovie, nullptr, &font));
  EXPECT_EQ(1, t().DestroyFont(&mPlayer.mMovie, first));
}

// Destroying the selected font clears the selection: the text entries then do nothing.
TEST_F(TextEntriesTest, DestroyedSelectedFontIsNoLongerUsed) {
  void* font = Create(u"_sans");
  // Selecting null is refused with 0 before the real font is selected again.
  EXPECT_EQ(0, t().SelectFont(&mPlayer.mMovie, nullptr));
  EXPECT_EQ(1, t().SelectFont(&mPlayer.mMovie, font));
  EXPECT_EQ(1, t().DestroyFont(&mPlayer.mMovie, font));
  EXPECT_EQ(nullptr, mPlayer.Hub()->mSelectedFont);
  FI_Text text = Ascii("abc");
  unsigned long width = 0;
  EXPECT_EQ(0, t().GetTextWidth(&mPlayer.mMovie, 12, &text, &width));
  short a = 0, d = 0;
  unsigned short third = 0;
  // No selection: metrics answer -1, while width and drawing below answer 0.
  EXPECT_EQ(-1, t().GetFontMetrics(&mPlayer.mMovie, 12, &a, &d, &third));
  FI_TextInfo info = Info(0, 0, 0, 0, 0);
  uint32_t pixel = 0;
  EXPECT_EQ(0, t().DeviceTextOut(&mPlayer.mMovie, 12, &text, &info, &pixel, 1, 1));
  // Destroying null is accepted and answers 1.
  EXPECT_EQ(1, t().DestroyFont(&mPlayer.mMovie, nullptr));
}

// The player may release the layer before it destroys its fonts.
TEST_F(TextEntriesTest, FontsOutliveTheLastHub) {
  void* font = Create(u"_sans");
  // The player is stopped first, so the font is destroyed through a movie with no client after the
  // last hub is gone.
  mPlayer.Stop();
  MM_Object orphan{mPlayer.mCallbackTables, nullptr};
  EXPECT_EQ(1, t().DestroyFont(&orphan, font));
  // Once that last font is destroyed, the shared FreeType library handle is null again.
  EXPECT_EQ(nullptr, FontFreeType::Library());
}

TEST_F(TextEntriesTest, WidthAndMetricsAreTheSelectedFonts) {
  void* font = Create(u"_sans");
  const std::string ascii = "Width 42";
  const std::u16string wide = u"Width 42";
  FI_Text narrow = Ascii(ascii.c_str());
  FI_Text utf16{wide.data(), kFI_EncodingUTF16, static_cast<int>(wide.size())};
  // Expected width comes straight from the font's own layout of the 8 bytes at size 18 and angle
  // 0.
  const int expected =
      static_cast<UnixFont*>(font)->Layout(reinterpret_cast<const unsigned char*>(ascii.data()), 8, 18, 0);
  unsigned long width = 0;
  EXPECT_EQ(1, t().GetTextWidth(&mPlayer.mMovie, 18, &narrow, &width));
  EXPECT_EQ(static_cast<unsigned long>(expected), width);
  EXPECT_GT(width, 40u);
  width = 0;
  // The UTF-16 text of the same characters must give the same width as the byte text.
  EXPECT_EQ(1, t().GetTextWidth(&mPlayer.mMovie, 18, &utf16, &width));
  EXPECT_EQ(static_cast<unsigned long>(expected), width);

  int a = 0, d = 0, third = 0;
  // Reference metrics taken from the font directly at size 30, for comparison with the entry's
  // answer.
  static_cast<UnixFont*>(font)->Metrics(30, a, d, third);
  short ascent = 0, descent = 0;
  unsigned short maxThird = 0;
  // The metrics entry answers 0 on success, unlike the width entry's 1.
  EXPECT_EQ(0, t().GetFontMetrics(&mPlayer.mMovie, 30, &ascent, &descent, &maxThird));
  EXPECT_EQ(a, ascent);
  EXPECT_EQ(d, descent);
  EXPECT_EQ(third, maxThird);
  EXPECT_GT(ascent, 20);
  t().DestroyFont(&mPlayer.mMovie, font);
}

// Each colour channel is (coverage × colour + (255 − coverage) × below) >> 8: at coverage 128 over
// 0xFF0000FF, red gives 128×255>>8 = 0x7F and blue 127×255>>8 = 0x7E.
TEST(BlitToFrameBuf, CoverageBlendsTheColourOverTheTarget) {
  const struct {
    uint8_t coverage;
    uint32_t below;
    uint8_t r, g, b;
    uint32_t expected;
  } rows[] = {
      {255, 0x00000000, 200, 100, 50, 0xFFC76331},  // 255 x c >> 8
      {255, 0x80FFFFFF, 255, 255, 255, 0xFFFEFEFE}, {128, 0xFF0000FF, 255, 0, 0, 0xFE7F007E},
      {0, 0x12345678, 255, 255, 255, 0x12345678},   {1, 0x00000000, 255, 255, 255, 0x01000000},
  };
  for (const auto& row : rows) {
    uint32_t pixel = row.below;
    unsigned char coverage = row.coverage;
    FI_TextInfo info = Info(0, 0, row.r, row.g, row.b);
    // A single 1 x 1 glyph cell at offset 0,0 on a 1 x 1 target.
    BlitToFrameBuf(&info, &coverage, 0, 0, 1, 1, &pixel, 1, 1);
    // Coverage 0 leaves the pixel exactly as it was, which the channel formula alone would not:
    // 0x34 would become 255×0x34>>8 = 0x33.
    EXPECT_EQ(row.expected, pixel) << int(row.coverage);
  }
}

// A 4 x 3 glyph of coverages 1..12 placed at (origin + left, origin + top) on a 6 x 5 target.
TEST(BlitToFrameBuf, ClipsToTheClipRectangleAndTheTarget) {
  // Coverage 255 − i over an empty target gives a pixel whose letter in the picture is 'a' + i, so
  // each letter names its glyph cell in row-major order.
  unsigned char glyph[12];
  for (int i = 0; i < 12; ++i) glyph[i] = static_cast<unsigned char>(255 - i);
  auto draw = [&](int x, int y, int left, int top, int clipL, int clipR, int clipT, int clipB) {
    std::vector<uint32_t> target(30, 0);
    FI_TextInfo info = Info(x, y, 255, 255, 255);
    info.mClipLeft = static_cast<int16_t>(clipL);
    info.mClipRight = static_cast<int16_t>(clipR);
    info.mClipTop = static_cast<int16_t>(clipT);
    info.mClipBottom = static_cast<int16_t>(clipB);
    BlitToFrameBuf(&info, glyph, left, top, 4, 3, target.data(), 6, 5);
    std::string picture;
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 6; ++col) {
        const uint32_t p = target[row * 6 + col];
        // Empty pixels print as '.', drawn ones as the letter derived from their alpha byte.
        picture += p == 0 ? "." : std::string(1, static_cast<char>('a' + (255 - (p >> 24)) % 26));
      }
      picture += "|";
    }
    return picture;
  };
  // Placement is origin plus offset: 3 − 2 = 1 and 4 − 3 = 1, so the glyph's corner sits at (1,
  // 1).
  EXPECT_EQ("......|.abcd.|.efgh.|.ijkl.|......|", draw(3, 4, -2, -3, 0, 6, 0, 5));
  // Clip left at 2: the glyph is drawn from its second column; right and bottom exclusive.
  EXPECT_EQ("......|..bc..|..fg..|......|......|", draw(1, 1, 0, 0, 2, 4, 0, 3));
  // Partly outside the target on every side.
  EXPECT_EQ("gh....|kl....|......|......|......|", draw(-2, -1, 0, 0, -50, 50, -50, 50));
  // At (4, 4) only the first glyph row fits, on the target's last row, and only its first two
  // columns, 4 and 5.
  EXPECT_EQ("......|......|......|......|....ab|", draw(4, 4, 0, 0, -50, 50, -50, 50));
  // Left and right clip edges are equal, so the clip is empty and nothing is drawn.
  EXPECT_EQ("......|......|......|......|......|", draw(1, 1, 0, 0, 3, 3, 0, 5));
}

// Each 16-bit unit keeps only its low byte: 0x0142 becomes 0x42 and 0x00E9 becomes 0xE9.
TEST(UTF16ToChar, KeepsTheLowByteOfEachUnit) {
  const uint16_t units[] = {'A', 0x0142, 0x00E9, 'z'};
  char* bytes = UTF16ToChar(reinterpret_cast<const char*>(units), 4);
  EXPECT_EQ(std::string("A\x42\xE9z"), std::string(bytes));
  delete[] bytes;
  // A null source still yields an empty string the caller must free with delete[].
  bytes = UTF16ToChar(nullptr, 3);
  EXPECT_STREQ("", bytes);
  delete[] bytes;
}

namespace {
// Draws s at size 16 centred on an opaque white target of the given size and returns the pixels,
// expecting the entry to answer 1.
std::vector<uint32_t> Draw(TestPlayer& player, const char* s, int angle, int width, int height) {
  std::vector<uint32_t> target(static_cast<size_t>(width) * height, 0xFFFFFFFF);
  FI_Text text = Ascii(s);
  FI_TextInfo info = Info(width / 2, height / 2, 20, 40, 160, angle);
  EXPECT_EQ(1, player.mTables.text.DeviceTextOut(&player.mMovie, 16, &text, &info, target.data(), width, height));
  return target;
}
}  // namespace

// The player's angles turn the other way: -90 and 270 lay the text out at 90 degrees.
TEST_F(TextEntriesTest, NegativeAnglesAreNormalisedAndTurnedRound) {
  void* font = Create(u"_sans");
  const std::vector<uint32_t> minus90 = Draw(mPlayer, "Up", -90, 64, 64);
  EXPECT_EQ(minus90, Draw(mPlayer, "Up", 270, 64, 64));
  std::vector<uint32_t> direct(64 * 64, 0xFFFFFFFF);
  FI_TextInfo info = Info(32, 32, 20, 40, 160);
  auto* unix = static_cast<UnixFont*>(font);
  // Laying out at 90 directly and drawing with the same blend reproduces what the entry drew for
  // −90.
  unix->Layout(reinterpret_cast<const unsigned char*>("Up"), 2, 16, 90);
  unix->Draw(BlitToFrameBuf, &info, direct.data(), 64, 64);
  EXPECT_EQ(direct, minus90);
  // Plus 90 turns the other way, so its pixels differ.
  EXPECT_NE(minus90, Draw(mPlayer, "Up", 90, 64, 64));
  t().DestroyFont(&mPlayer.mMovie, font);
}

// A null target with zero size sends the text to the client's frame buffer at the client's screen
// size.
TEST_F(TextEntriesTest, WithoutATargetTextGoesToTheClientsFrameBuffer) {
  void* font = Create(u"_sans");
  std::vector<uint32_t> frame(40 * 20, 0xFF000000);
  mPlayer.mClient.mFrameBuffer = frame.data();
  mPlayer.mClient.mScreenWidth = 40;
  mPlayer.mClient.mScreenHeight = 20;
  FI_Text text = Ascii("Hi");
  FI_TextInfo info = Info(2, 16, 255, 255, 255);
  EXPECT_EQ(1, t().DeviceTextOut(&mPlayer.mMovie, 14, &text, &info, nullptr, 0, 0));
  int lit = 0;
  for (uint32_t p : frame) lit += p != 0xFF000000;
  // More than 20 pixels must have changed from the black background.
  EXPECT_GT(lit, 20);
  mPlayer.mClient.mFrameBuffer = nullptr;
  // With no frame buffer set the entry still answers 1.
  EXPECT_EQ(1, t().DeviceTextOut(&mPlayer.mMovie, 14, &text, &info, nullptr, 0, 0));
  t().DestroyFont(&mPlayer.mMovie, font);
}

namespace {
// Writes the ARGB words as a PNG; a row stride of 0 lets libpng use the packed width.
void WritePng(const std::string& path, const std::vector<uint32_t>& argb, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;  // ARGB words in memory on a little-endian machine
  png_image_write_to_file(&image, path.c_str(), 0, argb.data(), 0, nullptr);
}

// Returns an empty vector when the file cannot be opened or decoded, so the comparison with a
// drawn picture then fails instead of reading garbage.
std::vector<uint32_t> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint32_t> pixels;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  // Asking for BGRA on read converts whatever the file holds into the same ARGB word layout the
  // drawing uses.
  image.format = PNG_FORMAT_BGRA;
  pixels.resize(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
  return pixels;
}
}  // namespace

// Kept as a picture a person can open (build tree); it must match the reviewed one.
TEST_F(TextEntriesTest, DrawnTextMatchesTheReviewedPicture) {
  void* font = Create(u"_sans");
  const int width = 240, height = 64;
  std::vector<uint32_t> target(static_cast<size_t>(width) * height, 0xFFF0F0E0);
  FI_Text text = Ascii("Hello, device text!");
  FI_TextInfo info = Info(8, 30, 200, 30, 30);
  info.mClipLeft = 0;
  info.mClipRight = 150;  // the text runs into the clip
  info.mClipTop = 0;
  info.mClipBottom = height;
  EXPECT_EQ(1, t().DeviceTextOut(&mPlayer.mMovie, 20, &text, &info, target.data(), width, height));
  FI_TextInfo turned = Info(220, 60, 20, 40, 160, -90);
  FI_Text up = Ascii("Up");
  EXPECT_EQ(1, t().DeviceTextOut(&mPlayer.mMovie, 20, &up, &turned, target.data(), width, height));
  // Written before any comparison, so a picture that no longer matches can still be opened and
  // compared with the reviewed one.
  WritePng(std::string(HOSTIF_PICTURES) + "/device_text.png", target, width, height);
  // Columns 150 to 199 lie at or right of the exclusive clip edge and left of the turned text, so
  // neither text may touch them.
  for (int y = 0; y < height; ++y)
    for (int x = 150; x < 200; ++x) EXPECT_EQ(0xFFF0F0E0, target[y * width + x]) << x << "," << y;
  const std::vector<uint32_t> reviewed = ReadPng(std::string(HOSTIF_REFERENCE_PICTURES) + "/device_text.png");
  // Whole-vector comparison; an unreadable reviewed picture gives an empty vector and fails here.
  EXPECT_TRUE(reviewed == target) << "differs from the reviewed picture; see " << HOSTIF_PICTURES;
  t().DestroyFont(&mPlayer.mMovie, font);
}
