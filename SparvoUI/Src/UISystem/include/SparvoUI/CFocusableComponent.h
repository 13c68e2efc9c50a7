// BaseUI::CFocusableComponent: a widget that can be highlighted and selected.
#pragma once
#include <SparvoUI/CBaseComponent.h>

namespace BaseUI {

class SPARVOUI_API CFocusableComponent : public CBaseComponent {
 public:
  // Highlighted and selected start false, tab index 0.
  CFocusableComponent();
  ~CFocusableComponent() override;

  // The highlight shows the focused state; selected is a flag the widget only stores.
  virtual void SetHighlight(bool highlighted) = 0;
  virtual void SetSelected(bool selected) = 0;
  // The flags as last set.
  virtual bool IsHighlighted() = 0;
  virtual bool IsSelected() = 0;

  bool mHighlighted;
  bool mSelected;
  int32_t mTabIndex;  // stored only
};

}  // namespace BaseUI
