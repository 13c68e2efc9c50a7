// BaseUI::CStdButton: an actor with "up" and "over" states and a caption laid over it.
#pragma once
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CActor2D.h>
#include <Sparvo2D/CText.h>
#include <SparvoUI/CFocusableComponent.h>

namespace BaseUI {

class SPARVOUI_API CStdButton : public CFocusableComponent {
 public:
  explicit CStdButton(OZM::Value& json);
  // A copy has its own actor and caption and looks like its source: same places, colours
  // and visibility.
  CStdButton(const CStdButton& other);
  CStdButton& operator=(const CStdButton& other);
  ~CStdButton() override;

  void Init() override;
  void Draw() override;                       // advances the animation 16 ms, whatever the frame time
  void SetVisibility(bool visible) override;  // the actor only
  bool IsVisible() override;
  void MoveTo(tVect3 v) override;
  void MoveBy(tVect3 v) override;
  void SetHighlight(bool highlighted) override;
  void SetSelected(bool selected) override;
  bool IsHighlighted() override;
  bool IsSelected() override;

  int16_t getX();
  int16_t getY();
  void SetText(Glib::ustring text);

  boost::shared_ptr<CActor2D> mpActor;
  boost::shared_ptr<CText> mpCaption;
};

}  // namespace BaseUI
