// A wheel position: its text and icon elements and whether each is registered.
#include <Sparvo2D/CDrawManager.h>
#include <SparvoUI/CScrollWheel.h>

namespace BaseUI {

CWheelButton::CWheelButton()
    : mpText(new CText()),
      mpIcon(new CBillboard()),
      mAngle(0),
      mShowsText(false),
      mIconRegistered(false),
      mTextRegistered(false) {
  mText.reset(mpText);
  mIcon.reset(mpIcon);
}

CWheelButton::CWheelButton(const CWheelButton& other)
    : mpText(nullptr),
      mpIcon(nullptr),
      mAngle(other.mAngle),
      mShowsText(other.mShowsText),
      mIconRegistered(other.mIconRegistered),
      mTextRegistered(other.mTextRegistered) {
  try {
    CopyElements(other);
  } catch (...) {
    Unfile();  // an icon filed before the text failed must not outlive the position
    throw;
  }
}

CWheelButton& CWheelButton::operator=(const CWheelButton& other) {
  if (this == &other) return *this;
  Unfile();
  mAngle = other.mAngle;
  mShowsText = other.mShowsText;
  mIconRegistered = other.mIconRegistered;
  mTextRegistered = other.mTextRegistered;
  CopyElements(other);
  return *this;
}

// The wheel takes the elements out before it deletes a position; a position deleted
// otherwise (its copy not taken into the wheel) takes them out itself.
CWheelButton::~CWheelButton() { Unfile(); }

void CWheelButton::Unfile() {
  CDrawManager::Instance()->remove(mText);
  CDrawManager::Instance()->remove(mIcon);
}

void CWheelButton::CopyElements(const CWheelButton& other) {
  mpText = new CText(*other.mpText);
  mText.reset(mpText);
  mpText->moveTo(other.mpText->getPos());
  mpIcon = new CBillboard(*other.mpIcon);
  mIcon.reset(mpIcon);
  // Only the element the position shows: the other one was taken out by the last layout,
  // though its flag stays set.
  if (mIconRegistered && !mShowsText) CDrawManager::Instance()->add(mIcon);
  if (mTextRegistered && mShowsText) CDrawManager::Instance()->add(mText);
}

}  // namespace BaseUI
