// Fuzzes the UI library's screens: the input's first four bytes choose the buttons pressed in
// twelve frames (A, B and left add items to lists and wheels, the pad and shoulders move them),
// the rest is the screen file. Widgets are
// built, drawn and dispatched to on Mesa.
#include <cstdint>
#include <string>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CGraphics2D.h>
#include <SparvoBase/KeyboardManager.h>
#include <SparvoUI/CBaseScreen.h>
#include <SparvoUI/CRollingList.h>
#include <SparvoUI/CScrollWheel.h>
#include <SparvoUI/CScrollingList.h>
#include "FuzzFiles.h"

namespace {

const char kScreen[] = "/d/screen.json";
const char kActor[] = "/d/b.json";
const char kUp[] = "/d/up.png";

// A 1x1 opaque PNG.
const uint8_t kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                        0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
                        0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
                        0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

const char kActorJson[] =
    "{\"Animation\": [{\"ID\": 1, \"Label\": \"up\", \"Duration\": 20, \"Operations\": [], \"Children\": "
    "[{\"ElementType\": 0, \"ID\": 1, \"URL\": \"up.png\"}]}, {\"ID\": 2, \"Label\": \"over\", \"Duration\": 20, "
    "\"Operations\": [{\"Opcode\": 1, \"Oparg\": 0}], \"Children\": [{\"ElementType\": 0, \"ID\": 1, \"URL\": "
    "\"up.png\"}]}]}";

// The dispatch table's buttons, Menu and Home among them.
const uint32_t kBits[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x10000, 0x8000};

// Moves every list of the screen with the pad, as a title does.
class Screen : public CBaseScreen {
 public:
  using CBaseScreen::CBaseScreen;
  bool OnDown() override {
    return Each([](BaseUI::CScrollingList* l) { l->HighlightNext(); });
  }
  bool OnUp() override {
    return Each([](BaseUI::CScrollingList* l) { l->HighlightPrevious(); });
  }
  bool OnA() override {
    return Each([](BaseUI::CScrollingList* l) { l->AddItem("up.png", "item " + std::to_string(l->mItemCount)); });
  }
  bool OnRight() override {
    for (auto& entry : mComponents)
      if (auto* roll = dynamic_cast<BaseUI::CRollingList*>(entry.second)) roll->HighlightNext();
    return true;
  }
  // Wheels: B adds an item of each kind and lays the wheel out again; the shoulders turn it.
  bool OnB() override {
    return Wheels([](BaseUI::CScrollWheel* w) {
      w->AddScrollingItem(new BaseUI::CIWheelData{w->mCurrentIndex % 3, "/d/up.png", "w", "", "p", "", "/d/up.png"});
      w->ReInit(static_cast<unsigned long>(w->mItems.size()));
    });
  }
  bool OnLeftShoulder() override {
    return Wheels([](BaseUI::CScrollWheel* w) { w->MoveUp(); });
  }
  bool OnRightShoulder() override {
    return Wheels([](BaseUI::CScrollWheel* w) { w->MoveDown(); });
  }
  bool OnLeft() override {
    for (auto& entry : mComponents)
      if (auto* roll = dynamic_cast<BaseUI::CRollingList*>(entry.second)) {
        roll->AddRollingItem("k", "row");
        roll->HighlightPrevious();
        roll->LayoutTextEntries(static_cast<long>(roll->mTexts.size()) - 3);
      }
    return true;
  }

 private:
  template <typename F>
  bool Wheels(F f) {
    for (auto& entry : mComponents)
      if (auto* wheel = dynamic_cast<BaseUI::CScrollWheel*>(entry.second)) f(wheel);
    return true;
  }
  template <typename F>
  bool Each(F f) {
    for (auto& entry : mComponents)
      if (auto* list = dynamic_cast<BaseUI::CScrollingList*>(entry.second)) f(list);
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzfiles::MakeRoot();
  fuzzfiles::Put(kActor, reinterpret_cast<const uint8_t*>(kActorJson), sizeof(kActorJson) - 1);
  fuzzfiles::Put(kUp, kPng, sizeof(kPng));
  if (!CGraphics2D::Instance()->init(tVect2{tFixed::FromInt(64), tFixed::FromInt(48)}, tColor{0, 0, 0, 255}, 64, 48))
    abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  fuzzfiles::Put(kScreen, data + 4, size - 4);
  Screen screen(kScreen, "/d/");
  for (int frame = 0; frame < 12; ++frame) {
    uint32_t mask = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (data[frame % 4] & (1u << bit)) mask |= kBits[(bit + frame) % 12];
    KeyboardManager::keyManager->mPressedMask = mask;
    screen.OnScreenUpdate(frame % 4 != 3);
    CDrawManager::Instance()->drawAll();
  }
  screen.ClearButtonHighlights();
  return 0;
}
