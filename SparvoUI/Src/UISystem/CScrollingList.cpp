// The scrolling list: construction from its keys, items and highlights, copies.
#include <SparvoUI/CScrollingList.h>

#include <Sparvo2D/CDrawManager.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>
#include <SparvoUI/CStdButton.h>
#include <SparvoUI/CStdImgHolder.h>
#include "OwnedParts.h"
#include "ScrollingListGeometry.h"
#include "WidgetJson.h"

namespace BaseUI {

namespace {

const char kSource[] = "SparvoUI/Src/UISystem/CScrollingList";

// A copy of a part's description with the art folder as its default "RsrcPath".
OZM::Value PartJson(const OZM::Value& list, const char* key) {
  OZM::Value part = json::Member(list, key);
  // A description that is missing or is not an object becomes an empty object, so the part is
  // built from defaults and the art folder.
  if (!part.isObject()) part = OZM::Value(OZM::objectValue);
  if (!part.isMember("RsrcPath")) part["RsrcPath"] = CSystemData::Instance()->GetCustomizedArtPath();
  return part;
}

}  // namespace

// The screen pointer is unused. The three -1 fields mean no highlight, no pending highlight and no
// target.
CScrollingList::CScrollingList(OZM::Value& json, CBaseScreen*)
    : mListJson(json),
      mSlotCount(0),
      mItemCount(0),
      mRollingItems(0),
      mTopSlotY(0),
      mPitch(0),
      mLastFullY(0),
      mStep(0),
      mBaseSlot(0),
      mTopItem(0),
      mTopY(0),
      mHighlighted(-1),
      mPendingHighlight(-1),
      mTarget(-1),
      mHasIcons(false),
      mHasScrollControls(false),
      mFinished(false),
      mThumbTravel(0),
      mThumbOffset(0) {
  mTypeName = json::String(json::Member(mListJson, "Type"));
  mVisible = json::Int(json::Member(mListJson, "IsVisible")) != 0;
  mTextureFile = json::String(json::Member(mListJson, "TextureFile"));
  const OZM::Value& visible = json::Member(mListJson, "VisibleItems");
  mSlotCount = visible.isArray() ? static_cast<int32_t>(visible.size()) : 0;
  mRollingItems = json::Int(json::Member(mListJson, "RollingItems"));
  // Icons are on only when both keys are present, and their positions are then asserted to be one
  // per slot.
  if (json::Has(mListJson, "BasicIcon") && json::Has(mListJson, "IconPositions")) {
    mHasIcons = true;
    const OZM::Value& icons = mListJson["IconPositions"];
    const bool same = icons.isArray() && static_cast<int32_t>(icons.size()) == mSlotCount;
    BaseUtils::Instance()->Assert(same, kSource, 55, "Must have same number of icons as buttons in Scrolling List\n");
  }
  const char* const scrollKeys[] = {"ButtonScrollTop",   "ButtonScrollBottom", "ScrollThumbTop",
                                    "ScrollThumbMiddle", "ScrollThumbBottom",  "ScrollThumbHeights"};
  // Scroll controls need all six keys, and one missing key turns them all off; the thumb heights
  // are then asserted to hold three values.
  bool all = true;
  for (const char* key : scrollKeys) all = all && json::Has(mListJson, key);
  if (all) {
    mHasScrollControls = true;
    const OZM::Value& heights = mListJson["ScrollThumbHeights"];
    BaseUtils::Instance()->Assert(heights.isArray() && heights.size() == 3, kSource, 62,
                                  "In Scrolling List, ScrollThumbHeights must have top, middle, and bottom\n");
  }
  try {
    Init();
  } catch (...) {
    ReleaseParts();  // what was filed must not outlive a list that was never made
    throw;
  }
}

void CScrollingList::Init() {
  mpBackground.reset(new CBillboard());
  mpBackground->loadTexture(CSystemData::Instance()->GetCustomizedArtPath() + mTextureFile, nullptr);
  mpBackground->setVisibility(true);
  CDrawManager::Instance()->add(mpBackground);

  const OZM::Value& visible = json::Member(mListJson, "VisibleItems");
  // Slots start hidden and are shown once PutItemInSlot gives them an item.
  for (int32_t i = 0; i < mSlotCount; ++i) {
    OZM::Value description = PartJson(mListJson, "BasicButton");
    std::unique_ptr<CStdButton> slot(new CStdButton(description));
    const OZM::Value& at = json::At(visible, static_cast<unsigned>(i));
    const int32_t y = json::IntAt(at, 1);
    slot->MoveTo(tVect3{tFixed::FromInt(json::IntAt(at, 0)), tFixed::FromInt(y), tFixed::FromInt(json::IntAt(at, 2))});
    slot->SetVisibility(false);
    Adopt(mSlots, std::move(slot));
    // mTopSlotY comes from slot 0, mPitch from the drop between slots 0 and 1, and mLastFullY from
    // the second-to-last slot. With one slot, mPitch and mLastFullY stay 0.
    if (i == 0) mTopSlotY = y;
    if (i == 1) mPitch = scrolling::Wrap(static_cast<int64_t>(mTopSlotY) - y);
    if (i == mSlotCount - 2) mLastFullY = y;
  }
  // The list starts unscrolled: item 0 in slot 0, at the top slot's y.
  mBaseSlot = 0;
  mTopItem = 0;
  mTopY = mTopSlotY;
  mStep = scrolling::Step(mPitch);

  if (mHasIcons) {
    const OZM::Value& positions = mListJson["IconPositions"];
    for (int32_t i = 0; i < mSlotCount; ++i) {
      // Each icon holder gets its own copy of "BasicIcon" and its place from "IconPositions", and
      // stays hidden until it is filled.
      std::unique_ptr<CStdImgHolder> icon(new CStdImgHolder(PartJson(mListJson, "BasicIcon")));
      const OZM::Value& p = json::At(positions, static_cast<unsigned>(i));
      icon->MoveTo(tVect3{tFixed::FromInt(json::IntAt(p, 0)), tFixed::FromInt(json::IntAt(p, 1)),
                          tFixed::FromInt(json::IntAt(p, 2))});
      icon->SetVisibility(false);
      Adopt(mIconHolders, std::move(icon));
    }
  }
  if (mHasScrollControls) {
    OZM::Value top = PartJson(mListJson, "ButtonScrollTop");
    OZM::Value bottom = PartJson(mListJson, "ButtonScrollBottom");
    // Only the two scroll buttons are built here; Init creates no thumb parts.
    mpScrollUp.reset(new CStdButton(top));
    mpScrollDown.reset(new CStdButton(bottom));
  }
}

// The base is copied first; CopyParts then copies every owned part anew, and on failure
// ReleaseParts frees whatever was already made.
CScrollingList::CScrollingList(const CScrollingList& other) : CBaseComponent(other) {
  try {
    CopyParts(other);
  } catch (...) {
    ReleaseParts();
    throw;
  }
}

CScrollingList& CScrollingList::operator=(const CScrollingList& other) {
  // ReleaseParts empties this list, including its texts, so self-assignment must stop before it.
  if (this == &other) return *this;
  ReleaseParts();
  CBaseComponent::operator=(other);
  CopyParts(other);
  return *this;
}

CScrollingList::~CScrollingList() { ReleaseParts(); }

void CScrollingList::CopyParts(const CScrollingList& o) {
  mTextureFile = o.mTextureFile;
  mListJson = o.mListJson;
  mSlotCount = o.mSlotCount;
  mItemCount = o.mItemCount;
  mRollingItems = o.mRollingItems;
  mTexts = o.mTexts;
  mIcons = o.mIcons;
  mTopSlotY = o.mTopSlotY;
  mPitch = o.mPitch;
  mLastFullY = o.mLastFullY;
  mStep = o.mStep;
  mBaseSlot = o.mBaseSlot;
  mTopItem = o.mTopItem;
  mTopY = o.mTopY;
  mHighlighted = o.mHighlighted;
  mPendingHighlight = o.mPendingHighlight;
  mTarget = o.mTarget;
  mHasIcons = o.mHasIcons;
  mHasScrollControls = o.mHasScrollControls;
  mFinished = o.mFinished;
  mThumbTravel = o.mThumbTravel;
  mThumbOffset = o.mThumbOffset;
  // The background copy is registered again so it draws on its own. Slots, icon holders, scroll
  // buttons and thumb parts are all copied, so the two lists share no part.
  if (o.mpBackground) {
    mpBackground.reset(new CBillboard(*o.mpBackground));
    CDrawManager::Instance()->add(mpBackground);
  }
  for (CStdButton* slot : o.mSlots) Adopt(mSlots, std::unique_ptr<CStdButton>(new CStdButton(*slot)));
  for (CStdImgHolder* icon : o.mIconHolders)
    Adopt(mIconHolders, std::unique_ptr<CStdImgHolder>(new CStdImgHolder(*icon)));
  if (o.mpScrollUp) mpScrollUp.reset(new CStdButton(*o.mpScrollUp));
  if (o.mpScrollDown) mpScrollDown.reset(new CStdButton(*o.mpScrollDown));
  if (o.mpThumbTop) mpThumbTop.reset(new CStdImgHolder(*o.mpThumbTop));
  for (const auto& middle : o.mThumbMiddles)
    mThumbMiddles.push_back(boost::shared_ptr<CStdImgHolder>(new CStdImgHolder(*middle)));
  if (o.mpThumbBottom) mpThumbBottom.reset(new CStdImgHolder(*o.mpThumbBottom));
}

void CScrollingList::ReleaseParts() {
  for (CStdButton* slot : mSlots) delete slot;
  mSlots.clear();
  for (CStdImgHolder* icon : mIconHolders) delete icon;
  mIconHolders.clear();
  // The background is taken off the draw manager before it is released; texts and icons are
  // cleared along with the parts.
  if (mpBackground) CDrawManager::Instance()->remove(mpBackground);
  mpBackground.reset();
  mpScrollUp.reset();
  mpScrollDown.reset();
  mpThumbTop.reset();
  mThumbMiddles.clear();
  mpThumbBottom.reset();
  mTexts.clear();
  mIcons.clear();
}

void CScrollingList::SetVisibility(bool) {}
bool CScrollingList::IsVisible() { return true; }

// The new item is stored and, if a slot is still free, shown at once with its own index as the
// slot. The first item added is highlighted, or marked pending when the list has no slots.
void CScrollingList::AddItem(const Glib::ustring& icon, const Glib::ustring& text) {
  mIcons.push_back(icon);
  mTexts.push_back(text);
  const int32_t c = mItemCount;
  ++mItemCount;
  if (c < mSlotCount) PutItemInSlot(c, c);
  if (c == 0) HighlightItem(0);
}

// The bottom y of an item, measured from the top item before scrolling::Wrap: with mTopY 200,
// mPitch 40 and mTopItem 0, item 2 gives 200 - 80 = 120.
int CScrollingList::BottomOfItem(int item) {
  return scrolling::Wrap(mTopY + static_cast<int64_t>(mPitch) * (static_cast<int64_t>(mTopItem) - item));
}

// The slots form a ring: mTopItem sits in mBaseSlot and later items follow modulo the slot count.
// With 4 slots, base 3 and top item 10, item 12 is in slot 1. Items before the top, or past the
// last slot, give -1.
int CScrollingList::SlotForItem(int item) {
  if (mSlotCount <= 0 || item < mTopItem || static_cast<int64_t>(item) >= static_cast<int64_t>(mTopItem) + mSlotCount)
    return -1;
  return static_cast<int>((static_cast<int64_t>(mBaseSlot) + item - mTopItem) % mSlotCount);
}

void CScrollingList::PutItemInSlot(int item, int slot) {
  if (slot < 0 || slot >= static_cast<int>(mSlots.size())) return;
  CStdButton* button = mSlots[slot];
  CStdImgHolder* icon = mHasIcons && slot < static_cast<int>(mIconHolders.size()) ? mIconHolders[slot] : nullptr;
  // An out-of-range item blanks the slot's text and icon but leaves their visibility unchanged.
  if (item < 0 || item >= mItemCount) {
    button->SetText(" ");
    if (icon) icon->SetTexture("blank.png");
    return;
  }
  button->SetText(mTexts[item]);
  button->SetVisibility(true);
  if (icon) {
    icon->SetTexture(mIcons[item]);
    icon->SetVisibility(true);
  }
  // A highlight that was waiting for this item to get a slot is applied now.
  if (item == mPendingHighlight) {
    HighlightItem(item);
    mPendingHighlight = -1;
  }
}

// The old highlight is cleared first, if it has a slot. An item without a slot becomes pending,
// and mHighlighted stays -1 until PutItemInSlot places it.
void CScrollingList::HighlightItem(int item) {
  if (mHighlighted >= 0) {
    const int slot = SlotForItem(mHighlighted);
    if (slot >= 0) mSlots[slot]->SetHighlight(false);
  }
  mHighlighted = -1;
  const int slot = SlotForItem(item);
  if (slot >= 0) {
    mSlots[slot]->SetHighlight(true);
    mHighlighted = item;
  } else {
    mPendingHighlight = item;
  }
}

// A pending highlight counts as the highlighted item; with neither, 0 is returned.
int CScrollingList::HighlightedItem() {
  if (mHighlighted >= 0) return mHighlighted;
  if (mPendingHighlight >= 0) return mPendingHighlight;
  return 0;
}

void CScrollingList::HighlightNext() {
  // With nothing highlighted or pending, the candidate starts at mItemCount - 2, so after the step
  // it is the last item: with 5 items, 4. Past the last item nothing changes, because the list
  // does not wrap.
  int64_t candidate = mHighlighted >= 0 ? mHighlighted : mPendingHighlight >= 0 ? mPendingHighlight : mItemCount - 2;
  ++candidate;
  if (candidate < 0 || candidate >= mItemCount) return;
  HighlightItem(static_cast<int>(candidate));
  MakeItemFullyVisible(static_cast<int>(candidate));
}

void CScrollingList::HighlightPrevious() {
  // With nothing highlighted or pending, item 0 is chosen; from item 0 nothing changes. The count
  // check stops an empty list from highlighting 0.
  int candidate = 0;
  if (mHighlighted >= 0 || mPendingHighlight >= 0) {
    candidate = (mHighlighted >= 0 ? mHighlighted : mPendingHighlight) - 1;
    if (candidate < 0) return;
  }
  if (candidate >= mItemCount) return;
  HighlightItem(candidate);
  MakeItemFullyVisible(candidate);
}

// Only records the item in mTarget; no slot moves here.
void CScrollingList::MakeItemFullyVisible(int item) { mTarget = item; }

// Clears the target and, when the list has scroll controls, turns off the highlight on both scroll
// buttons.
void CScrollingList::TargetReached() {
  mTarget = -1;
  if (!mHasScrollControls) return;
  if (mpScrollUp) mpScrollUp->SetHighlight(false);
  if (mpScrollDown) mpScrollDown->SetHighlight(false);
}

// The component-level moves and state calls are ignored, and every query reports true; items move
// only through HighlightNext and HighlightPrevious.
void CScrollingList::MoveUp() {}
void CScrollingList::MoveDown() {}
void CScrollingList::SetHighlight(bool) {}
void CScrollingList::SetActive(bool) {}
void CScrollingList::SetSelected(bool) {}
bool CScrollingList::IsHighlighted() { return true; }
bool CScrollingList::IsActive() { return true; }
bool CScrollingList::IsSelected() { return true; }

}  // namespace BaseUI
