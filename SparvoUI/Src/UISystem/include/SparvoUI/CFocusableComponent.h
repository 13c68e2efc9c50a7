// BaseUI::CFocusableComponent: a widget that can be highlighted and selected.
#pragma once
#include <SparvoUI/CBaseComponent.h>

namespace BaseUI {

class SPARVOUI_API CFocusableComponent : public CBaseComponent {
 public:
  CFocusableComponent();
  ~CFocusableComponent() override;

  virtual void SetHighlight(bool highlighted) = 0;
  virtual void SetSelected(bool selected) = 0;
  virtual bool IsHighlighted() = 0;
  virtual bool IsSelected() = 0;

  bool mHighlighted;
  bool mSelected;
  int32_t mTabIndex;  // stored only
};

}  // namespace BaseUI
