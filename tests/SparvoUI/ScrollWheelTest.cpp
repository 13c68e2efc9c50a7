// The scroll wheel on the real 2D library: index wrapping and the fillers' limits with their
// sounds, the turn's frames and idle flag, rest positions against libm, ReInit, item kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <SparvoUI/CScrollWheel.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "UITestSupport.h"

using BaseUI::CIWheelData;
using BaseUI::CScrollWheel;
namespace Host = Plovix::Tessel::Host;

namespace {

// The wheel's limit and highlight sounds are written into this directory before every test.
const char kAudio[] = "/PX/Bulk/LanguagePack/Audio/";

// The 240 by 240 context fits the whole arc of radius 100. An 8 by 8 icon and both sound files are
// written before every test.
class ScrollWheel : public testing::Test {
 protected:
  void SetUp() override {
    uitest::InitContext(240, 240);  // the whole arc of a radius of 100 on the pictures
    uitest::WriteSolidPNG(std::string(uitest::kDir) + "icon.png", 8, 8, tColor{255, 255, 0, 255});
    pxtest::WriteFile(std::string(kAudio) + "L_QUIL_LimitSfx_6.ogg", "limit");
    pxtest::WriteFile(std::string(kAudio) + "L_QUIL_FieldHighlight_6.ogg", "click");
  }
  static OZM::Value Json(bool useText, int z = 0) {
    return uitest::Parse(std::string(R"({"Type": "StdScrollWheel", "ScrollRadius": 100, "UseText": )") +
                         (useText ? "true" : "false") + R"(, "Pos": [0, 0, )" + std::to_string(z) +
                         R"(], "RsrcPath": "/PX/Bulk/LanguagePack/Art/", "BGTextureURL": "panel_full.png",
                             "FontURL": "PXCurry.ttf", "FontSize": 12})");
  }
  // Item makes an item of the given kind and text, using the shared icon and empty remaining
  // strings.
  static CIWheelData* Item(int kind, const std::string& text) {
    return new CIWheelData{kind, std::string(uitest::kDir) + "icon.png", text, "", "", "", ""};
  }
  static void Fill(CScrollWheel& wheel, int n, int kind = 1) {
    for (int i = 0; i < n; ++i) wheel.AddScrollingItem(Item(kind, "T" + std::to_string(i)));
  }
  // The names of the sounds started so far.
  static std::string Sounds() {
    // Each recorded start must have payload and flags of 0. Only the file name after the last '/'
    // is kept.
    std::string s;
    for (const auto& start : Host::AudioStarts()) {
      EXPECT_EQ(0u, start.payload);
      EXPECT_EQ(0u, start.flags);
      s += (s.empty() ? "" : ",") + start.path.substr(start.path.rfind('/') + 1);
    }
    return s;
  }
};

}  // namespace

// With five items, both negative indices tried here give the last item, 4. Indices past the end
// wrap by the count, so 7 gives 2 and 5 gives 0.
TEST_F(ScrollWheel, WrapToLimits) {
  CScrollWheel wheel(Json(true), nullptr);
  Fill(wheel, 5);
  EXPECT_EQ(4, wheel.WrapToLimits(-1));
  EXPECT_EQ(4, wheel.WrapToLimits(-7));
  EXPECT_EQ(2, wheel.WrapToLimits(7));
  EXPECT_EQ(0, wheel.WrapToLimits(5));
}

