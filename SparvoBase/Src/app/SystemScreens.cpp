/*
 * Helpers the system screens share. They split a locale code, switch to the device's default
 * locale while keeping the user's code, and choose the asset folder and the description file by
 * platform and locale, with fallbacks. They also pause and resume the current video around a
 * screen and clear latched key presses.
 */
#include "internal/SystemScreens.h"

#include <SparvoBase/KeyboardManager.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>

namespace screens {

// For example, "fr_CA" gives language "fr" and country "CA". A three-character code gives an empty
// country, and a shorter code leaves the country at its default.
Locale SplitLocale(const Glib::ustring& code) {
  Locale locale;
  if (code.size() >= 2) locale.language = code.substr(0, 2);
  if (code.size() >= 3) locale.country = code.substr(3);
  return locale;
}

// Sets an empty code, then reads back whatever code the system reports. The user's code is
// returned in saved so it can be restored later.
Locale ResetLocale() {
  CSystemData* system = CSystemData::Instance();
  const Glib::ustring saved = system->GetLocaleCode();
  system->SetLocaleCode("");
  Locale locale = SplitLocale(system->GetLocaleCode());
  locale.saved = saved;
  return locale;
}

Glib::ustring AssetFolder() {
  switch (BaseUtils::Instance()->GetPlatformType()) {
    case BaseUtils::kPlatformTypeTamsel: return "V7D";
    case BaseUtils::kPlatformTypeBremona:
    case BaseUtils::kPlatformTypeVestrima: return "SlatAssets";
    case BaseUtils::kPlatformTypeTuva: return "TuvaAssets";
    default: return "";
  }
}

// For example, with base "/b/", folder "V7D", language "fr", country "CA" and name "PowerDown", it
// tries "/b/V7D_fr/Data/PowerDown_CA.json", then "/b/V7D_fr/Data/PowerDown.json". It then returns
// "/b/V7D/Data/PowerDown.json" without checking that it exists. An unknown platform gives "".
Glib::ustring DescriptionPath(const Glib::ustring& name, const Locale& locale) {
  const Glib::ustring folder = AssetFolder();
  if (folder.empty()) return "";
  const Glib::ustring base = CSystemData::Instance()->GetBasePath();
  const Glib::ustring local = base + folder + "_" + locale.language + "/Data/" + name;
  if (BaseUtils::Instance()->FileExists(local + "_" + locale.country + ".json")) {
    return local + "_" + locale.country + ".json";
  }
  if (BaseUtils::Instance()->FileExists(local + ".json")) return local + ".json";
  return base + folder + "/Data/" + name + ".json";
}

// Records whether the video was playing and not already paused, then pauses it in either case and
// sleeps 10.
void VideoHold::Pause(Plovix::Tessel::CVideoMPI& video, const Plovix::Tessel::CKernelMPI& kernel) {
  mHandle = video.GetCurrentVideoHandle();
  mWasRunning = false;
  if (mHandle == Plovix::Tessel::kInvalidVideoHndl) return;
  mWasRunning = video.IsVideoPlaying(mHandle) && !video.IsVideoPaused(mHandle);
  video.PauseVideo(mHandle);
  kernel.TaskSleep(10);
}

// Resumes only a video that Pause found running, so one the user had paused stays paused. The
// handle is cleared either way.
void VideoHold::Resume(Plovix::Tessel::CVideoMPI& video) {
  if (mHandle != Plovix::Tessel::kInvalidVideoHndl && mWasRunning) video.ResumeVideo(mHandle);
  mHandle = Plovix::Tessel::kInvalidVideoHndl;
  mWasRunning = false;
}

// Does nothing before the keyboard manager exists, and creates its instance if none is set. The
// mask clears the low twelve button bits.
void ClearKeyLatches() {
  if (!gKeyboardManagerInstantiated) return;
  if (KeyboardManager::keyManager == nullptr) KeyboardManager::keyManager = new KeyboardManager;
  KeyboardManager::keyManager->clearButtonPressedMask(0xFFF);
}

}  // namespace screens
