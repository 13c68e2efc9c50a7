// Labels and image holders on the real 2D library: keys and their defaults, the label's
// text width word, visibility, moves, copies, and each drawn for a person.
#include <gtest/gtest.h>

#include <Sparvo2D/CDrawManager.h>
#include <SparvoJSON/SystemData.h>
#include <SparvoUI/CStdImgHolder.h>
#include <SparvoUI/CStdLabel.h>
#include "UITestSupport.h"

using BaseUI::CStdImgHolder;
using BaseUI::CStdLabel;
using uitest::Parse;

namespace {

// Only InitContext runs before each test, so each test writes the image files it needs itself.
class LabelImage : public testing::Test {
 protected:
  void SetUp() override { uitest::InitContext(); }
};

// LitPixels counts bright pixels, those with every channel above 128, such as white text.
int LitPixels(const gltest::Image& image) {
  int n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const gltest::Rgba p = image.At(x, y);
      if (p.r > 128 && p.g > 128 && p.b > 128) ++n;
    }
  return n;
}

// GreenPixels counts pixels that are mostly green: green above 128 with red and blue below 64.
// White text is therefore not counted.
int GreenPixels(const gltest::Image& image) {
  int n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const gltest::Rgba p = image.At(x, y);
      if (p.g > 128 && p.r < 64 && p.b < 64) ++n;
    }
  return n;
}

}  // namespace

TEST_F(LabelImage, LabelReadsItsKeys) {
  CStdLabel label(Parse(R"({"Type": "StdLabel", "Text": "Hello", "FontURL": "PXCurry.ttf", "FontSize": 276,
                            "Pos": [10, 20, 3], "FontColor": [255, 128, 511, 1], "Justification": "Right"})"));
  EXPECT_EQ("StdLabel", label.mTypeName);
  EXPECT_EQ("Hello", label.mpText->getText());
  EXPECT_EQ(tFixed::FromInt(10), label.mpText->getX());
  EXPECT_EQ(tFixed::FromInt(20), label.mpText->getY());
  EXPECT_EQ(tFixed::FromInt(3), label.mpText->getZ());
  const tColor c = label.mpText->getColor();
  // Each colour component keeps its low 8 bits: 511 is 511 - 256, which is 255.
  EXPECT_EQ((std::vector<int>{255, 128, 255, 1}), (std::vector<int>{c.r, c.g, c.b, c.a}));
  // "Right" gives 2, where "Left" gives 0 and centred gives 1.
  EXPECT_EQ(2, label.mpText->mJustification);
  EXPECT_EQ(tFixed::FromInt(10), label.mX);
  EXPECT_EQ(tFixed::FromInt(20), label.mY);
  ASSERT_GT(label.mpText->getStringWidth(), 0);
  // For a label, mThird holds the text's string width in fixed point, not a z.
  EXPECT_EQ(tFixed::FromInt(label.mpText->getStringWidth()), label.mThird);
  // The font size's low 8 bits: 276 is 20.
  CText reference;
  Glib::ustring font = CSystemData::Instance()->FindFont("PXCurry.ttf");
  reference.setFont(font);
  // The reference is set to 20 directly, so equal widths show the label used 276 as 20.
  reference.setSize(20);
  reference.setText("Hello");
  EXPECT_EQ(reference.getStringWidth(), label.mpText->getStringWidth());
}

TEST_F(LabelImage, LabelDefaults) {
  CStdLabel label(Parse(R"({"Type": "StdLabel", "Text": "default"})"));
  // The literal text "default" does not appear: the caption is empty, and the label's own copy of
  // the JSON also reads "" for "Text".
  EXPECT_EQ("", label.mpText->getText());
  EXPECT_EQ("", label.mJson["Text"].asString());
  const tColor c = label.mpText->getColor();
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), (std::vector<int>{c.r, c.g, c.b, c.a}));
  EXPECT_EQ(0, label.mpText->mJustification);
  EXPECT_EQ(tFixed(), label.mThird);
  // Visibility is left as the element has it: the widget's flag is never set.
  EXPECT_FALSE(label.mVisible);
  // IsVisible reports the element's state, which is true, while mVisible stays false.
  EXPECT_TRUE(label.IsVisible());

  // Without a "Text" key the caption is empty too.
  CStdLabel noText(Parse(R"({"Type": "StdLabel"})"));
  EXPECT_EQ("", noText.mpText->getText());
}

