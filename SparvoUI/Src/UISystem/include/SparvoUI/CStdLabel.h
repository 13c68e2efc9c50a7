// BaseUI::CStdLabel: one line of text on a CText of the draw manager.
#pragma once
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CText.h>
#include <SparvoUI/CBaseComponent.h>

namespace BaseUI {

class SPARVOUI_API CStdLabel : public CBaseComponent {
 public:
  explicit CStdLabel(OZM::Value json);
  // A copy has its own text element and looks like its source: same place, colour and
  // visibility.
  CStdLabel(const CStdLabel& other);
  CStdLabel& operator=(const CStdLabel& other);
  ~CStdLabel() override;

  void Init() override;
  void Draw() override;
  void SetVisibility(bool visible) override;
  bool IsVisible() override;
  void MoveTo(tVect3 v) override;
  void MoveBy(tVect3 v) override;

  // Also keeps the new width (pixels << 16) in the third position word.
  void SetText(Glib::ustring text);

  boost::shared_ptr<CText> mpText;
};

}  // namespace BaseUI
