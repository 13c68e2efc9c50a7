// A screen of a label, an image and two buttons on Mesa, pressed through the SDK's event
// thread: the caption inside its button, "over" after A, "up" again 1001 ms later.
#include <cmath>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CGraphics2D.h>
#include <SparvoUI/CRollingList.h>
#include <SparvoUI/CScrollWheel.h>
#include <SparvoUI/CScrollingList.h>
#include <SparvoUI/CStdButton.h>
#include <SparvoUI/CStdLabel.h>
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "ScreenFixture.h"

using namespace Plovix::Tessel;

namespace {
int Bright(const gltest::Image& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const gltest::Rgba p = image.At(x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) ++n;
    }
  return n;
}
}  // namespace

TEST_F(ScreenTest, PressedScreenReadBack) {
  uitest::WriteSolidPNG(std::string(uitest::kDir) + "pic.png", 20, 20, tColor{0, 255, 0, 255});
  const std::string caption = R"(, "BtnText": "OK", "FontSize": 18, "FontColor": [255, 255, 255, 255])";
  ProbeScreen screen(
      Write(Label("Title", "Menu", 4, 100) + "," + Button("BtnA", 10, 10, caption) + "," + Button("BtnB", 90, 10) +
            R"(, {"Type": "StdImgHolder", "UniqueName": "Pic", "TextureURL": "pic.png", "Pos": [100, 70, 0]})"),
      uitest::kDir);
  screen.OnScreenUpdate();
  gltest::Image frame = uitest::DrawFrame("ui_screen");
  const int captionPixels = Bright(frame, 10, 10, 70, 40);
  EXPECT_GT(captionPixels, 10);
  EXPECT_GT(Bright(frame, 0, 90, 80, 120), 10);  // the label
  EXPECT_EQ(400, uitest::CountColour(frame, gltest::Rgba{0, 255, 0, 255}, 0, 0, uitest::kWidth, uitest::kHeight));
  // Nothing white outside the label and the caption's button.
  EXPECT_EQ(Bright(frame, 0, 0, uitest::kWidth, uitest::kHeight), captionPixels + Bright(frame, 0, 90, 80, 120));
  // The caption lies inside its button, over the "up" picture.
  EXPECT_GT(uitest::CountColour(frame, uitest::Rgba(uitest::kUp), 10, 10, 70, 40), 60 * 30 / 2);

  Host::InjectButton(0x10, 0x10);
  Host::InjectButton(0x00, 0x10);
  Host::WaitEventsIdle();
  screen.OnScreenUpdate();
  EXPECT_EQ(std::vector<std::string>{"A"}, screen.calls);
  frame = uitest::DrawFrame("ui_screen_pressed");
  EXPECT_GT(uitest::CountColour(frame, uitest::Rgba(uitest::kOver), 10, 10, 70, 40), 60 * 30 / 2);
  EXPECT_EQ(60 * 30, uitest::CountColour(frame, uitest::Rgba(uitest::kUp), 90, 10, 150, 40));

  Host::AdvanceClock(1000 * 1000);
  screen.OnScreenUpdate();
  EXPECT_GT(uitest::CountColour(uitest::DrawFrame(), uitest::Rgba(uitest::kOver), 10, 10, 70, 40), 0);
  Host::AdvanceClock(1000);
  screen.OnScreenUpdate();
  frame = uitest::DrawFrame();
  EXPECT_EQ(0, uitest::CountColour(frame, uitest::Rgba(uitest::kOver), 0, 0, uitest::kWidth, uitest::kHeight));
  EXPECT_EQ(captionPixels, Bright(frame, 10, 10, 70, 40));
}

namespace {
// A title's screen that moves its list with the pad.
class ListScreen : public ProbeScreen {
 public:
  using ProbeScreen::ProbeScreen;
  BaseUI::CScrollingList* List() { return static_cast<BaseUI::CScrollingList*>(FindComponent("List")); }
  bool OnDown() override {
    List()->HighlightNext();
    return true;
  }
  bool OnUp() override {
    List()->HighlightPrevious();
    return true;
  }
};
}  // namespace

