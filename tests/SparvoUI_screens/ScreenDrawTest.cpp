// A screen of a label, an image and two buttons on Mesa, pressed through the SDK's event
// thread: the caption inside its button, "over" after A, "up" again 1001 ms later.
#include "CDrawManager.h"
#include "CGraphics2D.h"
#include "CRollingList.h"
#include "CScrollWheel.h"
#include "CScrollingList.h"
#include "CStdButton.h"
#include "CStdLabel.h"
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
