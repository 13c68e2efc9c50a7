// Screens built from their files: kinds by "Type", "RsrcPath" given or inserted, names taken
// twice, missing parts, the press buttons bound, lookups that miss, the keyboard manager,
// a file that finds no memory.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <Sparvo2D/CDrawManager.h>
#include <SparvoJSON/LogHeader.h>
#include <SparvoUI/CStdImgHolder.h>
#include <SparvoUI/CStdLabel.h>
#include "../common/CountingNew.h"
#include "AloneInProcess.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "ScreenFixture.h"

using BaseUI::CStdButton;
using BaseUI::CStdLabel;

namespace {

// The text of the last record of this type in a usage log, "" when there is none.
std::string LastRecordText(const std::string& log, int type) {
  std::string found;
  size_t at = CLogHeader::kSize;
  while (at + 6 <= log.size()) {
    const int recordType = static_cast<uint8_t>(log[at + 4]);
    size_t length = static_cast<uint8_t>(log[at + 5]);
    size_t head = 6;
    if (length == 255 && at + 10 <= log.size()) {
      length = static_cast<uint8_t>(log[at + 6]) | static_cast<uint8_t>(log[at + 7]) << 8 |
               static_cast<uint8_t>(log[at + 8]) << 16 | static_cast<size_t>(static_cast<uint8_t>(log[at + 9])) << 24;
      head = 10;
    }
    if (at + head + length > log.size()) break;
    if (recordType == type) found = std::string(log.c_str() + at + head, strnlen(log.c_str() + at + head, length));
    at += head + length;
  }
  return found;
}

// A font of the few glyphs the swept screens show, in the device's font folder: each round of a
// sweep loads its screen's fonts again, and with the device's (some 700 KB each) a round's time
// went mostly to reading them. Its name, for "FontURL".
std::string SweptFont() {
  const std::string command = std::string(DEBIAN_PYTHON3) + " -m fontTools.subset '" +
                              pxtest::Host("/PX/Base/Fonts/PXCurry.ttf") + "' --text=HiOK --output-file='" +
                              pxtest::Host("/PX/Base/Fonts/Swept.ttf") + "' 2>/dev/null";
  EXPECT_EQ(0, std::system(command.c_str())) << command;
  return "Swept.ttf";
}

}  // namespace

TEST_F(ScreenTest, KindsNamesAndResourceFolders) {
  uitest::WriteSolidPNG("/PX/Bulk/Other/pic.png", 4, 4, tColor{0, 255, 0, 255});
  const std::string path =
      Write(Button("BtnA", 10, 10) + "," + Label("Title", "Hi", 10, 90) +
            R"(, {"Type": "StdImgHolder", "UniqueName": "Pic", "RsrcPath": "/PX/Bulk/Other/", "TextureURL": "pic.png"})"
            R"(, {"Type": "stdlabel", "UniqueName": "Lower"}, {"Type": "StdWidget", "UniqueName": "Unknown"}, 7)");
  ProbeScreen screen(path, uitest::kDir);
  EXPECT_EQ(6, screen.mComponentCount);
  EXPECT_EQ(3u, screen.mComponents.size());
  auto* button = dynamic_cast<CStdButton*>(screen.FindComponent("BtnA"));
  ASSERT_NE(nullptr, button);
  EXPECT_EQ(uitest::kDir, button->mJson["RsrcPath"].asString());
  EXPECT_EQ("StdButton", button->mTypeName);
  auto* label = dynamic_cast<CStdLabel*>(screen.FindComponent("Title"));
  ASSERT_NE(nullptr, label);
  EXPECT_EQ(uitest::kDir, label->mJson["RsrcPath"].asString());
  EXPECT_EQ("/PX/Bulk/Other/", screen.FindComponent("Pic")->mJson["RsrcPath"].asString());
  EXPECT_EQ(button, screen.mpBtnA);
  EXPECT_EQ(nullptr, screen.mpBtnB);
  Plovix::Tessel::Host::ClearCapturedAsserts();
  EXPECT_EQ(nullptr, screen.FindComponent("Lower"));
  EXPECT_EQ(nullptr, screen.FindComponent("Unknown"));
  EXPECT_EQ(2u, Plovix::Tessel::Host::CapturedAsserts().size());
}