TEST_F(LabelImage, LabelTextWidthFollowsSetTextNotMoves) {
  CStdLabel label(Parse(R"({"Text": "Wide text", "FontURL": "PXCurry.ttf", "FontSize": 14})"));
  const tFixed wide = label.mThird;
  ASSERT_GT(wide, tFixed());
  label.MoveTo(tVect3{tFixed::FromInt(5), tFixed::FromInt(6), tFixed::FromInt(7)});
  // Moves leave mThird alone, because it tracks the text's width and not a position.
  EXPECT_EQ(wide, label.mThird);
  EXPECT_EQ(tFixed::FromInt(6), label.mY);
  label.MoveBy(tVect3{tFixed::FromInt(1), tFixed::FromInt(-2), tFixed()});
  // MoveTo set x to 5 and y to 6, and MoveBy adds 1 and -2, giving 6 and 4.
  EXPECT_EQ(tFixed::FromInt(6), label.mX);
  EXPECT_EQ(tFixed::FromInt(4), label.mY);
  label.SetText("");
  // Empty text has zero width, so SetText updates mThird.
  EXPECT_EQ(tFixed(), label.mThird);
  label.SetVisibility(false);
  EXPECT_FALSE(label.IsVisible());
  // SetVisibility changes both the element's state and the widget's flag.
  EXPECT_FALSE(label.mVisible);
}

TEST_F(LabelImage, LabelIsDrawnAndItsCopyIsItsOwn) {
  // The label is made on the heap so that deleting it can show whether the copy draws on its own.
  auto* label = new CStdLabel(Parse(
      R"({"Text": "Sparrow", "FontURL": "PXCurry.ttf", "FontSize": 20, "Pos": [20, 60, 0],
          "FontColor": [255, 255, 255, 255]})"));
  const int lit = LitPixels(uitest::DrawFrame("ui_label"));
  EXPECT_GT(lit, 20);
  CStdLabel copy(*label);
  EXPECT_NE(copy.mpText, label->mpText);
  // The copy is a separate element placed at the same y.
  EXPECT_EQ(label->mpText->getPos().y, copy.mpText->getPos().y);
  delete label;
  // The copy's element is registered on its own: still drawn once the source is gone.
  EXPECT_EQ(lit, LitPixels(uitest::DrawFrame()));
  CStdLabel other(Parse(R"({"Text": "Hi", "FontURL": "PXCurry.ttf", "FontSize": 20, "Pos": [20, 10, 0],
                            "FontColor": [255, 255, 255, 255]})"));
  // With "Hi" drawn as well, the frame holds more lit pixels than "Sparrow" alone.
  EXPECT_GT(LitPixels(uitest::DrawFrame()), lit);
  other = copy;
  // Assignment took the old "Hi" out; the target now shows the copy's text where it is.
  const gltest::Image frame = uitest::DrawFrame();
  int low = 0;
  // Rows 0 to 39 hold the "Hi" drawn at y 10 and none of the text at y 60, so no red there means
  // the old text left the draw manager.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < uitest::kWidth; ++x) low += frame.At(x, y).r > 128;
  EXPECT_EQ(0, low);
  EXPECT_EQ("Sparrow", other.mpText->getText());
}

TEST_F(LabelImage, CopyLooksLikeItsSource) {
  // The string has no closing brace, so each use can append "}" or more members.
  const std::string green = R"({"Text": "Sparrow", "FontURL": "PXCurry.ttf", "FontSize": 20, "Pos": [20, 60, 0],
                                "FontColor": [0, 255, 0, 255])";
  auto* source = new CStdLabel(Parse(green + "}"));
  const int shown = GreenPixels(uitest::DrawFrame());
  ASSERT_GT(shown, 20);
  CStdLabel copy(*source);
  delete source;
  // The copy alone draws the same green text, not a white one.
  const gltest::Image frame = uitest::DrawFrame();
  EXPECT_EQ(shown, GreenPixels(frame));
  // With no white pixels, the copy kept its source's green rather than falling back to another
  // colour.
  EXPECT_EQ(0, LitPixels(frame));
  // A hidden label copies hidden, by construction and by assignment.
  CStdLabel hidden(Parse(green + R"(, "IsVisible": false})"));
  CStdLabel hiddenCopy(hidden);
  EXPECT_FALSE(hiddenCopy.IsVisible());
  // Assigning from a hidden label makes the target hidden, but its colour still comes across, as
  // green 255 shows.
  copy = hidden;
  EXPECT_FALSE(copy.IsVisible());
  EXPECT_EQ(255, copy.mpText->getColor().g);
  // After the assignment, every green label left is hidden, so nothing green is drawn.
  EXPECT_EQ(0, GreenPixels(uitest::DrawFrame()));
}