TEST_F(ScreenTest, ScrollingListMovedByThePad) {
  uitest::WriteButtonActor("slot.json", 60, 20);
  ListScreen screen(Write(R"({"Type": "StdScrollingList", "UniqueName": "List", "TextureFile": "blank.png",
      "VisibleItems": [[10, 95, 0], [10, 67, 0], [10, 39, 0], [10, 11, 0]],
      "BasicButton": {"BtnJsonURL": "slot.json", "RsrcPath": ")" +
                          std::string(uitest::kDir) + R"(", "FontURL": "PXCurry.ttf", "FontSize": 10}})"),
                    uitest::kDir);
  BaseUI::CScrollingList* list = screen.List();
  ASSERT_NE(nullptr, list);
  for (int i = 0; i < 10; ++i) list->AddItem("", "Item " + std::to_string(i));
  for (int press = 0; press < 4; ++press) {
    Host::InjectButton(0x2, 0x2);
    Host::InjectButton(0x0, 0x2);
    Host::WaitEventsIdle();
    for (int frame = 0; frame < 8; ++frame) screen.OnScreenUpdate();
  }
  EXPECT_EQ(4, list->HighlightedItem());
  EXPECT_EQ(-1, list->mTarget);
  const gltest::Image frame = uitest::DrawFrame("ui_screen_scrolling_list");
  // Item 4 rests on the last full row (y 39), highlighted; the rows above are "up".
  EXPECT_EQ(uitest::CountColour(frame, uitest::Rgba(uitest::kOver), 0, 0, uitest::kWidth, uitest::kHeight),
            uitest::CountColour(frame, uitest::Rgba(uitest::kOver), 10, 39, 70, 59));
  EXPECT_GT(uitest::CountColour(frame, uitest::Rgba(uitest::kOver), 10, 39, 70, 59), 60 * 20 / 2);
  EXPECT_GT(uitest::CountColour(frame, uitest::Rgba(uitest::kUp), 10, 67, 70, 87), 60 * 20 / 2);
}

namespace {
class RollingScreen : public ProbeScreen {
 public:
  using ProbeScreen::ProbeScreen;
  BaseUI::CRollingList* List() { return static_cast<BaseUI::CRollingList*>(FindComponent("Roll")); }
  bool OnDown() override {
    List()->HighlightNext();
    return true;
  }
};
}  // namespace

TEST_F(ScreenTest, RollingListMovedByThePad) {
  uitest::WriteButtonActor("slot.json", 60, 20);
  RollingScreen screen(Write(R"({"Type": "StdRollingList", "UniqueName": "Roll", "TextureFile": "panel_full.png",
      "VisibleItems": [[10, 90, 1], [10, 60, 1], [10, 30, 1]],
      "BasicButton": {"BtnJsonURL": "slot.json", "RsrcPath": ")" +
                             std::string(uitest::kDir) + R"(", "FontURL": "PXCurry.ttf", "FontSize": 10}})"),
                       uitest::kDir);
  BaseUI::CRollingList* list = screen.List();
  ASSERT_NE(nullptr, list);
  for (int i = 0; i < 5; ++i) list->AddRollingItem("", "Row " + std::to_string(i));
  list->LayoutTextEntries(0);
  for (int press = 0; press < 3; ++press) {
    Host::InjectButton(0x2, 0x2);
    Host::InjectButton(0x0, 0x2);
    Host::WaitEventsIdle();
    screen.OnScreenUpdate();
  }
  EXPECT_EQ(2, list->mTopIndex);
  EXPECT_EQ("Row 2", list->mSlots[0]->mpCaption->getText());
  // The background is drawn inside the screen's frame, before the draw manager's pass.
  CGraphics2D::Instance()->clearBuffer();
  screen.OnScreenUpdate(false);
  CDrawManager::Instance()->drawAll();
  const gltest::Image frame = gltest::SaveFrame("ui_screen_rolling_list");
  CGraphics2D::Instance()->swapBuffer();
  EXPECT_GT(uitest::CountColour(frame, uitest::Rgba(uitest::kOver), 10, 30, 70, 50), 60 * 20 / 2);
  EXPECT_GT(uitest::CountColour(frame, gltest::Rgba{150, 190, 235, 255}, 0, 0, uitest::kWidth, uitest::kHeight), 0);
}

