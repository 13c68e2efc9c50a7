// The rolling list: slots from one button description, texts rolling with wrap-around, and
// the background drawn at once under the slots.
#include <SparvoUI/CRollingList.h>

#include <GLES/gl.h>

#include <SparvoJSON/SystemData.h>
#include <SparvoUI/CStdButton.h>
#include "OwnedParts.h"
#include "WidgetJson.h"

namespace BaseUI {

// The screen pointer is unused. The slot count is the length of "VisibleItems", or 0 when that is
// not an array. The highlight starts on slot 1, the second slot.
CRollingList::CRollingList(OZM::Value& json, CBaseScreen*)
    : mListJson(json), mSlotCount(0), mAssigned(0), mRollingItems(0), mHighlightedSlot(1), mTopIndex(0) {
  mTypeName = json::String(json::Member(mListJson, "Type"));
  mVisible = json::Int(json::Member(mListJson, "IsVisible")) != 0;
  mTextureFile = json::String(json::Member(mListJson, "TextureFile"));
  const OZM::Value& visible = json::Member(mListJson, "VisibleItems");
  mSlotCount = visible.isArray() ? static_cast<int32_t>(visible.size()) : 0;
  mRollingItems = json::Int(json::Member(mListJson, "RollingItems"));
  try {
    Init();
  } catch (...) {
    DeleteSlots();  // what was filed must not outlive a list that was never made
    throw;
  }
}

// Each slot button is copied anew, so the two lists never share a button or delete one twice;
// texts, keys and the rest are copied by value.
CRollingList::CRollingList(const CRollingList& o)
    : CBaseComponent(o),
      mBackground(o.mBackground),
      mTextureFile(o.mTextureFile),
      mListJson(o.mListJson),
      mSlotCount(o.mSlotCount),
      mAssigned(o.mAssigned),
      mRollingItems(o.mRollingItems),
      mHighlightedSlot(o.mHighlightedSlot),
      mTopIndex(o.mTopIndex),
      mTexts(o.mTexts),
      mKeys(o.mKeys) {
  try {
    for (CStdButton* slot : o.mSlots) Adopt(mSlots, std::unique_ptr<CStdButton>(new CStdButton(*slot)));
  } catch (...) {
    DeleteSlots();
    throw;
  }
}

CRollingList& CRollingList::operator=(const CRollingList& o) {
  // The self-check matters: without it, DeleteSlots would destroy the very slots about to be
  // copied.
  if (this == &o) return *this;
  DeleteSlots();
  CBaseComponent::operator=(o);
  mBackground = o.mBackground;
  mTextureFile = o.mTextureFile;
  mListJson = o.mListJson;
  mSlotCount = o.mSlotCount;
  mAssigned = o.mAssigned;
  mRollingItems = o.mRollingItems;
  mHighlightedSlot = o.mHighlightedSlot;
  mTopIndex = o.mTopIndex;
  mTexts = o.mTexts;
  mKeys = o.mKeys;
  for (CStdButton* slot : o.mSlots) Adopt(mSlots, std::unique_ptr<CStdButton>(new CStdButton(*slot)));
  return *this;
}

CRollingList::~CRollingList() { DeleteSlots(); }

void CRollingList::DeleteSlots() {
  for (CStdButton* slot : mSlots) delete slot;
  mSlots.clear();
}

void CRollingList::Init() {
  mBackground.loadTexture(CSystemData::Instance()->GetCustomizedArtPath() + mTextureFile, nullptr);
  mBackground.setVisibility(true);
  // A missing or non-object "BasicButton" gives plain buttons, and the art folder is the default
  // "RsrcPath". Every slot is built from this one description.
  OZM::Value button = json::Member(mListJson, "BasicButton");
  if (!button.isObject()) button = OZM::Value(OZM::objectValue);
  if (!button.isMember("RsrcPath")) button["RsrcPath"] = CSystemData::Instance()->GetCustomizedArtPath();
  const OZM::Value& visible = json::Member(mListJson, "VisibleItems");
  // Each slot is placed at its own triple in "VisibleItems" and gets a placeholder key "" and text
  // " ". This gives mTexts one entry per slot for AddRollingItem to overwrite.
  for (int32_t i = 0; i < mSlotCount; ++i) {
    std::unique_ptr<CStdButton> slot(new CStdButton(button));
    const OZM::Value& at = json::At(visible, static_cast<unsigned>(i));
    slot->MoveTo(tVect3{tFixed::FromInt(json::IntAt(at, 0)), tFixed::FromInt(json::IntAt(at, 1)),
                        tFixed::FromInt(json::IntAt(at, 2))});
    Adopt(mSlots, std::move(slot));
    mKeys.push_back("");
    mTexts.push_back(" ");
  }
  if (!mSlots.empty()) HighlightSlot(mHighlightedSlot, true);
}

void CRollingList::Draw() {
  mBackground.draw(nullptr);
  // The slots are shifted along z by 38 while they are drawn and shifted back afterwards, so they
  // are offset from the background and whatever is drawn next is not moved.
  glTranslatex(0, 0, 38);
  for (CStdButton* slot : mSlots) slot->Draw();
  glTranslatex(0, 0, -38);
}

void CRollingList::AddRollingItem(const Glib::ustring& key, const Glib::ustring& text) {
  // The first mSlotCount items replace the placeholders from Init; later ones are appended, so the
  // ring that LayoutTextEntries walks grows with them.
  if (mAssigned < mSlotCount) {
    mKeys[mAssigned] = key;
    mTexts[mAssigned] = text;
    ++mAssigned;
  } else {
    mKeys.push_back(key);
    mTexts.push_back(text);
  }
}

// Fills the slots in order with texts from start onward, wrapping modulo the text count, and
// returns the index after the last one used; -1 stands for the last text. With 5 texts, 3 slots
// and start 3, the slots get texts 3, 4 and 0, and 1 is returned.
long CRollingList::LayoutTextEntries(long start) {
  const uint32_t n = static_cast<uint32_t>(mTexts.size());
  if (n == 0) return start;  // no slots: nothing to show
  for (CStdButton* slot : mSlots) {
    if (start == -1) start = static_cast<long>(n - 1);
    start = static_cast<long>(static_cast<uint32_t>(start) % n);
    slot->SetText(mTexts[static_cast<size_t>(start)]);
    start += 1;
  }
  return start;
}

// Lists of fewer than three slots: a highlight on a missing slot does nothing.
void CRollingList::HighlightSlot(int slot, bool on) {
  if (slot >= 0 && slot < static_cast<int>(mSlots.size())) mSlots[slot]->SetHighlight(on);
}

void CRollingList::HighlightNext() {
  // The highlight only moves between slots 1 and 2. From 1 it steps to 2 without rolling; from 2
  // the texts roll under it instead.
  if (mHighlightedSlot == 1) {
    mHighlightedSlot = 2;
    HighlightSlot(1, false);
    HighlightSlot(2, true);
    return;
  }
  const uint32_t n = static_cast<uint32_t>(mTexts.size());
  if (n == 0) return;
  mTopIndex = static_cast<int32_t>((static_cast<uint32_t>(mTopIndex) + 1u) % n);
  LayoutTextEntries(mTopIndex);
}

void CRollingList::HighlightPrevious() {
  if (mHighlightedSlot == 2) {
    mHighlightedSlot = 1;
    HighlightSlot(2, false);
    HighlightSlot(1, true);
    return;
  }
  const uint32_t n = static_cast<uint32_t>(mTexts.size());
  if (n == 0) return;
  int64_t t = static_cast<int64_t>(mTopIndex) - 1;
  // Only a step below 0 needs wrapping: with 4 texts, a top of 0 becomes 3.
  if (t == -1) t = n - 1;
  mTopIndex = static_cast<int32_t>(static_cast<uint32_t>(t) % n);
  LayoutTextEntries(mTopIndex);
}

// The list-level state calls are ignored, and every query reports true.
void CRollingList::SetVisibility(bool) {}
bool CRollingList::IsVisible() { return true; }
void CRollingList::MoveUp() {}
void CRollingList::MoveDown() {}
void CRollingList::SetHighlight(bool) {}
void CRollingList::SetActive(bool) {}
void CRollingList::SetSelected(bool) {}
bool CRollingList::IsHighlighted() { return true; }
bool CRollingList::IsActive() { return true; }
bool CRollingList::IsSelected() { return true; }

}  // namespace BaseUI
