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
  CRollingList(OZM::Value& json, CBaseScreen* screen);
  CRollingList(const CRollingList& other);
  CRollingList& operator=(const CRollingList& other);
  ~CRollingList() override;

  void Init() override;
  void Draw() override;
  void SetVisibility(bool visible) override;
  bool IsVisible() override;

  void AddRollingItem(const Glib::ustring& key, const Glib::ustring& text);
  // Shows the texts from that index on (wrapping); the index after the last one shown.
  long LayoutTextEntries(long start);
  void HighlightNext();
  void HighlightPrevious();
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