namespace {
class WheelScreen : public ProbeScreen {
 public:
  using ProbeScreen::ProbeScreen;
  BaseUI::CScrollWheel* Wheel() { return static_cast<BaseUI::CScrollWheel*>(FindComponent("Wheel")); }
  bool OnDown() override {
    calls.push_back("down");
    Wheel()->MoveUp();
    return true;
  }
};
}  // namespace

TEST_F(ScreenTest, WheelTurnHoldsDispatchAndKeepsThePanelsInStep) {
  WheelScreen screen(Write(Label("PanelText", "x", 0, 100) + "," + Label("IconText", "y", 80, 100) +
                           R"(, {"Type": "StdScrollWheel", "UniqueName": "Wheel", "ScrollRadius": 40, "UseText": true,
                              "FontURL": "PXCurry.ttf", "FontSize": 10})"),
                     uitest::kDir);
  BaseUI::CScrollWheel* wheel = screen.Wheel();
  ASSERT_NE(nullptr, wheel);
  for (int i = 0; i < 6; ++i)
    wheel->AddScrollingItem(
        new BaseUI::CIWheelData{1, "", "W" + std::to_string(i), "", i ? "Panel " + std::to_string(i) : "", "", ""});
  wheel->ReInit(0);
  // The four names are in the table now, "Panel" and "CenterIcon" as empty entries.
  EXPECT_EQ(1u, screen.mComponents.count("Panel"));
  EXPECT_EQ(nullptr, screen.mComponents["CenterIcon"]);
  auto* panelText = static_cast<BaseUI::CStdLabel*>(screen.FindComponent("PanelText"));
  EXPECT_EQ("  ", panelText->mpText->getText());  // item 0's empty panel text
  EXPECT_EQ("  ", static_cast<BaseUI::CStdLabel*>(screen.FindComponent("IconText"))->mpText->getText());

  Host::InjectButton(0x2, 0x2);
  Host::InjectButton(0x0, 0x2);
  Host::WaitEventsIdle();
  screen.OnScreenUpdate();  // handled: the wheel starts turning
  EXPECT_EQ(std::vector<std::string>{"down"}, screen.calls);
  Host::InjectButton(0x2, 0x2);
  Host::InjectButton(0x0, 0x2);
  Host::WaitEventsIdle();
  // Four turning frames and the layout frame: no dispatch.
  for (int frame = 0; frame < 5; ++frame) screen.OnScreenUpdate();
  EXPECT_EQ(std::vector<std::string>{"down"}, screen.calls);
  EXPECT_EQ("Panel 1", panelText->mpText->getText());
  screen.OnScreenUpdate();  // the sixth draw ends the turn: the second press is handled
  EXPECT_EQ((std::vector<std::string>{"down", "down"}), screen.calls);
}

