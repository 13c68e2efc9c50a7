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
  // Loads the actor from "RsrcPath" + "BtnJsonURL" and lays the caption over it, both registered
  // with the draw manager; a file that can't be found is left to the 2D library.
  explicit CStdButton(OZM::Value& json);
  // A copy has its own actor and caption and looks like its source: same places, colours
  // and visibility.
  CStdButton(const CStdButton& other);
  CStdButton& operator=(const CStdButton& other);
  // Takes the actor and the caption off the draw manager.
  ~CStdButton() override;

  // Called by the constructor.
  void Init() override;
  void Draw() override;                       // advances the animation 16 ms, whatever the frame time
  void SetVisibility(bool visible) override;  // the actor only
  // The actor's visibility.
  bool IsVisible() override;
  // Both keep the caption's offset from the actor.
  void MoveTo(tVect3 v) override;
  void MoveBy(tVect3 v) override;
  // Plays "over" when highlighted, "up" when not; selected is only stored.
  void SetHighlight(bool highlighted) override;
  void SetSelected(bool selected) override;
  // The flags as last set.
  bool IsHighlighted() override;
  bool IsSelected() override;

  // The whole pixels of the actor's position, rounded down.
  int16_t getX();
  int16_t getY();
  // Replaces the caption text.
  void SetText(Glib::ustring text);

  boost::shared_ptr<CActor2D> mpActor;
  boost::shared_ptr<CText> mpCaption;

 private:
  // Takes the widget's elements out of the draw manager.
  void Unfile();
};

}  // namespace BaseUI
