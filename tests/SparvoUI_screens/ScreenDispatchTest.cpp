// One pressed button per frame: the order of the table, Menu swallowed, refused presses,
// masks above 0xFFF, a busy widget holding input and timers, and the press highlights on the
// SDK's frozen clock.
#include "Plovix/Tessel/Host/CoreControl.h"
#include "ScreenFixture.h"

using Plovix::Tessel::Host::AdvanceClock;
using Plovix::Tessel::Host::FreezeClock;

namespace {

// A widget that the test can make busy, as a turning wheel is.
class BusyWidget : public BaseUI::CBaseComponent {
 public:
  // Every member is empty except Draw, which counts calls so a test can check that a busy frame
  // still draws. mIdle, set by the tests, comes from the base class.
  void Init() override {}
  void Draw() override { ++draws; }
  void SetVisibility(bool) override {}
  bool IsVisible() override { return true; }
  int draws = 0;
};

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  // Comma-joins the names, so {"A", "down"} gives "A,down" and an empty vector gives "".
  for (const auto& x : v) s += (s.empty() ? "" : ",") + x;
  return s;
}

}  // namespace

TEST_F(ScreenTest, OneButtonPerFrameInTableOrder) {
  struct Case {
    const char* name;
    uint32_t pressed;
    const char* refuse;
    int frames;
    const char* calls;  // handlers in the order they ran
    uint32_t left;      // pressed mask after the frames
  };
  // Bits, as the cases show: 0x08 left, 0x04 right, 0x02 down, 0x10 A, 0x20 B, 0x200 hint, 0x100
  // Menu. Each frame runs at most one handler and clears its bit. Menu alone is cleared without a
  // call; with A, it waits until A is done.
  const Case cases[] = {
      {"left with A", 0x18, "", 1, "left", 0x10},
      {"left with A, two frames", 0x18, "", 2, "left,A", 0},
      {"all nine rows", 0x2FF, "", 9, "left,right,down,down,up,up,A,B,hint", 0},
      {"Menu alone", 0x100, "", 1, "", 0},
      {"Menu with A", 0x110, "", 1, "A", 0x100},
      {"Menu after A", 0x110, "", 2, "A", 0},
      {"a false handler repeats", 0x04, "right", 3, "right,right,right", 0x04},
      {"Home lost when A is cleared", 0x10010, "", 1, "A", 0},
      {"Home kept when A is refused", 0x10010, "A", 1, "A", 0x10010},
      {"volume lost with left", 0xC008, "", 1, "left", 0},
      {"nothing pressed", 0, "", 2, "", 0},
  };
  // The file has only BtnB. Each case builds a new screen from it, so calls starts empty.
  const std::string path = Write(Button("BtnB", 0, 0));
  for (const Case& c : cases) {
    ProbeScreen screen(path, uitest::kDir);
    // Naming a handler here makes it return false. Its bit then stays set, and it runs again the
    // next frame.
    screen.refuse = c.refuse;
    Pressed() = c.pressed;
    for (int i = 0; i < c.frames; ++i) screen.OnScreenUpdate();
    EXPECT_EQ(c.calls, Join(screen.calls)) << c.name;
    EXPECT_EQ(c.left, Pressed()) << c.name;
  }
}

TEST_F(ScreenTest, DrawOnlyFrameReadsNoMask) {
  ProbeScreen screen(Write(Button("BtnA", 0, 0)), uitest::kDir);
  Pressed() = 0x10;
  KeyboardManager::keyManager->mReleasedMask = 0x10;
  // A draw-only frame ignores both masks: no handler runs, mPressedMask stays 0 and no button
  // lights.
  screen.OnScreenUpdate(false);
  EXPECT_TRUE(screen.calls.empty());
  EXPECT_EQ(0u, screen.mPressedMask);
  EXPECT_FALSE(screen.mpBtnA->IsHighlighted());
  screen.OnScreenUpdate(true);
  EXPECT_EQ(0x10u, screen.mPressedMask);
  EXPECT_TRUE(screen.mpBtnA->IsHighlighted());
}

