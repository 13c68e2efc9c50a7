// The application manager coming to life and going away: SDK services, the overlay surface
// and bar art, the relaunch threshold, the power and USB state at start, the signal handler,
// event registration, the patch maps and the renewed titles; and the way back.
#include <EGL/egl.h>
#include <cstdio>

#include <SparvoBase/AppManager.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogDataSparvo.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/Platform.h"
#include "internal/AppScreens.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

namespace {
// The manager's listener groups: cartridge, buttons, power, touch and USB.
const unsigned long kManagerTypes[5] = {kAllCartridgeEvents, kAllButtonEvents, kAllPowerEvents, kAllTouchEvents,
                                        kAllUSBDeviceEvents};

// The renew step's documents: each player's recently-played list, loaded on the first file.
struct RenewRecord {
  // Set on the first callback whether or not any list could be read, so the four lists are looked
  // up once per enumeration; the constructor saves only when this is set.
  bool loaded = false;
  // One slot per player, indexed 0 to 3; a slot stays null when that player's file is missing or
  // fails to load. The constructor saves and deletes the non-null ones after the enumeration.
  OZM::CJSonFile* lists[4] = {nullptr, nullptr, nullptr, nullptr};
};

// A bar's art and where it goes: centred at the bottom, or in the bottom-right corner.
tRect BarRect(const CBlitBuffer& full, int screenWidth, int screenHeight, bool corner) {
  // Worked: centred on a 320-wide screen with 100-wide art gives 110 to 210 across; in the corner
  // of a 480-wide screen it gives 380 to 480. Vertically the bar runs from screenHeight minus the
  // art height to screenHeight, so it sits on the bottom edge.
  const int left = corner ? screenWidth - full.width : (screenWidth - full.width) / 2;
  return tRect{static_cast<int16_t>(left), static_cast<int16_t>(corner ? screenWidth : left + full.width),
               static_cast<int16_t>(screenHeight - full.height), static_cast<int16_t>(screenHeight)};
}
}  // namespace

// Created on the first Instance() call and cleared by the destructor when it still points at the
// destroyed object.
CAppManager* CAppManager::mInstance = nullptr;

CAppManager* CAppManager::Instance() {
  // Every later call returns the same object until the destructor resets the pointer, after which
  // a new manager would be built.
  if (mInstance == nullptr) mInstance = new CAppManager();
  return mInstance;
}