TEST_F(ScrollWheel, FillersStopShortListsAndFiveWrap) {
  for (int n = 1; n <= 5; ++n) {
    Host::ResetAudio();
    CScrollWheel wheel(Json(true), nullptr);
    Fill(wheel, n);
    wheel.ReInit(0);
    wheel.MoveDown();  // from item 0: entry n - 1 of at least five
    // With fewer than five items, MoveDown from item 0 is stopped: the index stays 0, mAtLimit is
    // set and the frame counter is -1. With five it wraps to 4 and the counter starts at 4.
    EXPECT_EQ(n < 5 ? 0 : 4, wheel.mCurrentIndex) << n;
    EXPECT_EQ(n < 5, wheel.mAtLimit) << n;
    EXPECT_EQ(n < 5 ? -1 : 4, wheel.mFrameCounter) << n;
    CScrollWheel last(Json(true), nullptr);
    Fill(last, n);
    last.ReInit(static_cast<unsigned long>(n - 1));  // from item 0: item n - 1
    EXPECT_EQ(n - 1, last.mCurrentIndex);
    last.MoveUp();
    EXPECT_EQ(n < 5 ? n - 1 : 0, last.mCurrentIndex) << n;
    // Each of the two wheels plays one sound: the limit sound when stopped, the highlight sound
    // when it moves.
    EXPECT_EQ(n < 5 ? "L_QUIL_LimitSfx_6.ogg,L_QUIL_LimitSfx_6.ogg"
                    : "L_QUIL_FieldHighlight_6.ogg,L_QUIL_FieldHighlight_6.ogg",
              Sounds())
        << n;
  }
}

TEST_F(ScrollWheel, TurnTakesFourMoveFramesALayoutFrameAndAQuietOne) {
  CScrollWheel wheel(Json(true), nullptr);
  Fill(wheel, 6);
  wheel.ReInit(0);
  EXPECT_TRUE(wheel.mIdle);
  wheel.MoveUp();
  EXPECT_EQ(1, wheel.mCurrentIndex);
  // The turn steps 9 degrees per frame from 90 to 54, then the layout frame puts every position
  // back at 90. The following frame sets mIdle.
  const int angles[] = {81, 72, 63, 54, 90, 90};
  const bool idle[] = {false, false, false, false, false, true};
  for (int frame = 0; frame < 6; ++frame) {
    wheel.Draw();
    EXPECT_EQ(angles[frame], wheel.mPositions[2]->mAngle) << frame;
    EXPECT_EQ(idle[frame], wheel.mIdle) << frame;
    EXPECT_EQ(frame < 4, wheel.IsMoving()) << frame;  // the counter rests after the layout frame
  }
  EXPECT_EQ("T1", wheel.mPositions[2]->mpText->getText());
  // MoveDown turns the other way.
  wheel.MoveDown();
  wheel.Draw();
  // MoveDown turns the other way: its first frame goes from 90 to 99.
  EXPECT_EQ(99, wheel.mPositions[2]->mAngle);
}

TEST_F(ScrollWheel, RestPositionsOnTheArc) {
  for (bool useText : {true, false}) {
    CScrollWheel wheel(Json(useText), nullptr);
    Fill(wheel, 5, 0);
    wheel.ReInit(0);
    for (int k = 0; k < 5; ++k) {
      // Position k rests at 6 + 42 * k degrees, so position 2 is at 90. Text is offset by -15 in x
      // and +110 in y, an icon by +120 in y.
      const double rad = (6 + 42 * k) * M_PI / 180;
      const BaseUI::CWheelButton& p = *wheel.mPositions[k];
      const tVect3 at = useText ? p.mpText->getPos() : p.mpIcon->getPos();
      const double x = 100 * std::sin(rad) - (useText ? 15 : 0), y = 100 * std::cos(rad) + (useText ? 110 : 120);
      EXPECT_NEAR(x, at.x.toReal(), 0.01) << k;
      EXPECT_NEAR(y, at.y.toReal(), 0.01) << k;
      EXPECT_EQ(39321, at.z.raw());  // (float)(0 + 0.6) * 65536
    }
    const tVect3 centre = useText ? wheel.mPositions[2]->mpText->getPos() : wheel.mPositions[2]->mpIcon->getPos();
    // At 90 degrees, sin is 1 and cos is 0: the text rests at (85, 110) and the icon at (100,
    // 120).
    EXPECT_EQ(tFixed::FromInt(useText ? 85 : 100), centre.x);
    EXPECT_EQ(tFixed::FromInt(useText ? 110 : 120), centre.y);
  }
}

