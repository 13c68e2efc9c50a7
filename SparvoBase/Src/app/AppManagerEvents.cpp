// System events: Notify records them as flags on the SDK's event thread (a few are handled
// there at once); the main loop acts on one flag per update turn in UpdateSynchronizedEvents.
#include <EGL/egl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <SparvoBase/AppManager.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogDataSparvo.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/CartridgeMPI.h"
#include "internal/AppEventState.h"
#include "internal/AppProcessState.h"
#include "internal/AppRequestLock.h"
#include "internal/AppScreens.h"
#include "internal/FileMarkers.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

namespace {
// These masks are tested against a button message's state and transition bits. kVolumeKeys spans
// two bits, and a press of either marks a volume change.
const unsigned long kPauseKey = 0x400;
const unsigned long kBrightnessKey = 0x800;
const unsigned long kHeadphone = 0x1000;
const unsigned long kVolumeKeys = 0xC000;
const unsigned long kHomeKey = 0x10000;

// The tablet's main title answers Home by closing what runs over it.
Glib::ustring TabletMainFolder() { return CSystemData::Instance()->GetBasePath() + "SLAT/"; }

// The log profile's last answer, remembered across turns; true at load.
bool gProfileWasSet = true;
}  // namespace

namespace eventstate {
// These mirror the title stack for Notify, which reads them instead of mApps. They are only as
// fresh as the last Publish call.
std::atomic<int> gTitles{0};
std::atomic<int> gRootKind{kNoRoot};

// Records the stack's size and the root's kind. A root whose path equals the tablet main folder
// counts as the tablet main root, any other non-empty path as another root, and no root or an
// empty path as kNoRoot.
void Publish(CAppManager& manager) {
  gTitles = static_cast<int>(manager.mApps.size());
  int kind = kNoRoot;
  if (manager.mRootApp && !manager.mRootApp->mAppPath.empty()) {
    kind = manager.mRootApp->mAppPath == TabletMainFolder() ? kTabletMainRoot : kOtherRoot;
  }
  gRootKind = kind;
}
}  // namespace eventstate