// The listener base is set up with the five groups in kManagerTypes. mHomeSoundID starts at
// 0xFFFFFFFF, which the destructor treats as no home sound.
CAppManager::CAppManager()
    : IEventListener(kManagerTypes, 5),
      mDisplaySaveScreen(false),
      mpLogFile(nullptr),
      mLogOutCause(1),
      mDebugMPI(0x280),
      mPausable(false),
      mPaused(false),
      mLastPauseToggleMs(0),
      mShutDownRequested(false),
      mLowBatteryReminderActive(false),
      mLowBatteryReminderStartMs(0),
      mLowBatteryReminderCount(0),
      mUserActivity(false),
      mLaunchCount(0),
      mRelaunchThreshold(10),
      mPauseKeyPressed(false),
      mLowBatteryEventOccurred(false),
      mCriticalLowBatteryOccurred(false),
      mPowerShutdownOccurred(false),
      mCartridgeState(0),
      mShuttingDown(false),
      mRestart(false),
      mSavedBrightness(0),
      mCurrentTransition(kNone),
      mNextTransition(kNone),
      mUsbScreenShown(0),
      mUsbConnectPending(false),
      mOverlayHandle(nullptr),
      mVolumeChanged(false),
      mVolumeBarMsLeft(0),
      mVolumeBarRect{0, 0, 0, 0},
      mVolumeBarBackground(nullptr),
      mBrightnessChanged(false),
      mBrightnessBarMsLeft(0),
      mBrightnessBarRect{0, 0, 0, 0},
      mBrightnessBarBackground(nullptr),
      mLastVolume(0),
      mCartridgeTitleRunning(false),
      mKobiPatches(CSystemData::Instance()->GetBasePath() + "KobiPatches/KobiPatches.json", 0),
      mHotPlugCheckPending(false),
      mRestartVideoClean(false),
      mBatteryChargingDetected(false),
      mHomeSoundID(0xFFFFFFFFu),
      mThrottleMs(0),
      mThrottleBudgetMs(0),
      mThrottleSyncMs(0),
      mOrbPatches(nullptr),
      mStartSlot(kPlayerID_NOTSET),
      mFpsReport(false),
      mFpsWindowStartMs(0),
      mFrameCount(-3),
      mHandshakeArmed(false),
      mHandshakeDone(false),
      mLastUpdateMs(0) {
  BaseUtils* utils = BaseUtils::Instance();
  CSystemData* system = CSystemData::Instance();
  PrintUptime("Bgn InitMutex");
  const BaseUtils::tPlatformType type = utils->GetPlatformType();
  if (type == BaseUtils::kPlatformTypeTuva) {
    // Only Tuva and Vestrima get an orb patch file; on the other platforms mOrbPatches stays null,
    // and both the load below and the destructor allow for that.
    mOrbPatches = new OZM::CJSonFile(system->GetDownloadsPath() + "HOV2-0x00210008-300000/OrbPatches.json", 0);
  } else if (type == BaseUtils::kPlatformTypeVestrima) {
    mOrbPatches = new OZM::CJSonFile(system->GetDownloadsPath() + "ZEMS-0x1F1E0002-300000/OrbPatches.json", 0);
  }
  // Only Kobi, Tamsel and Tuva start pausable; CUSBState later saves this flag and restores it on
  // exit.
  mPausable = type == BaseUtils::kPlatformTypeKobi || type == BaseUtils::kPlatformTypeTamsel ||
              type == BaseUtils::kPlatformTypeTuva;

  // Pause-toggle timing counts from construction rather than from zero.
  mLastPauseToggleMs = mKernelMPI.GetElapsedTimeAsMSecs();
  mDebugMPI.SetDebugLevel(kDbgLvlVerbose);

  // The relaunch threshold: twice the first integer of the flag file, or twice 5.
  int threshold = 5;
  if (FILE* f = pxos::Fopen("/flags/apprelaunch", "r")) {
    // A file whose first word is not an integer falls back to 5. Worked: "7" gives 14, and a
    // missing file gives 10, the same as the initializer.
    if (fscanf(f, "%d", &threshold) != 1) threshold = 5;
    fclose(f);
  }
  mDebugMPI.DebugOut(kDbgLvlImportant, "============================================\n");
  mDebugMPI.DebugOut(kDbgLvlImportant, "   AppManager ReLaunch Threshold = %d\n", threshold);
  mDebugMPI.DebugOut(kDbgLvlImportant, "============================================\n");
  mRelaunchThreshold = static_cast<uint32_t>(threshold) * 2;

  // The overlay surface and the bar art.
  const Glib::ustring base = system->GetBasePath();
  // CreateHandle takes height before width here: 240 by 320 pairs with BarRect's 320 wide by 240
  // tall.
  if (type == BaseUtils::kPlatformTypeTamsel || type == BaseUtils::kPlatformTypeTuva) {
    const Glib::ustring art = base + (type == BaseUtils::kPlatformTypeTamsel ? "V7D/Art/" : "TuvaAssets/Art/");
    mOverlayHandle = mDisplayMPI.CreateHandle(240, 320, kPixelFormatARGB8888, nullptr);
    mVolumeFullArt.createFromPng(art + "GP_volume_full.png");
    mVolumeEmptyArt.createFromPng(art + "GP_volume_empty.png");
    mBrightnessFullArt.createFromPng(art + "GP_brightness_full.png");
    mBrightnessEmptyArt.createFromPng(art + "GP_brightness_empty.png");
    // Both bars are centred at the bottom on these platforms.
    mVolumeBarRect = BarRect(mVolumeFullArt, 320, 240, false);
    mBrightnessBarRect = BarRect(mBrightnessFullArt, 320, 240, false);
  } else if (type == BaseUtils::kPlatformTypeBremona || type == BaseUtils::kPlatformTypeVestrima) {
    // Only a volume bar exists on these platforms, and it goes in the bottom-right corner; the
    // brightness rectangle stays all zeros.
    mOverlayHandle = mDisplayMPI.CreateHandle(272, 480, kPixelFormatARGB8888, nullptr);
    mVolumeFullArt.createFromPng(base + "SlatAssets/Art/volume_8.png");
    mVolumeEmptyArt.createFromPng(base + "SlatAssets/Art/volume_0.png");
    mVolumeBarRect = BarRect(mVolumeFullArt, 480, 272, true);
  }
  // The buffer is built from mOverlayHandle on every platform. On platforms other than the four
  // above, the handle is still null at this point.
  mOverlayBuffer.reset(new CBlitBuffer);
  mOverlayBuffer->setFromDisplayHandle(mOverlayHandle);
  // Fills the whole overlay with all-zero pixels before it is registered.
  mOverlayBuffer->blitRect(
      tRect{0, static_cast<int16_t>(mOverlayBuffer->width), 0, static_cast<int16_t>(mOverlayBuffer->height)}, 0, 0, 0,
      0, false);
  mDisplayMPI.SetAlpha(mOverlayHandle, 100, true);
  mDisplayMPI.Register(mOverlayHandle, 0, 0, kDisplayOnOverlay, 0xFFFFFFFFul);

  // Tuva's brightness is set here. Bremona and Vestrima get the same value later, after the signal
  // handler is installed.
  if (type == BaseUtils::kPlatformTypeTuva) utils->SetSystemBrightness(2);
  PrintMemDebug("CAppManager::CAppManager ", "SparvoBase/Src/AppManager", 562);
  mDebugMPI.DebugOut(kDbgLvlImportant, "Platform = %s\n", utils->GetPlatformName().c_str());

  // The power state at start.
  const tPowerState power = mPowerMPI.GetPowerState();
  // Shutdown, critical and charging only record a flag. The 12000 ms shutdown timer and the 12 s
  // USB watchdog are armed only in the remaining states, including low battery.
  if (power == kPowerShutdown) {
    mPowerShutdownOccurred = true;
    mDebugMPI.DebugOut(kDbgLvlImportant, "PowerShutdown detected during init\n");
  } else if (power == kPowerCritical) {
    mCriticalLowBatteryOccurred = true;
    mDebugMPI.DebugOut(kDbgLvlImportant, "PowerCritical detected during init\n");
  } else if (power == kPowerCharging) {
    mBatteryChargingDetected = true;
    mDebugMPI.DebugOut(kDbgLvlImportant, "PowerCharging detected during init\n");
  } else {
    if (power == kPowerLowBattery) {
      mLowBatteryEventOccurred = true;
      mDebugMPI.DebugOut(kDbgLvlImportant, "PowerLowBattery detected during init\n");
    }
    mPowerMPI.SetShutdownTimeMS(12000);
    mDebugMPI.DebugOut(kDbgLvlNoteable, "Shutdown Timer set for %d [ms] timeout\n", 12000);
    mUSBDeviceMPI.SetUSBDeviceWatchdog(12);
    mDebugMPI.DebugOut(kDbgLvlNoteable, "USB Device Watchdog set for %d [sec] timeout\n", 12);
  }

  // Only the presence of /tmp/shutdown matters; its contents are never read.
  if (FILE* f = pxos::Fopen("/tmp/shutdown", "r")) {
    mShutDownRequested = true;
    RequestVideo(true);
    fclose(f);
  }
  // mUsbConnectPending can also be set by SetupSystem when a critical package doom file exists.
  if (IsUsbConnected()) {
    mUsbConnectPending = true;
    mDebugMPI.DebugOut(kDbgLvlImportant, "USB connection detected during init\n");
  }
  SetupSystem();
  PrintUptime("End SetupSystem");
  InstallSignalHandler();
  mDebugMPI.DebugOut(kDbgLvlNoteable, "AppManager signal handler installed \n");
  mLastVolume = utils->GetSystemVolume();
  if (type == BaseUtils::kPlatformTypeBremona || type == BaseUtils::kPlatformTypeVestrima) {
    utils->SetSystemBrightness(2);
  }
  mpLogFile = CLogFile::Instance();
  PrintUptime("End Init CLogFile");
  // Without a valid event service the manager receives no events, and no hot-plug check is queued.
  if (mEventMPI.IsValid()) {
    mEventMPI.RegisterEventListener(this, 0);
    mHotPlugCheckPending = true;
  } else {
    mDebugMPI.DebugOut(kDbgLvlImportant, "CGamesManager::CGamesManager FAILURE to load Event manager!\n");
  }
  // mKobiPatches always exists, whereas the orb file exists only on two platforms.
  mKobiPatches.Load();
  if (mOrbPatches != nullptr) mOrbPatches->Load();
  PrintUptime("End Load KobiPatches");

  // Renewed titles: every marker file resets that title's version in each player's list.
  RenewRecord renew;
  // EnumFolder calls RenewApps once per marker file and passes &renew through, so the lists stay
  // open across all the files.
  utils->EnumFolder(system->GetLocalDataPath(kPlayerID_ALL, "Renew"), RenewApps, BaseUtils::kSelectFiles, &renew);
  // Nothing is loaded or saved when the Renew folder holds no files.
  if (renew.loaded) {
    for (OZM::CJSonFile* list : renew.lists) {
      if (list == nullptr) continue;
      // Each list is written once, after every marker has been applied, and then freed.
      list->Save();
      delete list;
    }
  }
}