TEST_F(ScreenTest, BusyWidgetHoldsDispatchAndHighlightTimers) {
  ProbeScreen screen(Write(Button("BtnA", 0, 0)), uitest::kDir);
  auto* busy = new BusyWidget;  // the screen owns what its map holds
  // The screen's map owns the widget, so the test never deletes it.
  screen.mComponents["Wheel"] = busy;
  screen.mComponents["Nothing"] = nullptr;  // skipped by the frame
  Pressed() = 0x10;
  screen.OnScreenUpdate();
  EXPECT_TRUE(screen.mpBtnA->IsHighlighted());
  // A widget that is not idle holds back dispatch of down (0x02) and expiry of A's highlight, even
  // after 5 s, while the frame still draws it.
  busy->mIdle = false;
  Pressed() = 0x02;
  AdvanceClock(5000 * 1000);
  screen.OnScreenUpdate();
  EXPECT_EQ(2, busy->draws);
  EXPECT_EQ(std::vector<std::string>{"A"}, screen.calls);
  EXPECT_TRUE(screen.mpBtnA->IsHighlighted());  // late, as the wheel turns
  busy->mIdle = true;
  // Once idle, down runs and A's highlight, now long past a second, ends.
  screen.OnScreenUpdate();
  EXPECT_EQ("A,down", Join(screen.calls));
  EXPECT_FALSE(screen.mpBtnA->IsHighlighted());
}

TEST_F(ScreenTest, PressHighlightLastsMoreThanOneSecond) {
  // Started at 5 s, and just before the 32-bit millisecond clock wraps.
  const uint64_t starts[] = {5000ull * 1000, (0x100000000ull - 400) * 1000};
  for (uint64_t start : starts) {
    FreezeClock(start);
    ProbeScreen screen(Write(Button("BtnA", 0, 0) + "," + Button("BtnB", 0, 40) + "," + Button("BtnHint", 0, 80) + "," +
                             Button("BtnDpad", 90, 0)),
                       uitest::kDir);
    // 0x230 is A, B and hint, handled one per frame 500 ms apart.
    Pressed() = 0x230;
    screen.OnScreenUpdate();  // A
    AdvanceClock(500 * 1000);
    screen.OnScreenUpdate();  // B
    EXPECT_TRUE(screen.mpBtnA->IsHighlighted());
    EXPECT_TRUE(screen.mpBtnB->IsHighlighted());
    AdvanceClock(500 * 1000);
    screen.OnScreenUpdate();  // hint; A at +1000 stays
    EXPECT_TRUE(screen.mpBtnA->IsHighlighted()) << start;
    EXPECT_TRUE(screen.mpBtnHint->IsHighlighted());
    AdvanceClock(1000);
    // Exactly 1001 ms after A was pressed its highlight ends, while B, at 501 ms, stays lit.
    screen.OnScreenUpdate();  // A at +1001 ends
    EXPECT_FALSE(screen.mpBtnA->IsHighlighted()) << start;
    EXPECT_TRUE(screen.mpBtnB->IsHighlighted());
    AdvanceClock(1001 * 1000);
    screen.OnScreenUpdate();
    EXPECT_FALSE(screen.mpBtnB->IsHighlighted());
    EXPECT_FALSE(screen.mpBtnHint->IsHighlighted());
    // BtnDpad is never lit by these presses.
    EXPECT_FALSE(screen.mpBtnDpad->IsHighlighted());
    EXPECT_EQ("A,B,hint", Join(screen.calls));
  }
}

TEST_F(ScreenTest, ClearButtonHighlightsLeavesTheDpadButton) {
  ProbeScreen screen(Write(Button("BtnA", 0, 0) + "," + Button("BtnB", 0, 40) + "," + Button("BtnHint", 0, 80) + "," +
                           Button("BtnDpad", 90, 0, R"(, "IsHighlighted": true)")),
                     uitest::kDir);
  screen.mpBtnA->SetHighlight(true);
  screen.mpBtnB->SetHighlight(true);
  screen.mpBtnHint->SetHighlight(true);
  // Clears A, B and hint, but BtnDpad keeps the highlight it was given in its JSON.
  screen.ClearButtonHighlights();
  EXPECT_FALSE(screen.mpBtnA->IsHighlighted());
  EXPECT_FALSE(screen.mpBtnB->IsHighlighted());
  EXPECT_FALSE(screen.mpBtnHint->IsHighlighted());
  EXPECT_TRUE(screen.mpBtnDpad->IsHighlighted());
}
