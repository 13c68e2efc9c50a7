// BaseUI::CRollingList: texts rolling through a fixed row of button slots, the highlight
// moving between the second and the third slot, over a background drawn at once.
#pragma once
#include <vector>

#include <Sparvo2D/CBillboard.h>
#include <SparvoUI/CBaseComponent.h>

class CBaseScreen;

namespace BaseUI {

class CStdButton;

class SPARVOUI_API CRollingList : public CBaseComponent {
 public:
  // One button slot per "VisibleItems" entry, owned, built from "BasicButton"; needs at least three.
  // The screen is not used. A copy has its own background and slot buttons.
  CRollingList(OZM::Value& json, CBaseScreen* screen);
  CRollingList(const CRollingList& other);
  CRollingList& operator=(const CRollingList& other);
  // Deletes the slot buttons.
  ~CRollingList() override;

  // Called by the constructor.
  void Init() override;
  // Draws the background at once, then advances the slots' animations.
  void Draw() override;
  // Does nothing; IsVisible is always true.
  void SetVisibility(bool visible) override;
  bool IsVisible() override;

  // Fills the " " placeholders first, then appends; the slots show it at the next layout or roll.
  void AddRollingItem(const Glib::ustring& key, const Glib::ustring& text);
  // Shows the texts from that index on (wrapping); the index after the last one shown.
  long LayoutTextEntries(long start);
  // Move the highlight between the second and the third slot, or roll the texts by one, wrapping.
  void HighlightNext();
  void HighlightPrevious();
  // No effect, and the Is calls answer true: kept for callers of the list as a focusable widget.
  void MoveUp();
  void MoveDown();
  void SetHighlight(bool highlighted);
  void SetActive(bool active);
  void SetSelected(bool selected);
  bool IsHighlighted();
  bool IsActive();
  bool IsSelected();

  CBillboard mBackground;
  Glib::ustring mTextureFile;
  OZM::Value mListJson;
  int32_t mSlotCount;
  int32_t mAssigned;
  int32_t mRollingItems;  // stored only
  int32_t mHighlightedSlot;
  int32_t mTopIndex;
  std::vector<Glib::ustring> mTexts;
  std::vector<Glib::ustring> mKeys;
  std::vector<CStdButton*> mSlots;

 private:
  void HighlightSlot(int slot, bool on);
  void DeleteSlots();
};

}  // namespace BaseUI