// On the first marker file, each player's recently-played list is opened under the launcher id for
// the platform. An unknown platform leaves the id empty, so the path is the slot's data path
// followed directly by "RecentGames.json". The function returns 1 for every file.
unsigned char RenewApps(Glib::ustring const& file, void* record) {
  auto* renew = static_cast<RenewRecord*>(record);
  BaseUtils* utils = BaseUtils::Instance();
  if (!renew->loaded) {
    renew->loaded = true;
    Glib::ustring launcher;
    switch (utils->GetPlatformType()) {
      case BaseUtils::kPlatformTypeTamsel: launcher = "WEK3-0x0017000C-000003"; break;
      case BaseUtils::kPlatformTypeBremona: launcher = "SLAT-0x1F1E0002-100000"; break;
      case BaseUtils::kPlatformTypeTuva: launcher = "HOV2-0x00210008-100000"; break;
      case BaseUtils::kPlatformTypeVestrima: launcher = "ZEM2-0x1F1E0002-100000"; break;
      default: break;
    }
    for (int slot = 0; slot < 4; ++slot) {
      const Glib::ustring path =
          CSystemData::Instance()->GetLocalDataPath(static_cast<tPlayerID>(slot), launcher) + "RecentGames.json";
      if (!utils->FileExists(path)) continue;
      auto* list = new OZM::CJSonFile(path, 0);
      // A list that fails to load is dropped, so its slot stays null and is never saved.
      if (list->Load() != 0) {
        delete list;
        continue;
      }
      renew->lists[slot] = list;
    }
  }
  const Glib::ustring::size_type slash = file.rfind('/');
  // Worked: ".../Renew/FOO-1" gives the title "FOO-1"; a name without a slash is used whole.
  const Glib::ustring title = slash == Glib::ustring::npos ? file : file.substr(slash + 1);
  for (OZM::CJSonFile* list : renew->lists) {
    // Only lists that already hold the title are changed, and only its "Version" member, which is
    // set to "0".
    if (list != nullptr && list->mRoot.isMember(title)) list->mRoot[title.c_str()]["Version"] = "0";
  }
  // The marker is removed even when no list held the title, so each marker is applied once.
  utils->RM(file);
  return 1;
}