TEST_F(ScreenTest, WheelTurnReadBack) {
  // Icons of one colour per item, so that each position's item shows in the frame; items 0 and
  // 1 have panels of their own colours.
  const tColor icon[6] = {{255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255},
                          {255, 128, 0, 255}, {128, 0, 255, 255}, {0, 128, 0, 255}};
  const tColor panel[2] = {{90, 90, 90, 255}, {0, 90, 180, 255}};
  const std::string dir = uitest::kDir;
  for (int i = 0; i < 6; ++i) uitest::WriteSolidPNG(dir + "w" + std::to_string(i) + ".png", 8, 8, icon[i]);
  for (int i = 0; i < 2; ++i) uitest::WriteSolidPNG(dir + "panel" + std::to_string(i) + ".png", 30, 30, panel[i]);
  WheelScreen screen(
      Write(R"({"Type": "StdImgHolder", "UniqueName": "Panel", "TextureURL": "panel1.png", "Pos": [100, 20, 0]},
               {"Type": "StdScrollWheel", "UniqueName": "Wheel", "ScrollRadius": 40, "UseText": false})"),
      uitest::kDir);
  BaseUI::CScrollWheel* wheel = screen.Wheel();
  ASSERT_NE(nullptr, wheel);
  for (int i = 0; i < 6; ++i)
    wheel->AddScrollingItem(new BaseUI::CIWheelData{2, dir + "w" + std::to_string(i) + ".png", "", "", "", "", ""});
  wheel->mItems[0]->mPanelTexture = dir + "panel0.png";
  wheel->mItems[1]->mPanelTexture = dir + "panel1.png";
  wheel->ReInit(0);

  // An icon's 8 x 8 pixels at angle a: from (40 sin a - 20, 40 cos a + 76), the arc's centre
  // at (0, 120) less the icon's registration point (20, 44).
  const auto iconAt = [](const gltest::Image& frame, tColor c, double degrees) {
    const double rad = degrees * M_PI / 180;
    const int x = static_cast<int>(std::lround(40 * std::sin(rad) - 20));
    const int y = static_cast<int>(std::lround(40 * std::cos(rad) + 76));
    return uitest::CountColour(frame, uitest::Rgba(c), x - 1, y - 1, x + 9, y + 9);
  };
  const auto everywhere = [](const gltest::Image& frame, tColor c) {
    return uitest::CountColour(frame, uitest::Rgba(c), 0, 0, uitest::kWidth, uitest::kHeight);
  };
  const auto panelAt = [](const gltest::Image& frame, tColor c) {
    return uitest::CountColour(frame, uitest::Rgba(c), 100, 20, 130, 50);
  };

  // At rest around item 0: items 5, 0, 1 at 48, 90 and 132 degrees; the ends (6 and 174) lie
  // left of the frame. The panel is item 0's.
  gltest::Image frame = uitest::DrawFrame("ui_screen_scroll_wheel");
  EXPECT_EQ(64, iconAt(frame, icon[5], 48));
  EXPECT_EQ(64, iconAt(frame, icon[0], 90));
  EXPECT_EQ(64, iconAt(frame, icon[1], 132));
  for (int i : {0, 1, 5}) EXPECT_EQ(64, everywhere(frame, icon[i])) << i;
  for (int i : {2, 3, 4}) EXPECT_EQ(0, everywhere(frame, icon[i])) << i;
  EXPECT_EQ(900, panelAt(frame, panel[0]));
  EXPECT_EQ(0, everywhere(frame, panel[1]));

  Host::InjectButton(0x2, 0x2);
  Host::InjectButton(0x0, 0x2);
  Host::WaitEventsIdle();
  screen.OnScreenUpdate();  // handled: the turn starts
  ASSERT_EQ(std::vector<std::string>{"down"}, screen.calls);
  screen.OnScreenUpdate();
  screen.OnScreenUpdate();
  // Two frames of 9 degrees: every icon 18 degrees back along the arc, the panel unchanged.
  frame = uitest::DrawFrame("ui_screen_scroll_wheel_turning");
  EXPECT_EQ(64, iconAt(frame, icon[5], 30));
  EXPECT_EQ(64, iconAt(frame, icon[0], 72));
  EXPECT_EQ(64, iconAt(frame, icon[1], 114));
  EXPECT_EQ(0, iconAt(frame, icon[0], 90));
  EXPECT_GT(everywhere(frame, icon[2]), 0);  // item 2 comes in at 156 degrees, cut by the edge
  EXPECT_EQ(900, panelAt(frame, panel[0]));

  for (int f = 0; f < 3; ++f) screen.OnScreenUpdate();  // two more moves and the layout frame
  // At rest around item 1: items 0, 1, 2 in the visible places, item 1's panel.
  frame = uitest::DrawFrame("ui_screen_scroll_wheel_turned");
  EXPECT_EQ(1, wheel->mCurrentIndex);
  EXPECT_EQ(64, iconAt(frame, icon[0], 48));
  EXPECT_EQ(64, iconAt(frame, icon[1], 90));
  EXPECT_EQ(64, iconAt(frame, icon[2], 132));
  for (int i : {0, 1, 2}) EXPECT_EQ(64, everywhere(frame, icon[i])) << i;
  for (int i : {3, 4, 5}) EXPECT_EQ(0, everywhere(frame, icon[i])) << i;
  EXPECT_EQ(900, panelAt(frame, panel[1]));
  EXPECT_EQ(0, everywhere(frame, panel[0]));
}

