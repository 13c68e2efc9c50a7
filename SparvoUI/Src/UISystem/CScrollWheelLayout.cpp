// The wheel's frames: the turn by 9 degrees a frame, the snap to the rest angles showing the
// current neighbourhood, and the panel widgets kept in step.
#include <limits>

#include <Sparvo2D/CDrawManager.h>
#include <SparvoJSON/SystemData.h>
#include <SparvoUI/CScrollWheel.h>
#include <SparvoUI/CStdImgHolder.h>
#include <SparvoUI/CStdLabel.h>

namespace BaseUI {

namespace {

// Converts to 16.16 fixed point by scaling by 65536 and truncating: 3.6 gives raw 235929. Values
// of 32768 or more clamp to the largest raw value, and values below -32768 clamp to the smallest.
// NaN also fails the first comparison, so the inner test gives 0 for it.
tFixed DepthOf(float depth) {
  const float scaled = depth * 65536.0f;
  if (!(scaled < 2147483648.0f)) return tFixed::FromRaw(scaled != scaled ? 0 : std::numeric_limits<int32_t>::max());
  if (scaled < -2147483648.0f) return tFixed::FromRaw(std::numeric_limits<int32_t>::min());
  return tFixed::FromRaw(static_cast<int32_t>(scaled));
}

}  // namespace

void CScrollWheel::Draw() {
  // Trace after Turn sets 4: at 4, 3, 2 and 1 the wheel moves one step each frame, and at 0 it
  // snaps to the rest angles. At -1 the counter drops to -2, which resets it to -1 and marks the
  // wheel idle again, letting the screen dispatch.
  if (mFrameCounter > 0) {
    if (!mAtLimit) {
      mIdle = false;
      Move();
    }
  } else if (mFrameCounter == 0) {
    mIdle = false;
    LayoutTextEntries();
  }
  mFrameCounter -= 1;
  if (mFrameCounter < -1) {
    mFrameCounter = -1;
    mIdle = true;
  }
}

// The element a position shows, at its angle on the arc.
void CScrollWheel::Place(CWheelButton& p) {
  // x is the radius times the sine of the angle and y is the radius times its cosine. Text is set
  // 15 left and 110 up, and icons 120 up.
  const tFixed angle = tFixed::FromInt(p.mAngle);
  const tFixed s = tFixed::FromInt(mRadius) * sin(angle);
  const tFixed c = tFixed::FromInt(mRadius) * cos(angle);
  const tFixed z = DepthOf(mDepth);
  if (p.mShowsText)
    p.mpText->moveTo(tVect3{s - tFixed::FromInt(15), c + tFixed::FromInt(110), z});
  else
    p.mpIcon->moveTo(tVect3{s, c + tFixed::FromInt(120), z});
}

void CScrollWheel::Move() {
  const int step = mDirection == 1 ? -9 : 9;
  for (CWheelButton* p : mPositions) {
    p->mAngle += step;
    Place(*p);
  }
}

void CScrollWheel::LayoutTextEntries() {
  mDirection = 0;
  const long n = static_cast<long>(mItems.size());
  // Starts two items before the current one so the current item lands in the middle position: with
  // 7 items and current 0, the positions show 5, 6, 0, 1 and 2. With no items every position shows
  // empty.
  long i = static_cast<long>(mCurrentIndex) - 2;
  if (i < 0) i += n;
  for (int k = 0; k < 5 && k < static_cast<int>(mPositions.size()); ++k) {
    CWheelButton& p = *mPositions[k];
    p.mAngle = mRestAngles[k];
    i = WrapToLimits(i);
    CIWheelData* item = i >= 0 && i < n ? mItems[static_cast<size_t>(i)] : nullptr;
    // Kind 1 always shows text, kind 0 shows text only with "UseText", and any other kind shows an
    // icon. A null filler follows "UseText", with empty text or the blank icon.
    p.mShowsText = item ? (item->mKind == 1 || (item->mKind == 0 && mUseText)) : mUseText;
    if (p.mShowsText) {
      p.mpText->setSize(static_cast<unsigned char>(mFontSize));
      p.mpText->setFont(mFontPath);
      p.mpText->setText(item ? item->mText : Glib::ustring());
      p.mpText->setColor(tColor{255, 255, 255, 255});
      Place(p);
      p.mTextRegistered = true;
      // Only the element in use stays registered with the draw manager; the other is removed, so a
      // position never draws both.
      CDrawManager::Instance()->add(p.mText);
      CDrawManager::Instance()->remove(p.mIcon);
    } else {
      p.mpIcon->loadTexture(item ? item->mIconFile : mEmptyIcon, nullptr);
      Place(p);
      p.mpIcon->moveRegTo(tVect2{tFixed::FromInt(20), tFixed::FromInt(44)});
      CDrawManager::Instance()->add(p.mIcon);
      p.mIconRegistered = true;
      CDrawManager::Instance()->remove(p.mText);
    }
    i += 1;
  }

  // Without a current item the panels take their defaults.
  CIWheelData* current = GetCurrentData();
  const Glib::ustring art = CSystemData::Instance()->GetCustomizedArtPath();
  const CIWheelData none{0, "", "", "", "", "", ""};
  const CIWheelData& item = current ? *current : none;
  if (mpPanel) mpPanel->SetTexture(item.mPanelTexture.empty() ? art + "panel_full.png" : item.mPanelTexture);
  if (mpPanelText) mpPanelText->SetText(item.mPanelText.empty() ? Glib::ustring("  ") : item.mPanelText);
  if (mpCenterIcon) mpCenterIcon->SetTexture(item.mCenterIcon.empty() ? art + "blank.png" : item.mCenterIcon);
  if (mpIconText) mpIconText->SetText(item.mIconText.empty() ? Glib::ustring("  ") : item.mIconText);
}

}  // namespace BaseUI