CAppManager::~CAppManager() {
  mDebugMPI.DebugOut(kDbgLvlNoteable, "CAppManager::~CAppManager()\n");
  // Unregistering comes first, so no event reaches the manager while it is being taken apart.
  mEventMPI.UnregisterEventListener(this);
  delete mOrbPatches;
  mOrbPatches = nullptr;
  if (mLogOutCause == 4) {
    mApps.clear();  // a low-battery shutdown drops titles without Exit() or unloading
  } else {
    while (!mApps.empty()) ExitPopUnloadApp();
  }
  eglTerminate(eglGetCurrentDisplay());
  // The buffer built over the overlay handle is released before that handle is unregistered and
  // destroyed.
  mOverlayBuffer.reset();
  mDisplayMPI.UnRegister(mOverlayHandle, 0);
  mDisplayMPI.DestroyHandle(mOverlayHandle, false);
  // A log-out record with mLogOutCause is written only when a profile is active, and the profile
  // is then unset before the log itself is destroyed.
  if (mpLogFile != nullptr && mpLogFile->IsProfileSet()) {
    LogData::Sparvo::CUserLogOut logOut(mLogOutCause);
    mpLogFile->Append(logOut);
    mpLogFile->SetCurrentProfile(kLoggingProfileUnset);
  }
  CLogFile::Destroy();
  mpLogFile = nullptr;
  if (mHomeSoundID != 0xFFFFFFFFu) {
    // At most one 10 ms sleep is spent waiting for the home sound; the sound is not waited on to
    // its end.
    if (CAudioMPI().IsAudioPlaying(mHomeSoundID)) mKernelMPI.TaskSleep(10);
    mHomeSoundID = 0xFFFFFFFFu;
  }
  delete mVolumeBarBackground;
  delete mBrightnessBarBackground;
  // The guard keeps a stray second manager from clearing the pointer to the live one.
  if (mInstance == this) mInstance = nullptr;
}