TEST_F(ScreenTest, LaterWidgetTakesTheNameAndTheEarlierOneIsGone) {
  // The first "Twin" is blue at the left; the second takes the name. Nothing of the first
  // stays drawn, while the screen lives or after.
  const std::string path = Write(Button("Twin", 0, 0) + "," + Button("Twin", 90, 0, R"(, "IsHighlighted": true)"));
  {
    ProbeScreen screen(path, uitest::kDir);
    EXPECT_EQ(1u, screen.mComponents.size());
    EXPECT_TRUE(static_cast<CStdButton*>(screen.FindComponent("Twin"))->IsHighlighted());
    const gltest::Image frame = uitest::DrawFrame();
    EXPECT_EQ(0, uitest::CountColour(frame, uitest::Rgba(uitest::kUp), 0, 0, uitest::kWidth, uitest::kHeight));
    EXPECT_EQ(60 * 30, uitest::CountColour(frame, uitest::Rgba(uitest::kOver), 0, 0, uitest::kWidth, uitest::kHeight));
  }
  const gltest::Image after = uitest::DrawFrame();
  EXPECT_EQ(0, uitest::CountColour(after, uitest::Rgba(uitest::kOver), 0, 0, uitest::kWidth, uitest::kHeight));
}

TEST_F(ScreenTest, FilesWithoutWidgets) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
  };
  const Case cases[] = {
      {"no Components", R"({"Widgets": []})"},
      {"not JSON", "{\"Components\": [ "},
      {"missing file", nullptr},
      {"root is an array", "[1, 2]"},
      {"Components is an object", R"({"Components": {"Type": "StdLabel"}})"},
  };
  for (const Case& c : cases) {
    const std::string path = std::string(uitest::kDir) + "empty.json";
    pxtest::RemoveAll(path);
    if (c.content) pxtest::WriteFile(path, c.content);
    ProbeScreen screen(path, uitest::kDir);
    EXPECT_TRUE(screen.mComponents.empty()) << c.name;
    screen.OnScreenUpdate();  // draws nothing, dispatches to the defaults
  }
}

TEST_F(ScreenTest, PressButtonNamedByALabelIsNotBound) {
  ProbeScreen screen(Write(Label("BtnA", "A", 0, 0) + "," + Button("BtnHint", 0, 50)), uitest::kDir);
  EXPECT_EQ(nullptr, screen.mpBtnA);
  EXPECT_NE(nullptr, screen.mpBtnHint);
  Pressed() = 0x10;
  screen.OnScreenUpdate();
  EXPECT_EQ(std::vector<std::string>{"A"}, screen.calls);
  EXPECT_EQ(0u, Pressed());
}

TEST_F(ScreenTest, LookupMissAssertsAndLogsForPlayerZero) {
  ProbeScreen screen(Write(Label("Title", "x", 0, 0)), uitest::kDir);
  Plovix::Tessel::Host::ClearCapturedAsserts();
  EXPECT_EQ(nullptr, screen.FindComponent("Ghost"));
  const std::string text = "Should have a Ghost!\n (line 99 in SparvoUI/Src/UISystem/CBaseScreen)";
  ASSERT_EQ(1u, Plovix::Tessel::Host::CapturedAsserts().size());
  EXPECT_NE(std::string::npos, Plovix::Tessel::Host::CapturedAsserts()[0].find(text));
  EXPECT_EQ(text, LastRecordText(pxtest::ReadFile("/PX/Bulk/Data/Uploads/0/profile.log"), 26));
}

TEST_F(ScreenTest, OneKeyboardManagerForEveryScreen) {
  PX_TEST_ALONE_IN_PROCESS();  // the keyboard manager is made once for the process
  ASSERT_EQ(nullptr, KeyboardManager::keyManager);
  const int before = Plovix::Tessel::Host::RegisteredListeners();
  const std::string path = Write(Label("Title", "x", 0, 0));
  KeyboardManager* first;
  {
    ProbeScreen a(path, uitest::kDir);
    first = a.mpKeyManager;
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, KeyboardManager::keyManager);
  }
  ProbeScreen b(path, uitest::kDir);
  EXPECT_EQ(first, b.mpKeyManager);
  EXPECT_EQ(before + 1, Plovix::Tessel::Host::RegisteredListeners());
}

