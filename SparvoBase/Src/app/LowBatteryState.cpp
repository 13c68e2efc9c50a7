/*
 * Shows a low-battery warning over the running title, plays a warning sound and pops itself when
 * done. On kPlatformTypeKobi, CSimpleBlitAnim plays a frame table through CSimpleBlit into a
 * 64x128 window of the screen. On the kPlatformTypeTamsel to kPlatformTypeVestrima range, a single
 * art image is drawn at x and y taken from the description. Once the sound ends, or at once if it
 * failed to start, the audio system is paused. Exit resumes the audio system, releases the layer,
 * restores the locale and releases the held title video.
 */
#include <SparvoBase/AppManager.h>
#include <SparvoBase/GameViewFrame.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>
#include "internal/AppScreens.h"
#include "internal/JsonLookup.h"

using namespace Plovix::Tessel;

// The frames play in table order. Only the final entry has its last flag set, so Play finishes
// after the eighteenth frame.
const tSimpleBlitFrame lowBatteryAnimation[18] = {
    {"icon_battery_tab_1.png", 21, 244, 83, false},  {"icon_battery_tab_1.png", 21, 236, 83, false},
    {"icon_battery_tab_1.png", 21, 227, 83, false},  {"icon_battery_tab_1.png", 21, 218, 83, false},
    {"icon_battery_tab_1.png", 21, 210, 249, false}, {"icon_battery_tab_2.png", 21, 210, 240, false},
    {"icon_battery_tab_1.png", 21, 210, 249, false}, {"icon_battery_tab_2.png", 21, 210, 249, false},
    {"icon_battery_tab_1.png", 21, 210, 249, false}, {"icon_battery_tab_2.png", 21, 210, 249, false},
    {"icon_battery_tab_1.png", 21, 210, 249, false}, {"icon_battery_tab_2.png", 21, 210, 249, false},
    {"icon_battery_tab_1.png", 21, 210, 249, false}, {"icon_battery_tab_1.png", 21, 210, 83, false},
    {"icon_battery_tab_1.png", 21, 211, 83, false},  {"icon_battery_tab_1.png", 21, 218, 83, false},
    {"icon_battery_tab_1.png", 21, 229, 83, false},  {"icon_battery_tab_1.png", 21, 246, 83, true},
};

// Saves the screen area at left 21 to 85, top 112 to 240 into mBackground, converted to ARGB8888
// when the target uses another format. Each frame is then composed over the original picture, not
// over the previous frame.
void CSimpleBlit::Init(CBlitBuffer* target, void* data) {
  mTarget = target;
  mData = data;
  mBackground.createNew(64, 128);
  mWindowRect = tRect{0, 64, 0, 128};
  mScreenRect = tRect{21, 85, 112, 240};
  if (mTarget->format == kPixelFormatARGB8888) {
    mBackground.blitFromBuffer(*mTarget, mScreenRect, 0, 0, false);
  } else {
    mBackground.copyNon8888To8888(*mTarget, mScreenRect);
  }
  mComposition.createNew(64, 128);
}

// The PNG is reloaded only when the path differs from the last one, so repeated frames of the same
// image reuse it.
void CSimpleBlit::Draw(const char* name, int x, int y) {
  const Glib::ustring path = Glib::ustring(CSystemData::Instance()->GetUniversalArtPath()) + name;
  if (path != mPath) {
    mPath = path;
    mImage.createFromPng(path);
    mImageRect = screens::Whole(mImage);
  }
  mPlacedRect = tRect{static_cast<int16_t>(x), static_cast<int16_t>(x + mImage.width), static_cast<int16_t>(y),
                      static_cast<int16_t>(y + mImage.height)};
  // The window is first reset to the saved background; the image is then blended at column 0 and
  // row y minus the window top, and the result is copied back to the screen. x only feeds
  // mPlacedRect.
  mComposition.blitFromBuffer(mBackground, mWindowRect, 0, 0, false);
  mComposition.blitFromBuffer(mImage, mImageRect, 0, y - mScreenRect.top, true);
  mTarget->blitFromBuffer(mComposition, mWindowRect, mScreenRect.left, mScreenRect.top, false);
}

void CSimpleBlitAnim::Init(CBlitBuffer* target, void* data) {
  mBlit.Init(target, data);
  mElapsed = 0;
  mDue = 0;
  mDone = false;
  mFrame = &lowBatteryAnimation[0];
  mBlit.Draw(mFrame->image, mFrame->x, mFrame->y);
  // mDue is the running sum of frame durations, measured from Init.
  mDue += static_cast<uint32_t>(mFrame->msecs);
  mLastReading = static_cast<uint32_t>(mKernelMPI.GetElapsedTimeAsMSecs());
}