bool CAppManager::SetupSystem() {
  // Always returns true; its only effect is to mark a USB screen as pending when a critical doom
  // package is present.
  if (BaseUtils::Instance()->HasDoomPackageCritical()) {
    mDebugMPI.DebugOut(kDbgLvlImportant, "%s: critical package doom file detected\n", "SetupSystem");
    mUsbConnectPending = true;
  }
  return true;
}

bool CAppManager::IsUsbConnected() {
  // The /flags/nousb file overrides the device state entirely. Otherwise any bit of the mask 0x11
  // counts as connected.
  if (BaseUtils::Instance()->FileExists("/flags/nousb")) return false;
  return (mUSBDeviceMPI.GetUSBDeviceState().USBDeviceState & 0x11) != 0;
}

void CAppManager::PrintMemDebug(Glib::ustring text, char const* file, int line) {
  // Free memory is printed as an int after the text, file and line.
  mDebugMPI.DebugOut(kDbgLvlNoteable, "%s; %s; %d; %d\n", text.c_str(), file, line,
                     static_cast<int>(Plovix::Tessel::GetFreeMem()));
}

Glib::ustring CAppManager::ReadStream(Glib::ustring& path) {
  FILE* f = pxos::Fopen(path.c_str(), "r");
  // A file that cannot be opened yields an empty string, just as an empty file does.
  if (f == nullptr) return "";
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
  fclose(f);
  return Glib::ustring(text);
}

// From "MemFree:" up to, not including, the "kB" that follows.
Glib::ustring CAppManager::GetFreeMem() {
  Glib::ustring path = "/proc/meminfo";
  const std::string text = ReadStream(path).raw();
  // Worked: "MemFree:   81234 kB" yields "MemFree:   81234 ", keeping the label and the trailing
  // space. When "kB" is absent, the rest of the file is returned; when the label is absent, the
  // result is empty.
  const std::string::size_type start = text.find("MemFree:");
  if (start == std::string::npos) return "";
  const std::string::size_type end = text.find("kB", start);
  return Glib::ustring(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

// The handle is null on platforms that built no overlay.
Plovix::Tessel::tDisplayHandle CAppManager::GetOverlayHandle() { return mOverlayHandle; }
boost::shared_ptr<CBlitBuffer> CAppManager::GetOverlayBuffer() { return mOverlayBuffer; }
