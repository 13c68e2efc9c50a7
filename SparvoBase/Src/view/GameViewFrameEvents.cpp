// The view frame on the event thread: button messages carry the held virtual buttons, volume
// keys show the bar, touches in the viewport move into the title's coordinates and touches
// elsewhere press and release the virtual buttons. The common path allocates nothing.
#include <SparvoBase/AppManager.h>
#include <SparvoBase/GameViewFrame.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/AudioMPI.h"

using namespace Plovix::Tessel;

namespace {
const int kScreenRight = 480;
const int kScreenBottom = 272;
}  // namespace

tEventStatus CGameViewFrame::Notify(const IEventMessage& msg) {
  if (mExiting) return kEventStatusOK;
  if (msg.GetEventType() == kButtonStateChanged) return OnButton(msg);
  if (msg.GetEventType() == kTouchStateChanged) return OnTouch(msg);
  return kEventStatusOK;
}

// Posts a button message of the given state, transition and time through the event MPI, so
// listeners see a virtual press like a hardware one.
void CGameViewFrame::PostButtons(unsigned long state, unsigned long transition, unsigned long time) {
  const CButtonMessage message(tButtonData2{state, transition, time});
  mEventMPI.PostEvent(message, 0);
}

// True when the button's right and bottom edges reach into the bar's corner. For example, with a
// 100 x 40 bar that means right >= 380 and bottom >= 232.
bool CGameViewFrame::ReachesBar(const CBlitButton& button) {
  const tRect place = button.getPosRect();
  return place.right >= kScreenRight - mBarFull.width && place.bottom >= kScreenBottom - mBarFull.height;
}

void CGameViewFrame::DrawButton(CBlitButton& button, bool held) {
  if (held) {
    button.addDownToBuffer(mOverlay.get());
  } else {
    button.addUpToBuffer(mOverlay.get());
  }
}

// The bar in the bottom-right corner: the first level * 16 + 19 columns full, the rest empty.
void CGameViewFrame::DrawBar(int level) {
  if (!mOverlay || mBarFull.pixels == nullptr) return;
  const int x = kScreenRight - mBarFull.width, y = kScreenBottom - mBarFull.height;
  const int16_t height = static_cast<int16_t>(mBarFull.height);
  // Level 3 fills 3 * 16 + 19 = 67 columns. Level 8 or more fills the whole bar, and 0 or less
  // fills none.
  int split = level <= 0 ? 0 : level >= 8 ? mBarFull.width : level * 16 + 19;
  // A bar narrower than the formula is capped. For example, a 60-wide bar at level 3 gets 60, not
  // 67.
  if (split > mBarFull.width) split = mBarFull.width;
  if (split > 0) mOverlay->blitFromBuffer(mBarFull, tRect{0, static_cast<int16_t>(split), 0, height}, x, y, true);
  // The empty part starts at column split of the empty picture and lands at x + split, so the two
  // pictures join. It is skipped when no empty picture is loaded.
  if (split < mBarFull.width && mBarEmpty.pixels != nullptr) {
    mOverlay->blitFromBuffer(mBarEmpty,
                             tRect{static_cast<int16_t>(split), static_cast<int16_t>(mBarEmpty.width), 0, height},
                             x + split, y, true);
  }
}

tEventStatus CGameViewFrame::OnButton(const IEventMessage& msg) {
  const auto* button = dynamic_cast<const CButtonMessage*>(&msg);
  if (button == nullptr) return kEventStatusOK;
  tButtonData2 data = button->GetButtonState2();
  // The real hardware state is kept before the virtual bits are added, so TouchButtons can post it
  // with only its own mask changed.
  mSdkButtons = static_cast<uint32_t>(data.buttonState);
  data.buttonState |= mVirtualButtons;
  // Every listener after this one gets the same message: rewritten in place.
  *const_cast<CButtonMessage*>(button) = CButtonMessage(data);
  // While paused by the Pause button, the message is still rewritten, but the volume keys show no
  // bar.
  if (mPausedByButton) return kEventStatusOK;
  const unsigned long volumeKeys = kButtonVolumeDown | kButtonVolumeUp;
  // Only a volume key that has just gone down goes on: it must be both held and in transition.
  if ((data.buttonState & data.buttonTransition & volumeKeys) == 0) return kEventStatusOK;

  int level = BaseUtils::Instance()->GetSystemVolume();
  level = level < 0 ? 0 : level > 8 ? 8 : level;
  const char* sound = nullptr;
  // A rising level plays the right-arrow sound, otherwise the left one. At 8, the notification
  // sound plays only if the level was already 8. Level 0 plays nothing.
  if (level >= 1 && level <= 7) {
    sound = level > mVolumeLevel ? "Audio/h_SX_ArrowRtSfx_6.wav" : "Audio/h_SX_ArrowLtSfx_6.wav";
  } else if (level == 8) {
    sound = mVolumeLevel == 8 ? "Audio/h_SX_NotificationSfx_6.wav" : "Audio/h_SX_ArrowRtSfx_6.wav";
  }
  if (sound != nullptr) CAudioMPI().StartAudio(CSystemData::Instance()->GetLanguagePackPath(false) + sound, 0, 0);
  Lock();
  // A time of 0 means no bar, so a time that wraps to 0 is moved to 1.
  mBarHideMs = mKernelMPI.GetElapsedTimeAsMSecs() + 1000;
  if (mBarHideMs == 0) mBarHideMs = 1;  // 0 means no bar
  DrawBar(level);
  Unlock();
  // Stored last, so the next key press compares against this level.
  mVolumeLevel = level;
  return kEventStatusOK;
}

