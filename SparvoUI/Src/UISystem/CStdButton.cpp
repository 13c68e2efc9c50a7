// The button widget: the actor's states, the caption centred on the caption box, moves and
// copies.
#include <SparvoUI/CStdButton.h>

#include <cmath>
#include <limits>

#include <Sparvo2D/CDrawManager.h>
#include <SparvoJSON/SystemData.h>
#include "TextCopy.h"
#include "WidgetJson.h"

namespace BaseUI {

namespace {

// (z + 0.4) rounded to single precision before scaling, as the caption's depth is defined;
// out of range saturates instead of being undefined.
tFixed CaptionDepth(int32_t z) {
  // For z = 2: 2.4f * 65536 = 157286.4, which gives raw 157286.
  const float scaled = static_cast<float>(static_cast<double>(z) + 0.4) * 65536.0f;
  if (scaled >= 2147483648.0f) return tFixed::FromRaw(std::numeric_limits<int32_t>::max());
  if (scaled < -2147483648.0f) return tFixed::FromRaw(std::numeric_limits<int32_t>::min());
  return tFixed::FromRaw(static_cast<int32_t>(scaled));
}

// Whole pixels of a 16.16 extent computed with the 2D library's wrapping subtraction.
int Pixels(tFixed high, tFixed low) { return (high - low).raw() >> 16; }

}  // namespace

// The constructor reads Type and TabIndex from its JSON copy. If Init throws, Unfile takes out the
// actor or caption already added to the draw manager.
CStdButton::CStdButton(OZM::Value& json) {
  mJson = json;
  mTypeName = json::String(json::Member(mJson, "Type"));
  mTabIndex = json::Int(json::Member(mJson, "TabIndex"));
  try {
    Init();
  } catch (...) {
    Unfile();  // what Init filed must not outlive a button that was never made
    throw;
  }
}

// The copy gets its own actor and caption, filed separately, so both buttons draw.
CStdButton::CStdButton(const CStdButton& other) : CFocusableComponent(other) {
  // The actor's copy keeps its look; the caption's gets it from CopyText.
  mpActor.reset(new CActor2D(*other.mpActor));
  mpActor->moveTo(other.mpActor->getPos());
  try {
    mpCaption = CopyText(*other.mpCaption);
    CDrawManager::Instance()->add(mpActor);
    CDrawManager::Instance()->add(mpCaption);
  } catch (...) {
    Unfile();
    throw;
  }
}

// The old elements are taken out of the draw manager before they are replaced, so they stop
// drawing. The self-check keeps the source's elements filed.
CStdButton& CStdButton::operator=(const CStdButton& other) {
  if (this == &other) return *this;
  if (mpActor) CDrawManager::Instance()->remove(mpActor);
  if (mpCaption) CDrawManager::Instance()->remove(mpCaption);
  CFocusableComponent::operator=(other);
  mpActor.reset(new CActor2D(*other.mpActor));
  mpActor->moveTo(other.mpActor->getPos());
  mpCaption = CopyText(*other.mpCaption);
  CDrawManager::Instance()->add(mpActor);
  CDrawManager::Instance()->add(mpCaption);
  return *this;
}

CStdButton::~CStdButton() { Unfile(); }

// The null checks matter because Init can throw before the caption exists.
void CStdButton::Unfile() {
  if (mpActor) CDrawManager::Instance()->remove(mpActor);
  if (mpCaption) CDrawManager::Instance()->remove(mpCaption);
}

void CStdButton::Init() {
  // The actor loads from RsrcPath + BtnJsonURL, is placed at Pos and starts in "up". The position
  // is cached after moveTo but before the Reg move.
  mpActor.reset(new CActor2D());
  mpActor->loadJson(json::String(json::Member(mJson, "RsrcPath")) + json::String(json::Member(mJson, "BtnJsonURL")),
                    nullptr, nullptr);
  mpActor->moveTo(json::Pos(mJson));
  mpActor->gotoAndPlay("up");
  const tVect3 pos = mpActor->getPos();
  mX = pos.x;
  mY = pos.y;
  mThird = pos.z;
  if (json::Has(mJson, "Reg")) mpActor->moveRegTo(json::Reg(mJson));
  SetVisibility(json::Has(mJson, "IsVisible") ? json::Bool(mJson["IsVisible"]) : true);
  CDrawManager::Instance()->add(mpActor);

  // The bounding box is measured only when neither forced size is given. If just one is given, the
  // other stays -1 and goes to forceRectSize as is.
  int height = json::Has(mJson, "ForcedHeight") ? json::Int(mJson["ForcedHeight"], -1) : -1;
  int width = json::Has(mJson, "ForcedWidth") ? json::Int(mJson["ForcedWidth"], -1) : -1;
  if (height == -1 && width == -1) {
    const tRect2 box = mpActor->getBoundingBoxAccurate();
    width = Pixels(box.x2, box.x1);
    height = Pixels(box.y2, box.y1);
  }

  mpCaption.reset(new CText());
  Glib::ustring font = CSystemData::Instance()->FindFont(
      json::Has(mJson, "FontURL") ? json::String(mJson["FontURL"]) : Glib::ustring("KobiPropBold.ttf"));
  mpCaption->setFont(font);
  // The font defaults to KobiPropBold.ttf through FindFont and the size to 16. The unsigned char
  // cast turns 300 into 44.
  mpCaption->setSize(static_cast<unsigned char>(json::Has(mJson, "FontSize") ? json::Int(mJson["FontSize"]) : 16));

  const OZM::Value& jsonPos = json::Member(mJson, "Pos");
  // 64-bit sums: values from a file must not overflow; the 16.16 result wraps like the 2D library.
  const int64_t lift = (static_cast<int64_t>(height) + 1 - mpCaption->getFontCapHeight()) / 2;
  const int64_t y = json::IntAt(jsonPos, 1) + lift;
  mpCaption->moveTo(tVect3{tFixed::FromInt(json::IntAt(jsonPos, 0)), tFixed::FromInt(static_cast<int32_t>(y)),
                           CaptionDepth(json::IntAt(jsonPos, 2))});
  // The colour defaults to opaque black. The caption is centred (justification 1) unless
  // Justification says otherwise. The text is set after the caption is filed.
  mpCaption->setColor(json::Has(mJson, "FontColor") ? json::Color(mJson["FontColor"]) : tColor{0, 0, 0, 255});
  mpCaption->forceRectSize(width, height);
  json::Justify(mJson, *mpCaption, 1);
  CDrawManager::Instance()->add(mpCaption);
  mpCaption->setText(json::String(json::Member(mJson, "BtnText")));
  SetHighlight(json::Has(mJson, "IsHighlighted") ? json::Bool(mJson["IsHighlighted"]) : false);
}

// Each Draw call advances the actor's animation by 16.
void CStdButton::Draw() { mpActor->update(16); }

void CStdButton::SetVisibility(bool visible) {
  mpActor->setVisibility(visible);
  mVisible = visible;
}

// This asks the actor, not mVisible.
bool CStdButton::IsVisible() { return mpActor->getVisibility(); }

// The caption moves by the actor's change, so its offset stays. Moving from x 10 to 15 shifts the
// caption 5.
void CStdButton::MoveTo(tVect3 v) {
  const tVect3 old = mpActor->getPos();
  mpActor->moveTo(v);
  mpCaption->moveBy(tVect3{v.x - old.x, v.y - old.y, v.z - old.z});
  mX = v.x;
  mY = v.y;
  mThird = v.z;
}

void CStdButton::MoveBy(tVect3 v) {
  mpActor->moveBy(v);
  mpCaption->moveBy(v);
  const tVect3 pos = mpActor->getPos();
  mX = pos.x;
  mY = pos.y;
  mThird = pos.z;
}

void CStdButton::SetHighlight(bool highlighted) {
  mHighlighted = highlighted;
  mpActor->gotoAndPlay(highlighted ? "over" : "up");
}

void CStdButton::SetSelected(bool selected) { mSelected = selected; }
bool CStdButton::IsHighlighted() { return mHighlighted; }
bool CStdButton::IsSelected() { return mSelected; }

// The value is the whole-pixel part, truncated to 16 bits, so 70000 reads as 4464.
int16_t CStdButton::getX() { return static_cast<int16_t>(mpActor->getX().raw() >> 16); }
int16_t CStdButton::getY() { return static_cast<int16_t>(mpActor->getY().raw() >> 16); }

void CStdButton::SetText(Glib::ustring text) { mpCaption->setText(text); }

}  // namespace BaseUI