TEST_F(ScrollWheel, ReInitSelectsOnlyItems) {
  CScrollWheel fresh(Json(true), nullptr);
  Fill(fresh, 3);
  // ReInit's argument counts from the current index: from 0, 2 selects item 2. With three items
  // mItems holds five entries, fillers included.
  fresh.ReInit(2);
  EXPECT_EQ(2, fresh.mCurrentIndex);
  EXPECT_EQ(5u, fresh.mItems.size());
  EXPECT_FALSE(fresh.mAtLimit);

  CScrollWheel moved(Json(true), nullptr);
  Fill(moved, 3);
  moved.ReInit(1);
  // From item 1, 2 reaches entry 3, a filler, so the index stays 1 and mAtLimit is set.
  moved.ReInit(2);  // tries entry 3, a filler
  EXPECT_EQ(1, moved.mCurrentIndex);
  EXPECT_TRUE(moved.mAtLimit);
  // Positions show entries -1 to 3 around item 1: a filler shows no text.
  EXPECT_EQ("T0", moved.mPositions[1]->mpText->getText());
  // Position 4 shows entry 3, which is a filler with no text.
  EXPECT_EQ("", moved.mPositions[4]->mpText->getText());
}

// Kind 0 shows text only when UseText is set, kind 1 always shows text, and kind 2 never does.
TEST_F(ScrollWheel, KindsFollowUseText) {
  const struct {
    int kind;
    bool useText;
    bool text;
  } cases[] = {{0, true, true}, {0, false, false}, {1, false, true},
               {1, true, true}, {2, true, false},  {2, false, false}};
  for (const auto& c : cases) {
    CScrollWheel wheel(Json(c.useText), nullptr);
    wheel.AddScrollingItem(Item(c.kind, "only"));
    wheel.ReInit(0);
    EXPECT_EQ(c.text, wheel.mPositions[2]->mShowsText) << c.kind << c.useText;
    EXPECT_EQ(c.useText, wheel.mPositions[3]->mShowsText);  // fillers follow "UseText"
  }
}

TEST_F(ScrollWheel, MovesBeforeReInitAreAtTheLimit) {
  Host::ResetAudio();
  CScrollWheel wheel(Json(true), nullptr);
  // With no items, both moves are stopped at the limit. Each plays the limit sound and leaves no
  // current data.
  wheel.MoveUp();
  wheel.MoveDown();
  wheel.Draw();
  EXPECT_TRUE(wheel.mAtLimit);
  EXPECT_FALSE(wheel.IsMoving());
  EXPECT_EQ(nullptr, wheel.GetCurrentData());
  EXPECT_EQ("L_QUIL_LimitSfx_6.ogg,L_QUIL_LimitSfx_6.ogg", Sounds());
  wheel.LayoutTextEntries();  // no entries: nothing to show, nothing breaks
}

TEST_F(ScrollWheel, DrawnAndCopied) {
  CScrollWheel wheel(Json(false, 1), nullptr);
  Fill(wheel, 5, 2);
  wheel.ReInit(0);
  uitest::DrawFrame("ui_scroll_wheel");
  CScrollWheel copy(wheel);
  EXPECT_EQ(5u, copy.mItems.size());
  // The copy holds items and icon elements of its own, not the source's pointers, and keeps the
  // current index.
  EXPECT_NE(wheel.mItems[0], copy.mItems[0]);
  EXPECT_NE(wheel.mPositions[0]->mpIcon, copy.mPositions[0]->mpIcon);
  EXPECT_EQ(wheel.mCurrentIndex, copy.mCurrentIndex);
}

TEST_F(ScrollWheel, PictureOfATurn) {
  CScrollWheel words(Json(true, 1), nullptr);
  Fill(words, 6);
  words.ReInit(0);
  // After MoveUp, two draws move the current item's text from 90 degrees to 72, two 9-degree
  // steps.
  words.MoveUp();
  words.Draw();
  words.Draw();
  const gltest::Image frame = uitest::DrawFrame("ui_scroll_wheel_turn");  // 18 degrees into the turn
  // The current item's text has left 90 degrees for 72: x = 100 sin 72 - 15, y = 100 cos 72 + 110.
  const tVect3 at = words.mPositions[2]->mpText->getPos();
  EXPECT_NEAR(100 * std::sin(72 * M_PI / 180) - 15, at.x.toReal(), 0.01);
  EXPECT_NEAR(100 * std::cos(72 * M_PI / 180) + 110, at.y.toReal(), 0.01);
  EXPECT_GT(frame.width, 0);
}
