// BaseUI::CStdImgHolder: one image on a CBillboard of the draw manager.
#pragma once
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CBillboard.h>
#include <SparvoUI/CBaseComponent.h>

namespace BaseUI {

class SPARVOUI_API CStdImgHolder : public CBaseComponent {
 public:
  // Loads "RsrcPath" + "TextureURL" into a billboard registered with the draw manager; a texture
  // that can't be found is left to the 2D library. A copy has its own billboard, also registered.
  explicit CStdImgHolder(OZM::Value json);
  CStdImgHolder(const CStdImgHolder& other);
  CStdImgHolder& operator=(const CStdImgHolder& other);
  // Takes the billboard off the draw manager.
  ~CStdImgHolder() override;

  // Called by the constructor.
  void Init() override;
  // Does nothing: the draw manager renders the billboard.
  void Draw() override;
  // Visibility and position are the billboard's; the position words follow every move.
  void SetVisibility(bool visible) override;
  bool IsVisible() override;
  void MoveTo(tVect3 v) override;
  void MoveBy(tVect3 v) override;

  // The path is used as given: no folder is added.
  void SetTexture(Glib::ustring path);
  // The billboard's position (16.16).
  tVect3 GetPosition();

  boost::shared_ptr<CBillboard> mpImage;

 private:
  // Takes the widget's elements out of the draw manager.
  void Unfile();
};

}  // namespace BaseUI
