// The scroll wheel: construction, items, binding the screen's panel widgets, moves and their
// sounds, copies.
#include <SparvoUI/CScrollWheel.h>

#include <Sparvo2D/CDrawManager.h>
#include <SparvoJSON/SystemData.h>
#include <SparvoUI/CBaseScreen.h>
#include <SparvoUI/CStdImgHolder.h>
#include <SparvoUI/CStdLabel.h>
#include "OwnedParts.h"
#include "WidgetJson.h"

namespace BaseUI {

// The json is taken by value and kept in mJson, and the depth is the third "Pos" value plus 0.6.
// Five positions are created, with rest angles 6 + 42·k (6 to 174). The background is registered
// with the draw manager, which is why Release must run on failure.
CScrollWheel::CScrollWheel(OZM::Value json, CBaseScreen* screen)
    : mRestAngles{6, 48, 90, 132, 174},
      mRadius(0),
      mDepth(0),
      mFontSize(0),
      mDirection(0),
      mFrameCounter(-1),
      mCurrentIndex(0),
      mUseText(false),
      mAtLimit(false),
      mpScreen(screen),
      mpPanel(nullptr),
      mpCenterIcon(nullptr),
      mpPanelText(nullptr),
      mpIconText(nullptr),
      mAudioMPI(nullptr) {
  mJson = json;
  mTypeName = json::String(json::Member(mJson, "Type"));
  mRadius = json::Int(json::Member(mJson, "ScrollRadius"));
  mUseText = json::Bool(json::Member(mJson, "UseText"));
  mDepth = static_cast<float>(static_cast<double>(json::IntAt(json::Member(mJson, "Pos"), 2)) + 0.6);
  mEmptyIcon = CSystemData::Instance()->GetUniversalArtPath() + "blank.png";
  mFontPath = CSystemData::Instance()->FindFont(json::String(json::Member(mJson, "FontURL")));
  mFontSize = json::Int(json::Member(mJson, "FontSize"));

  try {
    mpBackground.reset(new CBillboard());
    mpBackground->loadTexture(
        json::String(json::Member(mJson, "RsrcPath")) + json::String(json::Member(mJson, "BGTextureURL")), nullptr);
    mpBackground->setVisibility(true);
    mpBackground->moveTo(json::Pos(mJson));
    mpBackground->moveRegTo(json::Reg(mJson));
    CDrawManager::Instance()->add(mpBackground);
    for (int k = 0; k < 5; ++k) {
      mRestAngles[k] = 6 + 42 * k;
      Adopt(mPositions, std::unique_ptr<CWheelButton>(new CWheelButton()));
    }
  } catch (...) {
    Release();  // what was filed must not outlive a wheel that was never made
    throw;
  }
}

// mAudioMPI starts fresh rather than being copied; every other field comes through CopyFrom.
CScrollWheel::CScrollWheel(const CScrollWheel& other) : CBaseComponent(other), mAudioMPI(nullptr) {
  try {
    CopyFrom(other);
  } catch (...) {
    Release();
    throw;
  }
}

CScrollWheel& CScrollWheel::operator=(const CScrollWheel& other) {
  // Release runs before the copy, so a wheel assigned to itself would otherwise copy from lists it
  // had just emptied.
  if (this == &other) return *this;
  Release();
  CBaseComponent::operator=(other);
  CopyFrom(other);
  return *this;
}

CScrollWheel::~CScrollWheel() { Release(); }

void CScrollWheel::CopyFrom(const CScrollWheel& o) {
  mEmptyIcon = o.mEmptyIcon;
  for (int k = 0; k < 5; ++k) mRestAngles[k] = o.mRestAngles[k];
  mRadius = o.mRadius;
  mDepth = o.mDepth;
  mFontPath = o.mFontPath;
  mFontSize = o.mFontSize;
  mDirection = o.mDirection;
  mFrameCounter = o.mFrameCounter;
  mCurrentIndex = o.mCurrentIndex;
  mUseText = o.mUseText;
  mAtLimit = o.mAtLimit;
  mpScreen = o.mpScreen;
  // The screen and panel pointers are shared, not copied, because they point at widgets the screen
  // owns. The background, positions and items are copied anew, and the background copy is
  // registered again so each wheel draws its own.
  mpPanel = o.mpPanel;
  mpCenterIcon = o.mpCenterIcon;
  mpPanelText = o.mpPanelText;
  mpIconText = o.mpIconText;
  if (o.mpBackground) {
    mpBackground.reset(new CBillboard(*o.mpBackground));
    CDrawManager::Instance()->add(mpBackground);
  }
  for (CWheelButton* p : o.mPositions) Adopt(mPositions, std::unique_ptr<CWheelButton>(new CWheelButton(*p)));
  // Null items, the fillers that ReInit adds, stay null in the copy.
  for (CIWheelData* item : o.mItems)
    Adopt(mItems, std::unique_ptr<CIWheelData>(item ? new CIWheelData(*item) : nullptr));
}

void CScrollWheel::Release() {
  // Each part is taken off the draw manager before it is deleted. Items handed to AddScrollingItem
  // are deleted here with the wheel.
  if (mpBackground) CDrawManager::Instance()->remove(mpBackground);
  mpBackground.reset();
  for (CWheelButton* p : mPositions) {
    CDrawManager::Instance()->remove(p->mText);
    CDrawManager::Instance()->remove(p->mIcon);
    delete p;
  }
  mPositions.clear();
  for (CIWheelData* item : mItems) delete item;
  mItems.clear();
}

void CScrollWheel::Init() {}
void CScrollWheel::SetVisibility(bool) {}
bool CScrollWheel::IsVisible() { return true; }

int CScrollWheel::AddScrollingItem(CIWheelData* item) {
  mItems.push_back(item);
  return static_cast<int>(mItems.size()) - 1;
}

// Any negative value goes to the last entry and the rest wrap modulo the count: with 5 entries, -1
// gives 4 and 7 gives 2.
long CScrollWheel::WrapToLimits(long value) {
  const long n = static_cast<long>(mItems.size());
  if (n == 0) return 0;  // no entries yet: callers find no item there
  if (value < 0) return n - 1;
  return value % n;
}

void CScrollWheel::UpdateVectorIndex(long offset) {
  const long i = WrapToLimits(static_cast<long>(mCurrentIndex) + offset);
  // An index that lands on a null filler leaves mCurrentIndex unchanged and sets mAtLimit, which
  // Turn answers with the limit sound instead of a turn.
  if (i < static_cast<long>(mItems.size()) && mItems[static_cast<size_t>(i)] != nullptr) {
    mCurrentIndex = static_cast<int32_t>(i);
    mAtLimit = false;
  } else {
    mAtLimit = true;  // a filler, or a wheel without entries before ReInit
  }
}

CIWheelData* CScrollWheel::GetCurrentData() {
  if (mCurrentIndex < 0 || static_cast<size_t>(mCurrentIndex) >= mItems.size()) return nullptr;
  return mItems[static_cast<size_t>(mCurrentIndex)];
}

bool CScrollWheel::IsMoving() { return mFrameCounter != -1; }

// Binds the screen's four panel widgets by name; a missing widget, or one of another type, gives
// null, and LayoutTextEntries skips nulls. Fewer than five items are padded with null fillers.
void CScrollWheel::ReInit(unsigned long index) {
  if (mpScreen) {
    CBaseScreen::tComponentMap& table = mpScreen->mComponents;
    mpPanel = dynamic_cast<CStdImgHolder*>(table["Panel"]);
    mpPanelText = dynamic_cast<CStdLabel*>(table["PanelText"]);
    mpCenterIcon = dynamic_cast<CStdImgHolder*>(table["CenterIcon"]);
    mpIconText = dynamic_cast<CStdLabel*>(table["IconText"]);
  }
  while (mItems.size() < 5) mItems.push_back(nullptr);
  // The index is read as the signed value the wheel's arithmetic uses.
  UpdateVectorIndex(WrapToLimits(static_cast<long>(static_cast<int32_t>(index))));
  // The wrapped index is added to mCurrentIndex as an offset, so from index 0, as after
  // construction, the wheel lands on that index. LayoutTextEntries then shows the positions and
  // panels for it.
  LayoutTextEntries();
}

void CScrollWheel::Play(const char* name) { mAudioMPI.StartAudio(CSystemData::Instance()->FindAudio(name), 0, 0); }

// A turn that would land on a filler plays the limit sound and does not move. Otherwise the
// counter starts at 4 unless a turn is already running, so a second press mid-turn changes the
// index and direction but not the length of the animation.
void CScrollWheel::Turn(int direction) {
  mDirection = direction;
  UpdateVectorIndex(direction);
  if (mAtLimit) {
    Play("L_QUIL_LimitSfx_6.ogg");
    return;
  }
  Play("L_QUIL_FieldHighlight_6.ogg");
  if (mFrameCounter < 0) mFrameCounter = 4;
}

// MoveUp passes +1, which Move turns into a -9 step on every position each frame.
void CScrollWheel::MoveUp() { Turn(1); }
void CScrollWheel::MoveDown() { Turn(-1); }

}  // namespace BaseUI