tEventStatus CGameViewFrame::OnTouch(const IEventMessage& msg) {
  const auto* touchMessage = dynamic_cast<const CTouchMessage*>(&msg);
  if (touchMessage == nullptr) return kEventStatusOK;
  tTouchData touch = touchMessage->GetTouchState();
  Lock();
  // Copied under the lock because LoadImage changes the viewport.
  const int vx = mViewX, vy = mViewY, vw = mViewW, vh = mViewH;
  Unlock();
  // Each stroke is captured by its first touch: 1 for the viewport, 2 for the buttons. The capture
  // lasts until release, so a drag that leaves the viewport still goes to the title.
  if (mTouchCapture == 0) {
    const bool inView = touch.x >= vx && touch.x <= vx + vw && touch.y >= vy && touch.y <= vy + vh;
    mTouchCapture = inView ? 1 : 2;
  }
  const bool released = touch.touchState == 0;
  if (mTouchCapture == 1) {
    const int x = touch.x - vx, y = touch.y - vy;
    // The touch is clamped into the viewport. For example, with vw = 100, a touch 120 past vx
    // becomes 99; with vw = 0 it becomes 0.
    touch.x = static_cast<short>(x < 0 ? 0 : x > vw - 1 ? (vw > 0 ? vw - 1 : 0) : x);
    touch.y = static_cast<short>(y < 0 ? 0 : y > vh - 1 ? (vh > 0 ? vh - 1 : 0) : y);
    *const_cast<CTouchMessage*>(touchMessage) = CTouchMessage(touch);
    if (released) mTouchCapture = 0;
    return kEventStatusOK;
  }
  // Outside the viewport, the buttons react and the message is zeroed and consumed.
  TouchButtons(touch);
  *const_cast<CTouchMessage*>(touchMessage) = CTouchMessage(tTouchData{0, 0, 0, 0});
  if (released) mTouchCapture = 0;
  return kEventStatusOKConsumed;
}

// A held button that the touch left (or that was released) goes up; a free button under a
// pressed touch goes down. While paused by the Pause button only that button reacts.
void CGameViewFrame::TouchButtons(const tTouchData& touch) {
  const bool pressed = touch.touchState != 0;
  const unsigned short x = static_cast<unsigned short>(touch.x), y = static_cast<unsigned short>(touch.y);
  const bool onlyPause = mPausedByButton;
  Lock();
  for (auto& entry : mVisibleButtons) {
    const uint32_t mask = entry.first;
    if (onlyPause && mask != kButtonPause) continue;
    CBlitButton& button = entry.second;
    const bool held = (mVirtualButtons & mask) != 0;
    // A negative coordinate never hits, which also keeps the unsigned casts above from wrapping
    // into a button.
    const bool hit = touch.x >= 0 && touch.y >= 0 && button.checkHit(x, y);
    if (held && (!pressed || !hit)) {
      mVirtualButtons &= ~mask;
      PostButtons(mSdkButtons & ~mask, mask, touch.time);
      // A button over the bar's corner first clears the bar, then it is drawn over the restored
      // frame.
      if (ReachesBar(button)) ClearVolumeBars();
      button.addUpToBuffer(mOverlay.get());
    } else if (!held && pressed && hit) {
      mVirtualButtons |= mask;
      PostButtons(mSdkButtons | mask, mask, touch.time);
      if (mask == kButtonPause) mPausePressed = true;
      // Pressing the blinking button stops its blinking.
      if (mBlinkMask == mask) mBlinkMask = 0;
      if (ReachesBar(button)) ClearVolumeBars();
      button.addDownToBuffer(mOverlay.get());
    }
  }
  Unlock();
}

void CGameViewFrame::ClearVolumeBars() {
  // Cleared even without an overlay, so the bar's timer ends either way.
  mBarHideMs = 0;
  if (!mOverlay) return;
  const tRect corner{static_cast<int16_t>(kScreenRight - mBarFull.width), static_cast<int16_t>(kScreenRight),
                     static_cast<int16_t>(kScreenBottom - mBarFull.height), static_cast<int16_t>(kScreenBottom)};
  // The frame is restored in the corner, then each button reaching it is redrawn in its held or
  // released state.
  if (mFrameImage.pixels != nullptr) mOverlay->blitFromBuffer(mFrameImage, corner, corner.left, corner.top, false);
  for (auto& entry : mVisibleButtons) {
    if (ReachesBar(entry.second)) DrawButton(entry.second, (mVirtualButtons & entry.first) != 0);
  }
}
