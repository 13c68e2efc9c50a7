// BaseUI::CStdLabel: one line of text on a CText of the draw manager.
#pragma once
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CText.h>
#include <SparvoUI/CBaseComponent.h>

namespace BaseUI {

class SPARVOUI_API CStdLabel : public CBaseComponent {
 public:
  // Builds a text element registered with the draw manager from the JSON keys; "Text" "default"
  // shows nothing. A font that can't be found is left to the 2D and data libraries.
  explicit CStdLabel(OZM::Value json);
  // A copy has its own text element and looks like its source: same place, colour and
  // visibility.
  CStdLabel(const CStdLabel& other);
  CStdLabel& operator=(const CStdLabel& other);
  // Takes the text element off the draw manager.
  ~CStdLabel() override;

  // Called by the constructor.
  void Init() override;
  // Does nothing: the draw manager renders the text.
  void Draw() override;
  // Visibility and position are the text element's; moves keep the width in the third word.
  void SetVisibility(bool visible) override;
  bool IsVisible() override;
  void MoveTo(tVect3 v) override;
  void MoveBy(tVect3 v) override;

  // Also keeps the new width (pixels << 16) in the third position word.
  void SetText(Glib::ustring text);

  boost::shared_ptr<CText> mpText;

 private:
  // Takes the widget's elements out of the draw manager.
  void Unfile();
};

}  // namespace BaseUI
