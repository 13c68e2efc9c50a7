// The label widget.
#include <SparvoUI/CStdLabel.h>

#include <Sparvo2D/CDrawManager.h>
#include <SparvoJSON/SystemData.h>
#include "TextCopy.h"
#include "WidgetJson.h"

namespace BaseUI {

// If Init throws, Unfile takes out the text if it is already filed.
CStdLabel::CStdLabel(OZM::Value json) {
  mJson = json;
  mTypeName = json::String(json::Member(mJson, "Type"));
  try {
    Init();
  } catch (...) {
    Unfile();  // what Init filed must not outlive a label that was never made
    throw;
  }
}

CStdLabel::CStdLabel(const CStdLabel& other) : CBaseComponent(other) {
  // A copy looks like its source: its place, colour and visibility go with the text.
  mpText = CopyText(*other.mpText);
  try {
    CDrawManager::Instance()->add(mpText);
  } catch (...) {
    Unfile();
    throw;
  }
}

// The old text is taken out before it is replaced.
CStdLabel& CStdLabel::operator=(const CStdLabel& other) {
  if (this == &other) return *this;
  if (mpText) CDrawManager::Instance()->remove(mpText);
  CBaseComponent::operator=(other);
  mpText = CopyText(*other.mpText);
  CDrawManager::Instance()->add(mpText);
  return *this;
}

CStdLabel::~CStdLabel() { Unfile(); }

void CStdLabel::Unfile() {
  if (mpText) CDrawManager::Instance()->remove(mpText);
}

void CStdLabel::Init() {
  Glib::ustring font = CSystemData::Instance()->FindFont(json::String(json::Member(mJson, "FontURL")));
  mpText.reset(new CText());
  mpText->setFont(font);
  // A Text of "default" becomes empty, both in mJson and on screen.
  if (json::String(json::Member(mJson, "Text")) == "default") mJson["Text"] = "";
  // The unsigned char cast wraps sizes above 255.
  mpText->setSize(static_cast<unsigned char>(json::Int(json::Member(mJson, "FontSize"))));
  mpText->moveTo(json::Pos(mJson));
  mpText->setColor(json::Color(json::Member(mJson, "FontColor")));
  // Without IsVisible, visibility is left unchanged.
  if (json::Has(mJson, "IsVisible")) SetVisibility(json::Bool(mJson["IsVisible"]));
  if (json::Has(mJson, "RectSize")) {
    const OZM::Value& rect = mJson["RectSize"];
    mpText->forceRectSize(json::IntAt(rect, 0), json::IntAt(rect, 1));
  }
  // Labels default to left justification, 0.
  json::Justify(mJson, *mpText, 0);
  CDrawManager::Instance()->add(mpText);
  mpText->setText(json::String(json::Member(mJson, "Text")));
  mX = mpText->getX();
  mY = mpText->getY();
  // For labels, mThird holds the string width in pixels, and SetText keeps it current.
  mThird = tFixed::FromInt(mpText->getStringWidth());
}

void CStdLabel::Draw() {}

void CStdLabel::SetVisibility(bool visible) {
  mpText->setVisibility(visible);
  mVisible = visible;
}

bool CStdLabel::IsVisible() { return mpText->getVisibility(); }

// MoveTo leaves mThird alone, since it holds the width, not a coordinate.
void CStdLabel::MoveTo(tVect3 v) {
  mpText->moveTo(v);
  mX = v.x;
  mY = v.y;
}

void CStdLabel::MoveBy(tVect3 v) {
  mpText->moveBy(v);
  mX = mpText->getX();
  mY = mpText->getY();
}

void CStdLabel::SetText(Glib::ustring text) {
  mpText->setText(text);
  mThird = tFixed::FromInt(mpText->getStringWidth());
}

}  // namespace BaseUI
