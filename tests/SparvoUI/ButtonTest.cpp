// Buttons on the real 2D library: the caption box and the caption's place from the actor's
// bounding box, defaults, states, moves, signed coordinates, animation time, copies.
#include <gtest/gtest.h>

#include <Sparvo2D/CDrawManager.h>
#include <SparvoJSON/SystemData.h>
#include <SparvoUI/CStdButton.h>
#include "UITestSupport.h"

using BaseUI::CStdButton;

namespace {

// Before every test, SetUp calls InitContext and then writes the "button.json" actor into
// uitest::kDir, so every Json() button below finds its actor there.
class Button : public testing::Test {
 protected:
  void SetUp() override {
    uitest::InitContext();
    uitest::WriteButtonActor();
  }
  // Json wraps the given members in a StdButton object that points at kDir and "button.json". A
  // comma goes before extra only when extra is not empty, so extra must be bare members without
  // braces: Json(R"("TabIndex": 7)") ends in "button.json", "TabIndex": 7}.
  static OZM::Value Json(const std::string& extra) {
    return uitest::Parse(std::string(R"({"Type": "StdButton", "RsrcPath": ")") + uitest::kDir +
                         R"(", "BtnJsonURL": "button.json")" + (extra.empty() ? "" : ", ") + extra + "}");
  }
  // CapHeight measures a font's cap height with a CText of its own, the value the caption's
  // expected y is computed from. The size is cast to unsigned char, so only its low 8 bits count:
  // 268 measures as 12.
  static int CapHeight(const char* font, int size) {
    CText t;
    Glib::ustring path = CSystemData::Instance()->FindFont(font);
    t.setFont(path);
    t.setSize(static_cast<unsigned char>(size));
    return t.getFontCapHeight();
  }
  // Count draws a frame and counts the pixels of exactly colour c over the whole frame. An
  // expectation of 60 * 30 therefore means the entire 60 by 30 actor box shows that colour.
  static int Count(tColor c) {
    return uitest::CountColour(uitest::DrawFrame(), uitest::Rgba(c), 0, 0, uitest::kWidth, uitest::kHeight);
  }
};

}  // namespace

TEST_F(Button, CaptionBoxAndPlaceFromTheActor) {
  OZM::Value json = Json(R"("Pos": [20, 30, 0], "BtnText": "Go")");
  CStdButton button(json);
  const tRect2 box = button.mpActor->getBoundingBoxAccurate();
  // The box edges are 16.16 fixed-point values, so shifting the raw difference right by 16 drops
  // the fraction: a box from x 20 to 80 gives 60.
  const int w = (box.x2 - box.x1).raw() >> 16, h = (box.y2 - box.y1).raw() >> 16;
  EXPECT_EQ(60, w);
  EXPECT_EQ(30, h);
  const int cap = CapHeight("KobiPropBold.ttf", 16);
  ASSERT_GT(cap, 0);
  EXPECT_EQ(tFixed::FromInt(20), button.mpCaption->getX());
  // The caption's y is the button's y plus (h + 1 - cap) / 2 in integer division. With h of 30 and
  // a cap of 11, (31 - 11) / 2 is 10, giving 40.
  EXPECT_EQ(tFixed::FromInt(30 + (h + 1 - cap) / 2), button.mpCaption->getY());
  EXPECT_EQ(26214, button.mpCaption->getZ().raw());  // (float)(0 + 0.4) * 65536
  // Defaults: opaque black, centred, not highlighted, tab index 0.
  const tColor c = button.mpCaption->getColor();
  EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), (std::vector<int>{c.r, c.g, c.b, c.a}));
  EXPECT_EQ(1, button.mpCaption->mJustification);
  EXPECT_FALSE(button.IsHighlighted());
  EXPECT_EQ(0, button.mTabIndex);
  // mY keeps the JSON Pos y as a fixed value, while the caption sits below it by the centring
  // offset.
  EXPECT_EQ(tFixed::FromInt(30), button.mY);
  EXPECT_EQ("Go", button.mpCaption->getText());
}

