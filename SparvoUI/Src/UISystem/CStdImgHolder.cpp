// The image holder widget.
#include <SparvoUI/CStdImgHolder.h>

#include <Sparvo2D/CDrawManager.h>
#include "WidgetJson.h"

namespace BaseUI {

// If Init throws, Unfile takes out the image if it is already filed.
CStdImgHolder::CStdImgHolder(OZM::Value json) {
  mJson = json;
  mTypeName = json::String(json::Member(mJson, "Type"));
  try {
    Init();
  } catch (...) {
    Unfile();  // what Init filed must not outlive a holder that was never made
    throw;
  }
}

// The copy files its own billboard, so the source and the copy both stay registered.
CStdImgHolder::CStdImgHolder(const CStdImgHolder& other) : CBaseComponent(other) {
  mpImage.reset(new CBillboard(*other.mpImage));
  try {
    CDrawManager::Instance()->add(mpImage);
  } catch (...) {
    Unfile();
    throw;
  }
}

// The old image is taken out before it is replaced.
CStdImgHolder& CStdImgHolder::operator=(const CStdImgHolder& other) {
  if (this == &other) return *this;
  if (mpImage) CDrawManager::Instance()->remove(mpImage);
  CBaseComponent::operator=(other);
  mpImage.reset(new CBillboard(*other.mpImage));
  CDrawManager::Instance()->add(mpImage);
  return *this;
}

CStdImgHolder::~CStdImgHolder() { Unfile(); }

void CStdImgHolder::Unfile() {
  if (mpImage) CDrawManager::Instance()->remove(mpImage);
}

// The texture path is RsrcPath + TextureURL. Visibility defaults to true. Position fields are read
// after the Reg move.
void CStdImgHolder::Init() {
  mpImage.reset(new CBillboard());
  mpImage->loadTexture(json::String(json::Member(mJson, "RsrcPath")) + json::String(json::Member(mJson, "TextureURL")),
                       nullptr);
  mpImage->moveTo(json::Pos(mJson));
  if (json::Has(mJson, "Reg")) mpImage->moveRegTo(json::Reg(mJson));
  SetVisibility(json::Has(mJson, "IsVisible") ? json::Bool(mJson["IsVisible"]) : true);
  CDrawManager::Instance()->add(mpImage);
  const tVect3 pos = mpImage->getPos();
  mX = pos.x;
  mY = pos.y;
  mThird = pos.z;
}

// Draw does nothing here; the image is kept in the draw manager.
void CStdImgHolder::Draw() {}

void CStdImgHolder::SetVisibility(bool visible) {
  mpImage->setVisibility(visible);
  mVisible = visible;
}

bool CStdImgHolder::IsVisible() { return mpImage->getVisibility(); }

void CStdImgHolder::MoveTo(tVect3 v) {
  mpImage->moveTo(v);
  mX = v.x;
  mY = v.y;
  mThird = v.z;
}

void CStdImgHolder::MoveBy(tVect3 v) {
  mpImage->moveBy(v);
  const tVect3 pos = mpImage->getPos();
  mX = pos.x;
  mY = pos.y;
  mThird = pos.z;
}

// The path is used as given, not joined with RsrcPath.
void CStdImgHolder::SetTexture(Glib::ustring path) { mpImage->loadTexture(path, nullptr); }

// The scrolling list reads this to lay out the thumb pieces.
tVect3 CStdImgHolder::GetPosition() { return mpImage->getPos(); }

}  // namespace BaseUI
