// The volume and brightness bars: a key press shows the level the device reports for one
// second on the overlay, with a key sound. The overlay pixels under a bar are saved before it
// is drawn and put back when it goes.
#include <algorithm>

#include <SparvoBase/AppManager.h>
#include <SparvoBase/GameViewFrame.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/AudioMPI.h"
#include "internal/InactivityState.h"

using namespace Plovix::Tessel;

namespace {
const int32_t kBarMs = 1000;
const int kTopVolume = 8;
const int kTopBrightness = 3;

// The column where the full image gives way to the empty one; the table has no split for
// the lowest and highest levels, which show one image whole.
int VolumeSplit(BaseUtils::tPlatformType type, int level, int fullWidth) {
  switch (type) {
    case BaseUtils::kPlatformTypeTamsel:
    case BaseUtils::kPlatformTypeTuva: return 35 * level + 21;
    case BaseUtils::kPlatformTypeBremona:
    case BaseUtils::kPlatformTypeVestrima: return 16 * level + 19;
    default: return fullWidth;
  }
}

bool IsTablet(BaseUtils::tPlatformType type) {
  return type == BaseUtils::kPlatformTypeBremona || type == BaseUtils::kPlatformTypeVestrima;
}

// The handhelds' key sounds live in their asset folder; empty on types without one.
Glib::ustring HandheldSound(BaseUtils::tPlatformType type, const char* name) {
  const char* folder = type == BaseUtils::kPlatformTypeTamsel ? "V7D/Audio/"
                       : type == BaseUtils::kPlatformTypeTuva ? "TuvaAssets/Audio/"
                                                              : nullptr;
  if (folder == nullptr) return Glib::ustring();
  return CSystemData::Instance()->GetBasePath() + folder + name;
}

Glib::ustring VolumeSound(BaseUtils::tPlatformType type, int level, int previous) {
  if (IsTablet(type)) {
    const Glib::ustring pack = CSystemData::Instance()->GetLanguagePackPath(false);
    if (level >= kTopVolume && previous >= kTopVolume) return pack + "Audio/h_SX_NotificationSfx_6.wav";
    return pack + (level > previous ? "Audio/h_SX_ArrowRtSfx_6.wav" : "Audio/h_SX_ArrowLtSfx_6.wav");
  }
  if (level >= kTopVolume && previous >= kTopVolume) return HandheldSound(type, "h_QUIL_LimitSfx_6.ogg");
  return HandheldSound(type, "h_QUIL_VolumeUpDownSfx_6.ogg");
}

Glib::ustring BrightnessSound(BaseUtils::tPlatformType type) {
  if (IsTablet(type)) return CSystemData::Instance()->GetBasePath() + "SlatAssets/Audio/h_QUIL_VolumeUpDownSfx_6.ogg";
  return HandheldSound(type, "h_QUIL_VolumeUpDownSfx_6.ogg");
}

void PlayKeySound(const Glib::ustring& path) {
  if (!path.empty()) CAudioMPI().StartAudio(path, 0, 0);
}

bool HasPixels(const CBlitBuffer& art) { return art.width > 0 && art.height > 0; }
}  // namespace