// Returns 0 while frames remain and 1 when it is done or was never initialised. At most one frame
// moves on per call, even if several are overdue.
int CSimpleBlitAnim::Play() {
  if (mFrame == nullptr) return 1;
  const uint32_t reading = static_cast<uint32_t>(mKernelMPI.GetElapsedTimeAsMSecs());
  // Time is added up from the difference between readings, not read once from a start time.
  mElapsed += reading - mLastReading;  // unsigned: a wrapped counter still counts forward
  mLastReading = reading;
  if (mElapsed < mDue) return 0;
  if (!mFrame->last) {
    ++mFrame;
    mBlit.Draw(mFrame->image, mFrame->x, mFrame->y);
    mDue += static_cast<uint32_t>(mFrame->msecs);
    return 0;
  }
  mDone = true;
  return 1;
}

// Takes the top app's path and notes whether that app is a CGameViewFrame, which makes Enter
// borrow the manager's overlay layer instead.
CLowBatteryState::CLowBatteryState() : mRect{0, 0, 0, 0}, mSoundState(1), mAudioId(kNoAudioID), mOverViewFrame(false) {
  if (boost::shared_ptr<CAppInterface> top = CAppManager::Instance()->TopApp()) {
    mAppPath = top->mAppPath;
    mOverViewFrame = boost::dynamic_pointer_cast<CGameViewFrame>(top) != nullptr;
  }
}

void CLowBatteryState::Enter() {
  HoldTitleVideo();
  LoadDescription("LowBattery");
  const tDisplayHandle current = mDisplayMPI.GetCurrentDisplayHandle();
  const tDisplayScreenStats* stats = mDisplayMPI.GetScreenStats(0);
  // Without screen stats the size is 0 by 0.
  const int width = stats ? stats->width : 0, height = stats ? stats->height : 0;
  if (current) {
    BorrowLayer(mOverViewFrame ? CAppManager::Instance()->GetOverlayHandle() : current);
    mSurface.blitRect(screens::Whole(mSurface), 0, 0, 0, 32, true);
  } else {
    BaseUtils::Instance()->Trace("(had to make our own screen context)\n");
    CreateOwnLayer(height, width);
    mSurface.blitRect(screens::Whole(mSurface), 0, 0, 0, 32, false);
    RegisterOwnLayer();
  }
  // The alpha is set on mLayer, which is either the borrowed layer or the new one.
  mDisplayMPI.SetAlpha(mLayer, 100, true);
  mDisplayMPI.Invalidate(0, nullptr);
  CSystemData* system = CSystemData::Instance();
  Glib::ustring sound;
  const BaseUtils::tPlatformType type = BaseUtils::Instance()->GetPlatformType();
  if (type == BaseUtils::kPlatformTypeKobi) {
    mRect = screens::Whole(mSurface);
    mAnim.Init(&mSurface, mLayer);
    sound = Glib::ustring(system->GetUniversalAudioPath()) + "L_QUIL_LowBatterySfx_6.ogg";
  } else if (type >= BaseUtils::kPlatformTypeTamsel && type <= BaseUtils::kPlatformTypeVestrima) {
    mArt.createFromPng(AssetPath("LowBatteryArt"));
    const long x = jsonlookup::Number(jsonlookup::Member(Description(), "x"));
    const long y = jsonlookup::Number(jsonlookup::Member(Description(), "y"));
    mRect = tRect{static_cast<int16_t>(x), static_cast<int16_t>(x + mArt.width), static_cast<int16_t>(y),
                  static_cast<int16_t>(y + mArt.height)};
    mSurface.blitFromBuffer(mArt, screens::Whole(mArt), x, y, true);
    sound = AssetPath("LowBatteryAudio");
  }
  mAudioId = mAudioMPI.StartAudio(sound, 0, 0);
  // mSoundState is 0 while the sound plays and 1 once it is over or never started. On a platform
  // outside both branches, sound stays empty.
  mSoundState = mAudioId == kNoAudioID ? 1 : 0;
  if (mSoundState == 1) mAudioMPI.PauseAudioSystem();
}

void CLowBatteryState::Update() {
  if (mSoundState == 0 && !mAudioMPI.IsAudioPlaying(mAudioId)) {
    mAudioMPI.PauseAudioSystem();
    mSoundState = 1;
  }
  const BaseUtils::tPlatformType type = BaseUtils::Instance()->GetPlatformType();
  if (type == BaseUtils::kPlatformTypeKobi) {
    // Kobi pops when the animation's last frame is due, whatever the state of the sound.
    if (mAnim.Play() != 0) CAppManager::Instance()->PopApp();
  } else if (type >= BaseUtils::kPlatformTypeTamsel && type <= BaseUtils::kPlatformTypeVestrima) {
    // The other platforms pop as soon as the sound is over.
    if (mSoundState != 0) CAppManager::Instance()->PopApp();
  }
  // mRect is the whole surface on Kobi, the art rectangle on the Tamsel-to-Vestrima range, and
  // stays all zero on any other platform.
  mDisplayMPI.Invalidate(0, &mRect);
  screens::ClearKeyLatches();
}

void CLowBatteryState::Exit() {
  ReleaseLayer(false);
  mDisplayMPI.Invalidate(0, nullptr);
  RestoreLocale();
  mAudioMPI.ResumeAudioSystem();
  ReleaseTitleVideo();
  BaseUtils::Instance()->Trace("CLowBatteryState::Exit()\n");
}