// (height + 1 - cap) can be negative, and C++ integer division truncates toward zero, so the
// expected y is built with the same expression as the code it checks.
TEST_F(Button, CaptionYTruncatesTowardZeroAndZIsSinglePrecision) {
  const int cap = CapHeight("PXCurry.ttf", 12);
  ASSERT_GT(cap, 4);
  struct Case {
    std::string keys;
    int height;  // the height the caption's y uses
    int z;
    int32_t rawZ;
  };
  // rawZ follows (float)(z + 0.4) * 65536: for z 1 that is 1.4, giving 91750, and for z -1 it is
  // -0.6, giving -39321 after truncation. With height -1 the numerator is -cap, halved toward
  // zero.
  const Case cases[] = {
      // An odd negative numerator: -3 / 2 is -1, not -2.
      {R"("ForcedHeight": )" + std::to_string(cap - 4) + R"(, "ForcedWidth": 50)", cap - 4, 1, 91750},
      // Only the width: the height stays -1.
      {R"("ForcedWidth": 50)", -1, 0, 26214},
      {R"("ForcedHeight": 40, "ForcedWidth": 50)", 40, -1, -39321},
  };
  for (const Case& k : cases) {
    // "FontSize": 268 reaches the caption as 12, its low 8 bits, which is why cap above is
    // measured at size 12.
    OZM::Value json =
        Json(k.keys + R"(, "FontURL": "PXCurry.ttf", "FontSize": 268, "Pos": [5, 7, )" + std::to_string(k.z) + "]");
    CStdButton button(json);
    EXPECT_EQ(tFixed::FromInt(7 + (k.height + 1 - cap) / 2), button.mpCaption->getY()) << k.keys;
    EXPECT_EQ(k.rawZ, button.mpCaption->getZ().raw()) << k.keys;
  }
}

// Every key here differs from its default, so each field shows the key won over the default.
TEST_F(Button, KeysOverDefaults) {
  OZM::Value json = Json(R"("FontColor": [1, 2, 259, 4], "Justification": "Left", "TabIndex": 7,
                            "IsHighlighted": true, "IsVisible": false, "Reg": [3, 4])");
  CStdButton button(json);
  const tColor c = button.mpCaption->getColor();
  // Colour components keep only their low 8 bits, so 259 becomes 3 while 1, 2 and 4 pass
  // unchanged.
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), (std::vector<int>{c.r, c.g, c.b, c.a}));
  // "Left" gives 0, where the default centring gives 1.
  EXPECT_EQ(0, button.mpCaption->mJustification);
  EXPECT_EQ(7, button.mTabIndex);
  EXPECT_TRUE(button.IsHighlighted());
  EXPECT_FALSE(button.IsVisible());
  EXPECT_EQ(tFixed::FromInt(3), button.mpActor->getReg().x);
  // An unknown justification keeps the new text's own value.
  OZM::Value odd = Json(R"("Justification": "Middle")");
  // The expected value comes from a fresh CText, not a constant, so this holds whatever a new
  // text's justification is.
  EXPECT_EQ(CText().mJustification, CStdButton(odd).mpCaption->mJustification);
}

TEST_F(Button, StatesShowOnScreen) {
  OZM::Value json = Json(R"("Pos": [10, 10, 0])");
  CStdButton button(json);
  // In the up state the whole 60 by 30 box is kUp. Highlighting turns the same box kOver, and
  // clearing the highlight brings kUp back.
  EXPECT_EQ(60 * 30, Count(uitest::kUp));
  button.SetHighlight(true);
  EXPECT_EQ(60 * 30, Count(uitest::kOver));
  uitest::DrawFrame("ui_button_over");
  button.SetHighlight(false);
  EXPECT_EQ(60 * 30, Count(uitest::kUp));
  button.SetSelected(true);
  EXPECT_TRUE(button.IsSelected());
  // Hiding hides the actor only.
  button.SetVisibility(false);
  EXPECT_EQ(0, Count(uitest::kUp));
  EXPECT_TRUE(button.mpCaption->getVisibility());
}

// The caption's offset from the actor is recorded before any move, so the test can show that both
// moves carry caption and actor together.
TEST_F(Button, MovesKeepTheCaptionOffsetAndCoordinatesAreSigned16Bit) {
  OZM::Value json = Json(R"("Pos": [10, 20, 1])");
  CStdButton button(json);
  const tVect3 offset{button.mpCaption->getX() - button.mpActor->getX(),
                      button.mpCaption->getY() - button.mpActor->getY(),
                      button.mpCaption->getZ() - button.mpActor->getZ()};
  // FromRaw(-0x8000) is -0.5 in 16.16 fixed point, and 70000 does not fit in 16 bits.
  button.MoveTo(tVect3{tFixed::FromRaw(-0x8000), tFixed::FromInt(70000), tFixed::FromInt(2)});
  EXPECT_EQ(-1, button.getX());  // -0.5 rounds down
  // static_cast<int16_t>(70000) is 70000 - 65536, which is 4464.
  EXPECT_EQ(static_cast<int16_t>(70000), button.getY());
  EXPECT_EQ(offset.x, button.mpCaption->getX() - button.mpActor->getX());
  EXPECT_EQ(offset.y, button.mpCaption->getY() - button.mpActor->getY());
  EXPECT_EQ(offset.z, button.mpCaption->getZ() - button.mpActor->getZ());
  // After MoveTo, mThird holds the new z.
  EXPECT_EQ(tFixed::FromInt(2), button.mThird);
  button.MoveBy(tVect3{tFixed::FromInt(3), tFixed::FromInt(-4), tFixed()});
  // MoveBy adds to the stored fixed x without rounding: -0.5 + 3 gives 2.5, not -1 + 3.
  EXPECT_EQ(tFixed::FromRaw(-0x8000) + tFixed::FromInt(3), button.mX);
  EXPECT_EQ(offset.x, button.mpCaption->getX() - button.mpActor->getX());
  EXPECT_EQ(offset.y, button.mpCaption->getY() - button.mpActor->getY());
}

