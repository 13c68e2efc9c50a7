// Virtual button names to button masks: key words before "Button", after "Combo" and one
// separator in a combination; a name without "Button" is no button.
#include <gtest/gtest.h>

#include <SparvoBase/GameViewFrame.h>

TEST(ButtonIdToMask, Names) {
  struct Case {
    const char* name;
    unsigned long mask;
  } cases[] = {
      {"AButton", 0x10},
      {"BButton", 0x20},
      {"LeftShoulderButton", 0x40},
      {"RightShoulderButton", 0x80},
      {"HomeButton", 0x100},
      {"HintButton", 0x200},
      {"PauseButton", 0x400},
      {"Combo_A_BButton", 0x30},
      {"Combo_LeftShoulder_RightShoulderButton", 0xC0},
      {"Combo_A_XButton", 0x10},  // unknown words add nothing
      {"A_BButton", 0x30},
      {"XButton", 0},
      {"Button", 0},
      {"ComboButton", 0},
      {"A", 0},  // no "Button": no end for the words
      {"Combo_A_B", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.mask, CGameViewFrame::ButtonIdToMask(c.name)) << c.name;
}
