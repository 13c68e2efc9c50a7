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
  CScrollingList(OZM::Value& json, CBaseScreen* screen);
  CScrollingList(const CScrollingList& other);
  CScrollingList& operator=(const CScrollingList& other);
  ~CScrollingList() override;

  void Init() override;
  void Draw() override;
  void SetVisibility(bool visible) override;
  bool IsVisible() override;

  void AddItem(const Glib::ustring& icon, const Glib::ustring& text);
  void HighlightNext();
  void HighlightPrevious();
  void HighlightItem(int item);
  int HighlightedItem();
  void MakeItemFullyVisible(int item);
  void TargetReached();
  int BottomOfItem(int item);
  int SlotForItem(int item);
  void PutItemInSlot(int item, int slot);
  void Scroll();
  void FinishInit();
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