// The two-cel actor shows a different cel on each of two consecutive Draw calls, and each cel
// covers 64 pixels of its own colour.
TEST_F(Button, EachDrawAdvancesSixteenMilliseconds) {
  uitest::WriteTwoCelActor("two.json");
  OZM::Value json = uitest::Parse(std::string(R"({"RsrcPath": ")") + uitest::kDir + R"(", "BtnJsonURL": "two.json"})");
  CStdButton button(json);
  button.Draw();
  EXPECT_EQ(64, Count(uitest::kUp));
  button.Draw();
  EXPECT_EQ(64, Count(uitest::kUpSecond));
}

TEST_F(Button, CopiesRegisterTheirOwnElements) {
  OZM::Value a = Json(R"("Pos": [0, 0, 0])");
  OZM::Value b = Json(R"("Pos": [80, 60, 0])");
  // The source is made on the heap so it can be deleted mid-test. Drawing afterwards then shows
  // whether the copy depends on the source's elements.
  auto* source = new CStdButton(a);
  source->SetHighlight(true);
  CStdButton copy(*source);
  EXPECT_NE(copy.mpActor, source->mpActor);
  EXPECT_NE(copy.mpCaption, source->mpCaption);
  EXPECT_TRUE(copy.IsHighlighted());
  delete source;
  // Only the copy is left to draw the highlighted box, so its actor and caption are registered on
  // their own.
  EXPECT_EQ(60 * 30, Count(uitest::kOver));
  CStdButton target(b);
  EXPECT_EQ(60 * 30, Count(uitest::kUp));
  // Assignment takes the target's old actor out of the draw manager, and the copy's highlighted
  // state and place come with it.
  target = copy;
  // The target's old actor left the draw manager; it now lies on the copy.
  EXPECT_EQ(0, Count(uitest::kUp));
  EXPECT_EQ(60 * 30, Count(uitest::kOver));
  // 0 is the copy's x, not the 80 from the target's own JSON.
  EXPECT_EQ(0, target.getX());
}

TEST_F(Button, CopyLooksLikeItsSource) {
  // A hidden button with the default opaque black caption, moved off its JSON place.
  OZM::Value json = Json(R"("Pos": [10, 20, 0], "BtnText": "Go", "IsVisible": false)");
  CStdButton source(json);
  source.MoveTo(tVect3{tFixed::FromInt(40), tFixed::FromInt(50), tFixed()});
  OZM::Value other = Json(R"("Pos": [0, 0, 0], "FontColor": [255, 255, 0, 255])");
  // The target starts with a yellow caption, so the black expected afterwards can only come from
  // the assignment.
  CStdButton copy(source), target(other);
  target = source;
  for (CStdButton* b : {&copy, &target}) {
    const tColor c = b->mpCaption->getColor();
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), (std::vector<int>{c.r, c.g, c.b, c.a}));
    EXPECT_EQ(source.mpCaption->getVisibility(), b->mpCaption->getVisibility());
    EXPECT_EQ(source.mpCaption->getPos().y, b->mpCaption->getPos().y);
    EXPECT_FALSE(b->IsVisible());
    // 40 comes from the source's MoveTo, not the 10 in its JSON.
    EXPECT_EQ(40, b->getX());
  }
}

// A ForcedWidth of 0 is given alongside ForcedHeight in the third case as well.
TEST_F(Button, CaptionWithOneBoxSideGivenIsStillShown) {
  // The other side reaches the text as -1: the text takes its natural size there.
  for (const char* keys :
       {R"("ForcedWidth": 60)", R"("ForcedHeight": 30)", R"("ForcedWidth": 0, "ForcedHeight": 30)"}) {
    OZM::Value json =
        Json(std::string(keys) + R"(, "Pos": [10, 10, 0], "BtnText": "Go", "FontColor": [255, 255, 255, 255])");
    CStdButton button(json);
    const gltest::Image frame = uitest::DrawFrame();
    int bright = 0;
    for (int y = 0; y < uitest::kHeight; ++y)
      for (int x = 0; x < uitest::kWidth; ++x) bright += frame.At(x, y).r > 200 && frame.At(x, y).g > 200;
    EXPECT_GT(bright, 10) << keys;
  }
}
