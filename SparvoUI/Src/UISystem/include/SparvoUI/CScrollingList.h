// BaseUI::CScrollingList: a vertical list of items shown through N recycled button slots,
// gliding a fifth of a pitch per frame to the highlighted item, with optional icons, scroll
// arrows and a scroll thumb.
#pragma once
#include <vector>

#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CBillboard.h>
#include <SparvoUI/CBaseComponent.h>

class CBaseScreen;

namespace BaseUI {

class CStdButton;
class CStdImgHolder;

class SPARVOUI_API CScrollingList : public CBaseComponent {
 public:
  // One button slot per "VisibleItems" entry, owned, with icons and scroll controls when their keys
  // are all there (mismatched counts are asserted, the list is still built). The screen is not used.
  // A copy has its own background, slots, icons, arrows and thumb.
  CScrollingList(OZM::Value& json, CBaseScreen* screen);
  CScrollingList(const CScrollingList& other);
  CScrollingList& operator=(const CScrollingList& other);
  // Deletes the slots and icons and takes every element off the draw manager.
  ~CScrollingList() override;

  // Called by the constructor.
  void Init() override;
  // Builds the thumb at the first call from the items then added, then scrolls one step.
  void Draw() override;
  // Does nothing; IsVisible is always true.
  void SetVisibility(bool visible) override;
  bool IsVisible() override;

  // The first item is highlighted; items past the slots show when scrolled in.
  void AddItem(const Glib::ustring& icon, const Glib::ustring& text);
  // Highlight and glide to the next or previous item; nothing at either end or without items.
  void HighlightNext();
  void HighlightPrevious();
  // An item no slot holds becomes pending and is highlighted when scrolled into a slot.
  void HighlightItem(int item);
  // The highlighted item, else the pending one, else 0.
  int HighlightedItem();
  // Sets the item the list glides to, a fifth of a pitch a frame; TargetReached ends the glide.
  void MakeItemFullyVisible(int item);
  void TargetReached();
  // The y of an item's slot in whole pixels, and the slot holding an item, -1 when none does.
  int BottomOfItem(int item);
  int SlotForItem(int item);
  // Shows the item in the slot; an item past the end shows " " and "blank.png". Slot -1 is ignored.
  void PutItemInSlot(int item, int slot);
  // One step toward the target; FinishInit builds the scroll thumb once there are enough items.
  void Scroll();
  void FinishInit();
  // No effect, and the Is calls answer true: kept for callers of the list as a focusable widget.
  void MoveUp();
  void MoveDown();
  void SetHighlight(bool highlighted);
  void SetActive(bool active);
  void SetSelected(bool selected);
  bool IsHighlighted();
  bool IsActive();
  bool IsSelected();

  Glib::ustring mTextureFile;
  OZM::Value mListJson;
  int32_t mSlotCount;
  int32_t mItemCount;
  int32_t mRollingItems;  // stored only
  std::vector<Glib::ustring> mTexts;
  std::vector<Glib::ustring> mIcons;
  std::vector<CStdButton*> mSlots;
  boost::shared_ptr<CBillboard> mpBackground;
  int32_t mTopSlotY;
  int32_t mPitch;
  int32_t mLastFullY;
  int32_t mStep;
  int32_t mBaseSlot;
  int32_t mTopItem;
  int32_t mTopY;
  int32_t mHighlighted;
  int32_t mPendingHighlight;
  int32_t mTarget;
  bool mHasIcons;
  std::vector<CStdImgHolder*> mIconHolders;
  bool mHasScrollControls;
  boost::shared_ptr<CStdButton> mpScrollUp;
  boost::shared_ptr<CStdButton> mpScrollDown;
  boost::shared_ptr<CStdImgHolder> mpThumbTop;
  std::vector<boost::shared_ptr<CStdImgHolder>> mThumbMiddles;
  boost::shared_ptr<CStdImgHolder> mpThumbBottom;
  bool mFinished;
  int32_t mThumbTravel;
  int32_t mThumbOffset;

 private:
  void CopyParts(const CScrollingList& other);
  void ReleaseParts();
  void MoveSlot(int slot, int dy);
};

}  // namespace BaseUI
