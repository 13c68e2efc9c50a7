// BaseUI::CStdImgHolder: one image on a CBillboard of the draw manager.
#pragma once
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CBillboard.h>
#include <SparvoUI/CBaseComponent.h>

namespace BaseUI {

class SPARVOUI_API CStdImgHolder : public CBaseComponent {
 public:
  explicit CStdImgHolder(OZM::Value json);
  CStdImgHolder(const CStdImgHolder& other);
  CStdImgHolder& operator=(const CStdImgHolder& other);
  ~CStdImgHolder() override;

  void Init() override;
  void Draw() override;
  void SetVisibility(bool visible) override;
  bool IsVisible() override;
  void MoveTo(tVect3 v) override;
  void MoveBy(tVect3 v) override;

  // The path is used as given: no folder is added.
  void SetTexture(Glib::ustring path);
  tVect3 GetPosition();

  boost::shared_ptr<CBillboard> mpImage;
};

}  // namespace BaseUI