TEST_F(ScreenTest, ScreenFileOutOfMemoryGivesNoWidgets) {
  const std::string font = SweptFont(), fontURL = R"(, "FontURL": ")" + font + R"(")";
  const std::string path = Write(Button("BtnA", 10, 10, fontURL) + "," + Label("Title", "Hi", 10, 90, font) + "," +
                                 Button("Go", 90, 10, fontURL));
  // The keyboard manager that the first screen makes is no part of the file's load.
  std::optional<ProbeScreen> screen(std::in_place, path, uitest::kDir);
  screen.reset();
  int empty = 0, whole = 0;
  for (long n = 0;; ++n) {
    SCOPED_TRACE("from allocation " + std::to_string(n));
    const Glib::ustring file(path), folder(uitest::kDir);
    // One allocation fails: the widgets' destructors themselves ask for memory.
    alloctest::FailAt(n);
    bool threw = false;
    try {
      screen.emplace(file, folder);
    } catch (const std::bad_alloc&) {
      threw = true;  // the screen's own parts, as a failed new of the screen would
    }
    const bool refused = alloctest::Lift() > 0;
    if (threw) continue;
    if (screen->mComponents.empty()) {
      ++empty;
      EXPECT_EQ(0, screen->mComponentCount);
      EXPECT_EQ(nullptr, screen->mpBtnA);
    } else {
      ++whole;
      EXPECT_EQ(3u, screen->mComponents.size());
      EXPECT_EQ(screen->FindComponent("BtnA"), screen->mpBtnA);
    }
    screen.reset();
    if (!refused || HasFailure()) break;
  }
  // Running out while the file is read gives a screen without widgets, never an exception;
  // where a widget's own load takes the failure (a picture not loaded), the screen is whole.
  EXPECT_GT(empty, 10);
  EXPECT_GT(whole, 0);
}

// A widget whose construction runs out of memory leaves nothing in the draw manager: the
// next screen draws alone, whatever allocation failed in the screens before it.
TEST_F(ScreenTest, OutOfMemoryLeavesNothingFiledForTheNextScreen) {
  const std::string font = SweptFont(), fontURL = R"(, "FontURL": ")" + font + R"(")";
  const std::string path = Write(Button("BtnA", 10, 10, R"(, "BtnText": "OK")" + fontURL) + "," +
                                     Label("Title", "Hi", 10, 90, font) + "," + Button("Go", 90, 10, fontURL),
                                 "swept.json");
  std::optional<ProbeScreen> screen(std::in_place, path, uitest::kDir);
  screen.reset();
  CDrawManager* manager = CDrawManager::Instance();
  long rounds = 0;
  for (long n = 0;; ++n, ++rounds) {
    const Glib::ustring file(path), folder(uitest::kDir);
    alloctest::FailAt(n);
    try {
      screen.emplace(file, folder);
    } catch (const std::bad_alloc&) {}
    const bool refused = alloctest::Lift() > 0;
    screen.reset();
    size_t filed = 0;
    for (const auto* lists : {&manager->mOpaqueLists, &manager->mAlphaLists})
      for (const auto& list : *lists) filed += list->empty() ? 0 : 1;
    ASSERT_EQ(0u, filed) << "lists still holding pairs after allocation " << n << " failed";
    if (!refused) break;
  }
  EXPECT_GT(rounds, 50);

  ProbeScreen next(Write(Button("Alone", 50, 40)), uitest::kDir);
  next.OnScreenUpdate();
  const gltest::Image frame = uitest::DrawFrame("ui_after_out_of_memory");
  EXPECT_EQ(60 * 30, uitest::CountColour(frame, uitest::Rgba(uitest::kUp), 50, 40, 110, 70));
  EXPECT_EQ(60 * 30, uitest::CountColour(frame, uitest::Rgba(uitest::kUp), 0, 0, uitest::kWidth, uitest::kHeight));
  // Everything else is the cleared background.
  EXPECT_EQ(uitest::kWidth * uitest::kHeight - 60 * 30,
            uitest::CountColour(frame, frame.At(0, 0), 0, 0, uitest::kWidth, uitest::kHeight));
}