void CAppManager::UpdateVolumeBars() {
  if (!mApps.empty() && boost::dynamic_pointer_cast<CGameViewFrame>(mApps.back())) {
    mVolumeChanged = false;
    mBrightnessChanged = false;
    return;
  }
  const uint32_t now = mKernelMPI.GetElapsedTimeAsMSecs();
  const int32_t step = static_cast<int32_t>(now - inactivity::gLastStamp);
  BaseUtils* utils = BaseUtils::Instance();
  const BaseUtils::tPlatformType type = utils->GetPlatformType();
  bool drawn = false;

  const bool volumeKey = mVolumeChanged.exchange(false);
  const bool brightnessKey = mBrightnessChanged.exchange(false) && !volumeKey;
  if (brightnessKey) {
    mBrightnessBarMsLeft = kBarMs;
    ClearVolumeBars();
    SaveBarBackground(mBrightnessBarBackground, mBrightnessFullArt, mBrightnessBarRect);
    const int level = std::max(0, std::min(kTopBrightness, utils->GetSystemBrightness()));
    if (!mPaused) PlayKeySound(BrightnessSound(type));
    const int split = level == 0 ? 0 : level == kTopBrightness ? mBrightnessFullArt.width : 37 * level + 22;
    DrawBar(mBrightnessFullArt, mBrightnessEmptyArt, mBrightnessBarRect, split);
    if (inactivity::gState == inactivity::kDimmed) {
      // The key has set a brightness of its own: the dimmed one is not restored.
      inactivity::gIdleTotal = 0;
      inactivity::gState = inactivity::kActive;
    }
    drawn = true;
  }
  if (volumeKey) {
    mVolumeBarMsLeft = kBarMs;
    ClearBrightnessBars();
    SaveBarBackground(mVolumeBarBackground, mVolumeFullArt, mVolumeBarRect);
    const int volume = std::max(0, std::min(kTopVolume, utils->GetSystemVolume()));
    if (volume != 0 && !mPaused) PlayKeySound(VolumeSound(type, volume, mLastVolume));
    const int split = volume == 0            ? 0
                      : volume == kTopVolume ? mVolumeFullArt.width
                                             : VolumeSplit(type, volume, mVolumeFullArt.width);
    DrawBar(mVolumeFullArt, mVolumeEmptyArt, mVolumeBarRect, split);
    mLastVolume = volume;
    drawn = true;
  }

  if (mVolumeBarMsLeft != 0) {
    mVolumeBarMsLeft -= step;
    if (mVolumeBarMsLeft <= 0) ClearVolumeBars();
  }
  if (mBrightnessBarMsLeft != 0) {
    mBrightnessBarMsLeft -= step;
    if (mBrightnessBarMsLeft <= 0) ClearBrightnessBars();
  }
  if (drawn) mDisplayMPI.Invalidate(0, nullptr);
}

// The full image up to the split column, the empty one from there on, on one row.
void CAppManager::DrawBar(const CBlitBuffer& full, const CBlitBuffer& empty, const tRect& rect, int split) {
  if (!mOverlayBuffer || !HasPixels(full)) return;
  split = std::max(0, std::min(split, full.width));
  const int16_t height = static_cast<int16_t>(full.height);
  if (split > 0) {
    mOverlayBuffer->blitFromBuffer(full, tRect{0, static_cast<int16_t>(split), 0, height}, rect.left, rect.top, false);
  }
  if (split < full.width && HasPixels(empty)) {
    const int16_t right = static_cast<int16_t>(std::min(empty.width, full.width));
    if (split < right) {
      mOverlayBuffer->blitFromBuffer(empty, tRect{static_cast<int16_t>(split), right, 0, height}, rect.left + split,
                                     rect.top, false);
    }
  }
}

// Saved at the first press only, so that it is the overlay as it was before the bar.
void CAppManager::SaveBarBackground(CBlitBuffer*& background, const CBlitBuffer& art, const tRect& rect) {
  if (background != nullptr || !mOverlayBuffer || !HasPixels(art)) return;
  background = new CBlitBuffer;
  background->createNew(art.width, art.height);
  background->blitFromBuffer(*mOverlayBuffer, rect, 0, 0, false);
}

bool CAppManager::RestoreBarBackground(CBlitBuffer*& background, const tRect& rect, const CBlitBuffer& art) {
  if (background == nullptr) return false;
  if (mOverlayBuffer) {
    mOverlayBuffer->blitFromBuffer(*background,
                                   tRect{0, static_cast<int16_t>(art.width), 0, static_cast<int16_t>(art.height)},
                                   rect.left, rect.top, false);
  }
  delete background;
  background = nullptr;
  return true;
}

void CAppManager::ClearVolumeBars() {
  mVolumeBarMsLeft = 0;
  if (RestoreBarBackground(mVolumeBarBackground, mVolumeBarRect, mVolumeFullArt)) mDisplayMPI.Invalidate(0, nullptr);
}

void CAppManager::ClearBrightnessBars() {
  mBrightnessBarMsLeft = 0;
  if (RestoreBarBackground(mBrightnessBarBackground, mBrightnessBarRect, mBrightnessFullArt)) {
    mDisplayMPI.Invalidate(0, nullptr);
  }
}

tRect CAppManager::GetActiveOverlayRect() {
  if (mVolumeBarMsLeft != 0) return mVolumeBarRect;
  if (mBrightnessBarMsLeft != 0) return mBrightnessBarRect;
  return tRect{0, 0, 0, 0};
}
