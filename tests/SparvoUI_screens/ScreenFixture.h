// A screen that records its handlers and shows its internals, and a fixture that writes its
// files on a fresh device root with a frozen SDK clock.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SparvoBase/KeyboardManager.h>
#include <SparvoUI/CBaseScreen.h>
#include <SparvoUI/CStdButton.h>
#include "Plovix/Tessel/Host/CoreControl.h"
#include "UITestSupport.h"

// Its using-declarations make the base screen's protected members public so tests can read them,
// and each pad handler records its name through Record.
class ProbeScreen : public CBaseScreen {
 public:
  using CBaseScreen::CBaseScreen;
  using CBaseScreen::mComponentCount;
  using CBaseScreen::mComponents;
  using CBaseScreen::mpBtnA;
  using CBaseScreen::mpBtnB;
  using CBaseScreen::mpBtnDpad;
  using CBaseScreen::mpBtnHint;
  using CBaseScreen::mpKeyManager;
  using CBaseScreen::mPressedMask;

  bool OnUp() override { return Record("up"); }
  bool OnDown() override { return Record("down"); }
  bool OnLeft() override { return Record("left"); }
  bool OnRight() override { return Record("right"); }
  bool OnHint() override { return Record("hint"); }
  bool OnA() override { return Record("A"); }
  bool OnB() override { return Record("B"); }

  std::vector<std::string> calls;
  std::string refuse;  // the handler of this name returns false

 private:
  // The name is recorded before the check, so calls lists every dispatch, refused ones included;
  // only a handler named by refuse returns false.
  bool Record(const std::string& name) {
    calls.push_back(name);
    return name != refuse;
  }
};

class ScreenTest : public testing::Test {
 protected:
  // Runs before each test, so every test starts with a fresh context, the default button actor
  // file and the clock frozen at 5000000.
  void SetUp() override {
    uitest::InitContext();
    uitest::WriteButtonActor();
    Plovix::Tessel::Host::FreezeClock(5000000);
  }
  // The extra text goes after Pos and before the closing brace, so it must start with a comma: `,
  // "BtnText": "OK"` gives `"Pos": [10, 10, 0], "BtnText": "OK"}`.
  static std::string Button(const std::string& name, int x, int y, const std::string& extra = "") {
    return R"({"Type": "StdButton", "UniqueName": ")" + name + R"(", "BtnJsonURL": "button.json", "Pos": [)" +
           std::to_string(x) + ", " + std::to_string(y) + ", 0]" + extra + "}";
  }
  // Font size 16 and white text are fixed, and the text is inserted as it is, so it must be valid
  // inside a JSON string.
  static std::string Label(const std::string& name, const std::string& text, int x, int y,
                           const std::string& font = "PXCurry.ttf") {
    return R"({"Type": "StdLabel", "UniqueName": ")" + name + R"(", "Text": ")" + text + R"(", "FontURL": ")" + font +
           R"(", "FontSize": 16, "FontColor": [255, 255, 255, 255], "Pos": [)" + std::to_string(x) + ", " +
           std::to_string(y) + ", 0]}";
  }
  // A screen file of these components, resources in the fixtures' folder.
  static std::string Write(const std::string& components, const std::string& file = "screen.json") {
    const std::string path = std::string(uitest::kDir) + file;
    uitest::WriteScreen(path, components);
    return path;
  }
  // Returns a reference into the shared keyboard manager's mask, so writes through it change the
  // mask the manager itself uses; keyManager must already exist.
  static uint32_t& Pressed() { return KeyboardManager::keyManager->mPressedMask; }
};