// Returns OK for every event, handled or not. Most cases only set flags that
// UpdateSynchronizedEvents consumes later.
tEventStatus CAppManager::Notify(const IEventMessage& msg) {
  switch (msg.GetEventType()) {
    case kCartridgeStateChanged: {
      mUserActivity = true;
      const tCartridgeState state = static_cast<const CCartridgeMessage&>(msg).GetCartridgeState();
      // Removal during a cartridge title leaves mCartridgeState at kCartridgeRemoved for the main
      // loop to consume. Removal with no cartridge title only zeroes it.
      if (state == kCartridgeRemoved) {
        mCartridgeState = 0;
        mDebugMPI.DebugOut(kDbgLvlImportant, "AppManager, Cartridge Removed at %s !\n", "Notify");
        if (mCartridgeTitleRunning) {
          appstate::gCartPulled = 1;
          mLogOutCause = 5;
          mCartridgeState = kCartridgeRemoved;
          // Marks the process non-dumpable, so no core dump is written from here on.
          prctl(PR_SET_DUMPABLE, 0);
          CAudioMPI().PauseAudioSystem();
          // The main loop reads and moves these too: both sides take the request lock.
          std::lock_guard<std::recursive_mutex> g(AppRequestLock());
          mPendingApp.reset();
          mLaunchCount += 2;
          RequestTransition(kReplaceAllWithApp);
        }
      } else if (state == kCartridgeRestart) {
        mDebugMPI.DebugOut(kDbgLvlNoteable, "AppManager, restart AppManager requested by Cartridge task. at %s!\n",
                           "Notify");
        mCartridgeState = 0;
        eglTerminate(eglGetCurrentDisplay());
        RequestVideo(false);
        // _exit ends the process at once, without running atexit handlers or static destructors.
        _exit(42);
      }
      break;
    }
    case kButtonStateChanged: {
      mUserActivity = true;
      const tButtonData keys = static_cast<const CButtonMessage&>(msg).GetButtonState();
      // A key counts only when it is down now and changed in this message. State 0x400 with
      // transition 0x400 is a pause press. State 0 with transition 0x400 is a release and is
      // ignored.
      const unsigned long pressed = keys.buttonState & keys.buttonTransition;
      if (pressed & kPauseKey) mPauseKeyPressed = true;
      // The sound starts only while no Home request is pending. Its audio ID then stands as the
      // Home request that UpdateSynchronizedEvents acts on.
      if ((pressed & kHomeKey) && mHomeSoundID == kNoAudioID) {
        const int root = eventstate::gRootKind;
        // Over the tablet main title, the sound plays only when something runs over it, meaning at
        // least two titles. Any other root always plays it, and with no root nothing plays.
        const bool play =
            root == eventstate::kOtherRoot || (root == eventstate::kTabletMainRoot && eventstate::gTitles >= 2);
        if (play) {
          const Glib::ustring sound =
              CSystemData::Instance()->GetLanguagePackPath(false) + "Audio/h_SX_HomeButtonSfx_6.wav";
          mHomeSoundID = CAudioMPI().StartAudio(sound, 100, 255, 0, nullptr, 0, 0);
        }
      }
      // Any headphone transition, in or out, resets the equalizer. It passes true when the
      // headphone bit is clear.
      if (keys.buttonTransition & kHeadphone) CAudioMPI().SetSpeakerEqualizer((keys.buttonState & kHeadphone) == 0);
      if (pressed & kVolumeKeys) mVolumeChanged = true;
      if (pressed & kBrightnessKey) mBrightnessChanged = true;
      break;
    }
    case kPowerStateChanged:
      // Low battery, shutdown, critical and charging only raise flags for the main loop. External,
      // battery and rechargeable power end the low-battery reminder at once.
      switch (static_cast<const CPowerMessage&>(msg).GetPowerState()) {
        case kPowerExternal:
          mLowBatteryReminderActive = false;
          mDebugMPI.DebugOut(kDbgLvlValuable, "kPowerExternal event = user switched to external power\n");
          break;
        case kPowerBattery:
          mLowBatteryReminderActive = false;
          mDebugMPI.DebugOut(kDbgLvlValuable, "kPowerBattery event = user switched to battery power\n");
          break;
        case kPowerLowBattery:
          mLowBatteryEventOccurred = true;
          mDebugMPI.DebugOut(kDbgLvlNoteable, "kPowerLowBattery event\n");
          break;
        case kPowerShutdown:
          mDebugMPI.DebugOut(kDbgLvlCritical, "setting mPowerShutdownOccurred = true\n");
          mPowerShutdownOccurred = true;
          break;
        case kPowerCritical:
          mCriticalLowBatteryOccurred = true;
          mDebugMPI.DebugOut(kDbgLvlCritical, "mCriticalLowBatteryOccurred\n");
          break;
        case kPowerRechargeable:
          mLowBatteryReminderActive = false;
          mUserActivity = true;
          mDebugMPI.DebugOut(kDbgLvlNoteable,
                             "kPowerRechargable event = user switched to rechargeable battery power\n");
          break;
        case kPowerCharging:
          mBatteryChargingDetected = true;
          mDebugMPI.DebugOut(kDbgLvlNoteable, "kPowerCharging event - temporary shutdown pending\n");
          break;
        default: break;
      }
      break;
    case kTouchStateChanged: mUserActivity = true; break;
    case kUSBDeviceStateChange: {
      const tUSBDeviceData usb = static_cast<const CUSBDeviceMessage&>(msg).GetUSBDeviceState();
      const unsigned long state = usb.USBDeviceState;
      const unsigned long second = usb.USBDeviceDriver;
      // Only these driver and state bit pairings flag a USB connect, while every USB message asks
      // for a hot-plug check.
      if (((second & 0x2) && (state & 0x1)) || ((second & 0x4) && (state & 0x11))) mUsbConnectPending = true;
      mHotPlugCheckPending = true;
      mUserActivity = true;
      break;
    }
    default: break;
  }
  return kEventStatusOK;
}

// False on an empty stack, for the game "V7N", or when the USB screen is on top.
bool CAppManager::ShouldWeDisplaySaveScreen() {
  if (mApps.empty() || CSystemData::Instance()->GetCurrentGameID() == "V7N") return false;
  return !boost::dynamic_pointer_cast<CUSBState>(mApps.back());
}