// Widgets that empty a draw list for a moment (a lit button's "up" picture, a wheel position's
// icon while it shows text) keep their place in the draw order when a popup screen comes and
// goes meanwhile: at equal depth the frame is the one drawn without the popup.
TEST_F(ScreenTest, LitButtonKeepsItsStackingWhenAPopupComesAndGoes) {
  const std::string dir = uitest::kDir;
  uitest::WriteSolidPNG(dir + "back.png", 100, 60, tColor{90, 90, 90, 255});
  const std::string path =
      Write(Button("Btn", 10, 10) +
            R"(, {"Type": "StdImgHolder", "UniqueName": "Back", "TextureURL": "back.png", "Pos": [0, 0, 0]})");
  const std::string popup = Write(Label("Ask", "Sure?", 10, 90) + "," + Button("Yes", 90, 60), "popup.json");
  const auto run = [&](bool withPopup, const std::string& png) {
    ProbeScreen screen(path, uitest::kDir);
    auto* button = static_cast<BaseUI::CStdButton*>(screen.FindComponent("Btn"));
    uitest::DrawFrame();
    button->SetHighlight(true);
    uitest::DrawFrame();
    if (withPopup) {
      ProbeScreen dialog(popup, uitest::kDir);
      uitest::DrawFrame();
    }
    button->SetHighlight(false);
    return uitest::DrawFrame(png);
  };
  const gltest::Image alone = run(false, "");
  const gltest::Image after = run(true, "ui_lit_button_after_popup");
  EXPECT_EQ(60 * 30, uitest::CountColour(alone, uitest::Rgba(uitest::kUp), 10, 10, 70, 40));
  EXPECT_EQ(60 * 30, uitest::CountColour(after, uitest::Rgba(uitest::kUp), 10, 10, 70, 40));
  EXPECT_TRUE(alone.rgba == after.rgba);
}

TEST_F(ScreenTest, WheelIconKeepsItsStackingWhenAPopupComesAndGoes) {
  const std::string dir = uitest::kDir;
  uitest::WriteSolidPNG(dir + "big.png", 48, 48, tColor{255, 255, 0, 255});
  const std::string path = Write(
      R"({"Type": "StdScrollWheel", "UniqueName": "Wheel", "ScrollRadius": 40, "UseText": true,
          "FontURL": "PXCurry.ttf", "FontSize": 24})");
  const std::string popup = Write(Label("Ask", "Sure?", 10, 90), "popup.json");
  const auto run = [&](bool withPopup, const std::string& png) {
    WheelScreen screen(path, uitest::kDir);
    BaseUI::CScrollWheel* wheel = screen.Wheel();
    // Item 0 an icon, the others long texts that reach over it.
    wheel->AddScrollingItem(new BaseUI::CIWheelData{2, dir + "big.png", "", "", "", "", ""});
    for (int i = 1; i < 6; ++i)
      wheel->AddScrollingItem(new BaseUI::CIWheelData{1, "", "WWWWWWWW" + std::to_string(i), "", "", "", ""});
    wheel->ReInit(0);
    uitest::DrawFrame();
    wheel->ReInit(3);  // around item 3: every position shows text, the icon's list empties
    uitest::DrawFrame();
    if (withPopup) {
      ProbeScreen dialog(popup, uitest::kDir);
      uitest::DrawFrame();
    }
    wheel->ReInit(3);  // around item 0 again
    return uitest::DrawFrame(png);
  };
  const gltest::Image alone = run(false, "");
  const gltest::Image after = run(true, "ui_wheel_after_popup");
  EXPECT_GT(uitest::CountColour(alone, gltest::Rgba{255, 255, 0, 255}, 0, 0, uitest::kWidth, uitest::kHeight), 0);
  int differ = 0;
  for (size_t i = 0; i < alone.rgba.size(); i += 4)
    differ += std::equal(alone.rgba.begin() + i, alone.rgba.begin() + i + 4, after.rgba.begin() + i) ? 0 : 1;
  EXPECT_EQ(0, differ);
}