// A label shows the colour its JSON asks for: full-coverage pixels exactly, edges as that
// colour's share over black, never a channel above it (red and blue swapped would be).
TEST_F(LabelImage, LabelShowsTheColourAsked) {
  const struct {
    const char* name;
    tColor colour;
  } cases[] = {{"red", {255, 0, 0, 255}}, {"blue", {0, 0, 255, 255}}, {"mixed", {0x30, 0x90, 0xE0, 255}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tColor k = c.colour;
    CStdLabel label(Parse(R"({"Text": "Sparrow", "FontURL": "PXCurry.ttf", "FontSize": 20, "Pos": [20, 60, 0],
                              "FontColor": [)" +
                          std::to_string(k.r) + ", " + std::to_string(k.g) + ", " + std::to_string(k.b) + ", 255]}"));
    const gltest::Image frame = uitest::DrawFrame(std::string("ui_label_") + c.name);
    // At least 20 pixels match the asked colour exactly. These come from the glyphs' fully covered
    // pixels.
    EXPECT_GT(uitest::CountColour(frame, uitest::Rgba(k), 0, 0, uitest::kWidth, uitest::kHeight), 20);
    int above = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const gltest::Rgba p = frame.At(x, y);
        // A pixel counts if any channel exceeds the asked colour's channel. Edges blended over
        // black never should, and swapping red and blue would break the "mixed" case.
        above += p.r > k.r || p.g > k.g || p.b > k.b;
      }
    EXPECT_EQ(0, above);
  }
}

TEST_F(LabelImage, ImageHolderLoadsFolderAndNameAndIsShown) {
  // Each image is 20 by 10 pixels, which is where the 200-pixel counts below come from.
  uitest::WriteSolidPNG(std::string(uitest::kDir) + "green.png", 20, 10, tColor{0, 255, 0, 255});
  uitest::WriteSolidPNG(std::string(uitest::kDir) + "white.png", 20, 10, tColor{255, 255, 255, 255});
  CStdImgHolder image(Parse(std::string(R"({"Type": "StdImgHolder", "RsrcPath": ")") + uitest::kDir +
                            R"(", "TextureURL": "green.png", "Pos": [30, 40, 2]})"));
  EXPECT_TRUE(image.mVisible);  // made visible explicitly
  // For an image holder, mThird holds the z from Pos, unlike a label's text width.
  EXPECT_EQ(tFixed::FromInt(2), image.mThird);
  EXPECT_EQ(tFixed::FromInt(20), image.mpImage->mWidth);
  const gltest::Image frame = uitest::DrawFrame("ui_image");
  // Exactly 200 pure green pixels means the whole 20 by 10 texture is drawn at its own size.
  EXPECT_EQ(200, uitest::CountColour(frame, uitest::Rgba({0, 255, 0, 255}), 0, 0, uitest::kWidth, uitest::kHeight));

  image.MoveBy(tVect3{tFixed::FromInt(1), tFixed::FromInt(1), tFixed::FromInt(1)});
  // Adding 1 to each axis moves z from 2 to 3 and y from 40 to 41.
  EXPECT_EQ(tFixed::FromInt(3), image.GetPosition().z);
  EXPECT_EQ(tFixed::FromInt(41), image.mY);
  image.SetTexture(std::string(uitest::kDir) + "white.png");  // used as given
  // The white texture replaces the green one and fills the same 200 pixels.
  EXPECT_EQ(200, LitPixels(uitest::DrawFrame()));
  image.SetVisibility(false);
  EXPECT_EQ(0, LitPixels(uitest::DrawFrame()));
}

TEST_F(LabelImage, ImageHolderKeys) {
  uitest::WriteSolidPNG(std::string(uitest::kDir) + "green.png", 20, 10, tColor{0, 255, 0, 255});
  CStdImgHolder image(Parse(std::string(R"({"RsrcPath": ")") + uitest::kDir +
                            R"(", "TextureURL": "green.png", "Reg": [4, 5], "IsVisible": false})"));
  // "Reg" reaches the image element as its x and y.
  EXPECT_EQ(tFixed::FromInt(4), image.mpImage->getReg().x);
  EXPECT_EQ(tFixed::FromInt(5), image.mpImage->getReg().y);
  EXPECT_FALSE(image.IsVisible());
  CStdImgHolder copy(image);
  EXPECT_NE(copy.mpImage, image.mpImage);
  // The copy has an image element of its own and keeps the hidden state.
  EXPECT_FALSE(copy.IsVisible());
}