// Handles at most one event per call, in fixed priority starting with shutdown. A flag is cleared
// only when its check is reached, so lower ones wait for a later turn.
void CAppManager::UpdateSynchronizedEvents() {
  if (mShuttingDown) return;
  CKernelMPI& kernel = mKernelMPI;
  // Taken once, before any handling changes the stack.
  const bool powerDownOnTop = !mApps.empty() && mApps.back() == mPowerDownState;

  if (mPowerShutdownOccurred.exchange(false)) {
    mDebugMPI.DebugOut(kDbgLvlImportant, "mPowerShutdownOccurred\n");
    if (!powerDownOnTop) {
      mDisplaySaveScreen = ShouldWeDisplaySaveScreen();
      ReplaceAllWithApp(boost::static_pointer_cast<CAppInterface>(mPowerDownState));
      mUserActivity = true;
      UpdateInactivity();
    }
    // Set even when the power-down screen is already on top. With mShuttingDown set, every later
    // call returns at once.
    mRestart = false;
    mShuttingDown = true;
    mLogOutCause = 2;
    return;
  }
  if (mBatteryChargingDetected.exchange(false)) {
    // The nocharger marker consumes the charging event without acting on it.
    if (markers::Exists("/flags/nocharger")) return;
    mDebugMPI.DebugOut(kDbgLvlImportant, "mBatteryChargingDetected -- shutdown/restart pending\n");
    if (!powerDownOnTop) ReplaceAllWithApp(boost::static_pointer_cast<CAppInterface>(mPowerDownState));
    mRestart = true;
    mDisplaySaveScreen = true;
    mShuttingDown = false;
    mLogOutCause = 5;
    return;
  }
  if (mUsbConnectPending.exchange(false)) {
    if (markers::Exists("/flags/nousb")) return;
    const bool usbOnTop = !mApps.empty() && mApps.back() == mUSBState;
    // mUsbScreenShown lets the USB screen appear only once. Later connects only set the restart
    // and the cause.
    if (!usbOnTop && mUsbScreenShown == 0) {
      mDebugMPI.DebugOut(kDbgLvlImportant, "mUsbShutdownOccurred\n");
      mUsbScreenShown = 1;
      mDisplaySaveScreen = ShouldWeDisplaySaveScreen();
      ReplaceAllWithApp(boost::static_pointer_cast<CAppInterface>(mUSBState));
      SetPausable(false);
      mPaused = true;
      mUserActivity = true;
      UpdateInactivity();
    }
    mRestart = true;
    mLogOutCause = 6;
    return;
  }
  if (mHotPlugCheckPending.exchange(false)) {
    BaseUtils* utils = BaseUtils::Instance();
    const bool marked = markers::Exists("/tmp/widgetin");
    const bool device = utils->HasHotPlugDevice();
    // The widgetin marker remembers an insert, so the screen is not pushed again until a removal
    // deletes the marker. If no screen is made, this turn goes on to the checks below.
    if (!marked && device && !bSplashPlaying && (mUSBDeviceMPI.GetUSBDeviceState().USBDeviceState & 0x1) == 0) {
      boost::shared_ptr<CAppInterface> screen = NewHotPlugScreen();
      if (screen) {
        utils->CreateFile("/tmp/widgetin");
        mDebugMPI.DebugOut(kDbgLvlImportant, "USB HotPlug device insert detected\n");
        PushApp(screen);
        return;
      }
    } else if (marked && !device) {
      pxos::Unlink("/tmp/widgetin");
      mDebugMPI.DebugOut(kDbgLvlImportant, "USB HotPlug device remove detected\n");
    }
  }
  if (mLowBatteryEventOccurred.exchange(false)) {
    mDebugMPI.DebugOut(kDbgLvlImportant, "mLowBatteryEventOccurred\n");
    // While a reminder is active, the new low-battery event is dropped.
    if (mLowBatteryReminderActive) return;
    if (CLogFile::Instance()->IsProfileSet()) {
      LogData::Sparvo::CLowBatteryWarning warning;
      CLogFile::Instance()->Append(warning);
    }
    mDebugMPI.DebugOut(kDbgLvlNoteable, "Low battery state start\n");
    mLowBatteryReminderActive = true;
    PushApp(boost::shared_ptr<CAppInterface>(new CLowBatteryState));
    mLowBatteryReminderCount = 1;
    mLowBatteryReminderStartMs = kernel.GetElapsedTimeAsMSecs();
    mUserActivity = true;
    return;
  }
  if (mPauseKeyPressed.exchange(false)) {
    const uint32_t now = kernel.GetElapsedTimeAsMSecs();
    // Presses while not pausable, or within 200 ms of the last toggle, are consumed and ignored.
    // With the last toggle at 1000, a press at 1200 is ignored and one at 1201 is taken.
    if (!mPausable || now - mLastPauseToggleMs < 201) return;
    mLastPauseToggleMs = now;
    const boost::shared_ptr<CAppInterface> top = mApps.empty() ? boost::shared_ptr<CAppInterface>() : mApps.back();
    const bool logging = CLogFile::Instance()->IsProfileSet();
    // While paused, a press unpauses only if the pause screen is on top; otherwise mPaused stays
    // set.
    if (mPaused) {
      if (boost::dynamic_pointer_cast<CPauseState>(top)) {
        if (logging) {
          LogData::Sparvo::CActivityUnpause unpause;
          CLogFile::Instance()->Append(unpause);
        }
        mDebugMPI.DebugOut(kDbgLvlNoteable, "popping paused state\n");
        PopApp();
        mPaused = false;
      }
    } else {
      mDebugMPI.DebugOut(kDbgLvlNoteable, "pushing paused state\n");
      if (logging) {
        LogData::Sparvo::CActivityPause pause;
        CLogFile::Instance()->Append(pause);
      }
      mPauseGameID = CSystemData::Instance()->GetCurrentGameID();
      boost::shared_ptr<CAppInterface> screen(new CPauseState);
      // The pause screen takes the low-battery screen's place instead of stacking over it.
      if (boost::dynamic_pointer_cast<CLowBatteryState>(top)) {
        ReplaceTopApp(screen);
      } else {
        PushApp(screen);
      }
      mLastPauseToggleMs = now;
      mPaused = true;
    }
    return;
  }
  if (mCriticalLowBatteryOccurred.exchange(false)) {
    mDebugMPI.DebugOut(kDbgLvlCritical, "Power level critical.  Shutting down.\n");
    mDisplaySaveScreen = false;
    ReplaceAllWithApp(boost::static_pointer_cast<CAppInterface>(mPowerDownState));
    mRestart = false;
    mShuttingDown = true;
    mLogOutCause = 4;
    return;
  }
  int32_t removed = kCartridgeRemoved;
  // Resets the state to 0 only when it is kCartridgeRemoved; any other value is left as it is.
  if (mCartridgeState.compare_exchange_strong(removed, 0)) {
    mDebugMPI.DebugOut(kDbgLvlImportant, "AppManager, Cartridge Removed at %s !\n", "UpdateSynchronizedEvents");
    if (mCartridgeTitleRunning) PopApp();
    return;
  }

  // No event this turn: a change of log profile moves the restart slot, and Home acts.
  const bool profileSet = CLogFile::Instance()->IsProfileSet();
  // gProfileWasSet starts true, so a first turn with no profile set moves the restart slot to -1.
  if (profileSet != gProfileWasSet) {
    gProfileWasSet = profileSet;
    if (!profileSet) {
      appstate::gRestartSlot = -1;
    } else {
      const tPlayerID slot = CSystemData::Instance()->GetCurrentPlayerID();
      appstate::gRestartSlot = slot;
      SetTempRestartPlayerID(slot, false);
    }
  }
  // The Home request pops the top title when the tablet main title has something over it.
  // Otherwise it asks for the whole stack to be replaced.
  if (mHomeSoundID != kNoAudioID && mRootApp && !mRootApp->mAppPath.empty()) {
    if (mRootApp->mAppPath == TabletMainFolder() && mApps.size() >= 2) {
      PopApp();
    } else {
      SetNextTransition(Transition{kReplaceAllWithApp});
    }
  }
}
