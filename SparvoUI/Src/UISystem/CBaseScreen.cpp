// The screen: loading the screen file into widgets by "Type", lookups by name, destruction.
#include <SparvoUI/CBaseScreen.h>

#include <memory>
#include <new>

#include <SparvoBase/KeyboardManager.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoUI/CRollingList.h>
#include <SparvoUI/CScrollWheel.h>
#include <SparvoUI/CScrollingList.h>
#include <SparvoUI/CStdButton.h>
#include <SparvoUI/CStdImgHolder.h>
#include <SparvoUI/CStdLabel.h>
#include "WidgetJson.h"

using BaseUI::CBaseComponent;

namespace {

// The widget of a known kind, or null for any other "Type".
CBaseComponent* MakeWidget(const Glib::ustring& type, OZM::Value& component, CBaseScreen* screen) {
  if (type == "StdImgHolder") return new BaseUI::CStdImgHolder(component);
  if (type == "StdLabel") return new BaseUI::CStdLabel(component);
  if (type == "StdButton") return new BaseUI::CStdButton(component);
  if (type == "StdScrollWheel") return new BaseUI::CScrollWheel(component, screen);
  if (type == "StdRollingList") return new BaseUI::CRollingList(component, screen);
  if (type == "StdScrollingList") return new BaseUI::CScrollingList(component, screen);
  return nullptr;
}

}  // namespace

CBaseScreen::CBaseScreen(const Glib::ustring& path, const Glib::ustring& rsrcPath)
    : mPressedMask(0),
      mReleasedMask(0),
      mpBtnA(nullptr),
      mpBtnB(nullptr),
      mpBtnDpad(nullptr),
      mpBtnHint(nullptr),
      mpKeyManager(nullptr),
      mIter(mComponents.end()),
      mComponentCount(0),
      mAudioMPI(nullptr),
      mHighlightPendingA(false),
      mHighlightPendingB(false),
      mHighlightPendingHint(false),
      mHighlightStartA(0),
      mHighlightStartB(0),
      mHighlightStartHint(0) {
  if (KeyboardManager::keyManager == nullptr) KeyboardManager::keyManager = new KeyboardManager();
  mpKeyManager = KeyboardManager::keyManager;
  try {
    Load(path, rsrcPath);
    CBaseScreen::OnScreenInit();
  } catch (const std::bad_alloc&) {
    // A screen file that finds no memory gives a screen without widgets, as a missing one.
    DropComponents();
    mComponentCount = 0;
    mpBtnA = mpBtnB = mpBtnDpad = mpBtnHint = nullptr;
  }
}

void CBaseScreen::Load(const Glib::ustring& path, const Glib::ustring& rsrcPath) {
  OZM::CJSonFile document(path, 0);
  document.Load();
  const OZM::Value& components = BaseUI::json::Member(document.mRoot, "Components");
  mComponentCount = static_cast<int32_t>(components.size());
  if (!components.isArray()) return;
  for (unsigned i = 0; i < components.size(); ++i) {
    const OZM::Value& source = components[i];
    if (!source.isObject()) continue;  // not a component: skipped like an unknown kind
    const Glib::ustring type = BaseUI::json::String(source["Type"]);
    const Glib::ustring name = BaseUI::json::String(source["UniqueName"]);
    OZM::Value component(source);
    if (!component.isMember("RsrcPath")) component["RsrcPath"] = rsrcPath;
    std::unique_ptr<CBaseComponent> widget(MakeWidget(type, component, this));
    if (!widget) continue;
    CBaseComponent*& entry = mComponents[name];
    // A later widget of the same name takes the entry: the earlier one, now unreachable, goes
    // at once so that neither it nor its elements outlive their place.
    delete entry;
    entry = widget.release();
  }
}

CBaseScreen::~CBaseScreen() { DropComponents(); }

void CBaseScreen::DropComponents() {
  for (auto& entry : mComponents) {
    delete entry.second;
    entry.second = nullptr;
  }
  mComponents.clear();
  mIter = mComponents.end();
}

void CBaseScreen::OnScreenInit() {
  struct Binding {
    const char* name;
    BaseUI::CStdButton** button;
  };
  const Binding bindings[] = {{"BtnA", &mpBtnA}, {"BtnB", &mpBtnB}, {"BtnDpad", &mpBtnDpad}, {"BtnHint", &mpBtnHint}};
  for (const Binding& b : bindings) {
    mIter = mComponents.find(b.name);
    if (mIter != mComponents.end()) *b.button = dynamic_cast<BaseUI::CStdButton*>(mIter->second);
  }
}

CBaseComponent* CBaseScreen::FindComponent(const Glib::ustring& name) {
  mIter = mComponents.find(name);
  if (mIter != mComponents.end()) return mIter->second;
  BaseUtils::Instance()->Assert(0, "SparvoUI/Src/UISystem/CBaseScreen", 99, "Should have a %s!\n", name.c_str());
  return nullptr;
}

void CBaseScreen::ClearButtonHighlights() {
  if (mpBtnA) mpBtnA->SetHighlight(false);
  if (mpBtnB) mpBtnB->SetHighlight(false);
  if (mpBtnHint) mpBtnHint->SetHighlight(false);
}

void CBaseScreen::OnScreenExit() {}
