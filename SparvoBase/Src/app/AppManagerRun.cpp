// The main loop: one thing per turn, either the pending transition or an update of the top
// title and the system services; pacing, the frame-rate report and the results 0, 1 and 42.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <SparvoBase/AppManager.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogDataSparvo.h>
#include <SparvoJSON/System.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/Platform.h"
#include "internal/AppEventState.h"
#include "internal/AppProcessState.h"
#include "internal/AppRequestLock.h"
#include "internal/AppScreens.h"
#include "internal/FileMarkers.h"
#include "internal/InactivityState.h"
#include "pxos/FileSystem.h"
#include "pxos/Rtc.h"

using namespace Plovix::Tessel;

namespace {
// The main title's folder code of the platform, or null.
const char* MainFolder(BaseUtils::tPlatformType type) {
  // Tamsel maps to "V7N", Bremona and Vestrima share "SLAT", and Tuva maps to "TUVA". Any other
  // platform gets null, so LoginApp has no main title to push there.
  switch (type) {
    case BaseUtils::kPlatformTypeTamsel: return "V7N";
    case BaseUtils::kPlatformTypeBremona:
    case BaseUtils::kPlatformTypeVestrima: return "SLAT";
    case BaseUtils::kPlatformTypeTuva: return "TUVA";
    default: return nullptr;
  }
}
}  // namespace

// Sets up the start profile and logging, creates the power-down and USB states, and starts every
// timing stamp from one moment. It then runs turns until one of them fixes the result: 0
// (power-off), 1 (shutdown, or shutdown with restart) or 42 (restart the manager).
int CAppManager::Run(int argc, char const** argv) {
  mCurrentTransition = kNone;
  OZM::CSystem settings;
  // A third argument is the player slot. atoi turns non-numeric text into slot 0. Without that
  // argument, the slot saved for a restart is used.
  mStartSlot = argc > 2 ? static_cast<tPlayerID>(atoi(argv[2])) : GetTempRestartPlayerID();
  PrintUptime("Bgn Set Profile Logging");
  // The cold-start branch runs only when neither the command line nor a saved restart gives a
  // slot.
  if (mStartSlot == kPlayerID_NOTSET && argc <= 2) {
    // Cold start: only once per power-on ("/tmp/initial" marks it).
    if (FILE* f = pxos::Fopen("/tmp/initial", "r")) {
      fclose(f);
    } else {
      markers::Touch("/tmp/initial");
      CLogFile::Instance()->LogInitialLogData();
      const Glib::ustring guest = CSystemData::Instance()->GetDataProfilePath(kPlayerID_GUEST);
      if (BaseUtils::Instance()->FileExists(guest)) {
        mDebugMPI.DebugOut(kDbgLvlNoteable, "%s: removing guest data at power on\n", "Run");
        BaseUtils::Instance()->RM(guest);
      }
      if (FILE* power = pxos::Fopen("/sys/devices/platform/px1000-gpio/power", "r")) {
        // At most 5 bytes are read into a zeroed 6-byte buffer. Only exactly "COLD\n" resets the
        // RTC accuracy; a short read or any other text leaves it unchanged.
        char boot[6] = {0};
        const size_t n = fread(boot, 1, 5, power);
        fclose(power);
        if (n == 5 && std::string(boot, 5) == "COLD\n") {
          mDebugMPI.DebugOut(kDbgLvlNoteable, "%s Cold boot, resetting RTCAccuracy\n", "Run");
          OZM::CSystem().SetRTCAccuracy(0);
        }
      }
    }
  } else {
    settings.SetCurrentPlayerID(mStartSlot);
    settings.Save();
    {
      std::lock_guard<std::recursive_mutex> g(AppRequestLock());
      // A start with a known slot counts as two launches. For example, a later kRestartApp then
      // sees at least 2 and really restarts instead of logging in again.
      mLaunchCount += 2;
    }
    CLogFile* log = CLogFile::Instance();
    // Slots 0 to 2 map one-to-one onto logging profiles. Guest and not-set both log as the guest
    // profile.
    if (mStartSlot >= 0 && mStartSlot <= 2) {
      log->SetCurrentProfile(static_cast<tLoggingProfile>(mStartSlot));
    } else if (mStartSlot == kPlayerID_GUEST || mStartSlot == kPlayerID_NOTSET) {
      log->SetCurrentProfile(kLoggingProfileGuest);
    } else {
      BaseUtils::Instance()->Assert(false, "SparvoBase/Src/AppManager", 778,
                                    "Invalid profile ID supplied by command line: %d\n", static_cast<int>(mStartSlot));
    }
    const time_t now = pxos::CalendarTime();
    struct tm local;
    localtime_r(&now, &local);
    // The time sync is tagged as a clock-default reset only when local time falls in the
    // three-minute window checked here (tm_year, tm_yday, hour 1, minutes 0 to 2). Otherwise it is
    // a normal sync.
    const bool resetDefault = local.tm_year == 108 && local.tm_yday == 0 && local.tm_hour == 1 && local.tm_min < 3;
    CTimeSync sync(static_cast<unsigned long>(now),
                   resetDefault ? CTimeSync::kResetCodeClockDefault : CTimeSync::kResetCodeNormal);
    log->Append(sync);
    LogData::Sparvo::CUserLogIn logIn;
    log->Append(logIn);
  }
  PrintUptime("End Set Profile Logging");
  TakeNextTransition();  // a request made before the first turn is dropped
  mPowerDownState.reset(new CPowerDownState);
  mUSBState.reset(new CUSBState);
  PrintUptime("End Set Power & USB");
  // The inactivity step, the update floor and the fps window all measure from this same stamp.
  // Their first intervals therefore exclude the setup above.
  mLastUpdateMs = mKernelMPI.GetElapsedTimeAsMSecs();
  inactivity::gLastStamp = mLastUpdateMs;
  mFpsWindowStartMs = mLastUpdateMs;
  mFpsReport = markers::Exists("/flags/fps");
  mHandshakeArmed = markers::Exists("/tmp/vdaemon_play");
  mHandshakeDone = false;
  // Starting at -3, the count stays negative for the first three turns. That is when the "UI
  // entered/loaded/updated" uptime prints fire. The first fps window is also three frames short.
  mFrameCount = -3;

  int result = 0;
  while (!Turn(argc, argv, result)) {}
  return result;
}

// One turn; true when Run returns result.
bool CAppManager::Turn(int argc, char const** argv, int& result) {
  // The loop repeats only when a case sets again. Every other case ends the turn after one
  // transition.
  for (;;) {
    // A shutdown request wins over any transition. The result is 1 when a restart was asked for,
    // else 0.
    if (mShutDownRequested) {
      mDebugMPI.DebugOut(kDbgLvlCritical, "::Run return mRestart:%d\n", mRestart ? 1 : 0);
      result = mRestart ? 1 : 0;
      return true;
    }
    // The range check keeps the transitionName index inside the table. kNone and kUpdateApp are
    // not logged, since they happen every turn.
    if (mCurrentTransition != kUpdateApp && mCurrentTransition != kNone && mCurrentTransition >= 0 &&
        mCurrentTransition <= kLoginApp) {
      mDebugMPI.DebugOut(kDbgLvlNoteable, "mCurrentTransition = %s !\n", transitionName[mCurrentTransition]);
    }
    bool again = false;  // kNone and kStartApp past its limit decide again within the turn
    switch (mCurrentTransition) {
      case kNone:
        // For example, with an empty stack, no power shutdown and three arguments, this picks
        // kStartApp. With one argument it picks kLoginApp. A non-empty stack always picks
        // kUpdateApp.
        mCurrentTransition = !mApps.empty()           ? kUpdateApp
                             : mPowerShutdownOccurred ? kEmptyApp
                             : argc > 2               ? kStartApp
                                                      : kLoginApp;
        again = true;
        break;
      case kPushApp:
        // The current top is suspended before the new title is entered over it.
        if (!mApps.empty()) mApps.back()->Suspend();
        PushEnterApp();
        if (mFrameCount < 0) PrintUptime("UI entered");
        break;
      case kPopApp:
        WaitForHomeSound();
        ExitPopUnloadApp();
        mHomeSoundID = kNoAudioID;
        if (mApps.empty()) {
          // Emptying the stack counts as a launch and may request a restart.
          AfterEmptied();
        } else {
          CSystemData::Instance()->SetCurrentTitlePath(mApps.back()->mAppPath);
          const char* main = MainFolder(BaseUtils::Instance()->GetPlatformType());
          // When the platform's main title is back on top, the cartridge manager is told with 1.
          if (main != nullptr && mApps.back()->mAppPath.raw().find(main) != std::string::npos) SendMsg2CartManager(1);
          mApps.back()->Resume();
        }
        break;
      case kReplaceTopApp:
        ExitPopUnloadApp();
        PushEnterApp();
        break;
      case kReplaceAllWithApp: {
        WaitForHomeSound();
        // Each title exposed by a pop becomes current and is resumed before it is popped in turn.
        // The loop ends with an empty stack.
        while (!mApps.empty()) {
          ExitPopUnloadApp();
          if (!mApps.empty()) {
            CSystemData::Instance()->SetCurrentTitlePath(mApps.back()->mAppPath);
            mApps.back()->Resume();
          }
        }
        mHomeSoundID = kNoAudioID;
        bool pending;
        {
          std::lock_guard<std::recursive_mutex> g(AppRequestLock());
          // mPendingApp is read under the same lock that LoadNewApp holds when it stores the
          // pending title.
          pending = static_cast<bool>(mPendingApp);
        }
        if (pending) {
          PushEnterApp();
        } else {
          AfterEmptied();
        }
        break;
      }
      case kShutdown:
        mDebugMPI.DebugOut(kDbgLvlCritical, "::Run return true\n");
        // Here the result is 1 whatever mRestart holds.
        result = 1;
        return true;
      case kUpdateApp: UpdateApp(); break;
      case kEmptyApp:
      case kStartApp:
        // Both start transitions count as a launch before deciding anything.
        BaseUtils::Instance()->SetupTrace(0, true);
        {
          std::lock_guard<std::recursive_mutex> g(AppRequestLock());
          ++mLaunchCount;
        }
        // After a power shutdown no title is pushed; only synchronized events run.
        if (mPowerShutdownOccurred) {
          mDebugMPI.DebugOut(kDbgLvlCritical,
                             "WARNING: The system is shutting down but AppManager is still updating.\n\tThe game is "
                             "probably handling the shutdown.\n");
          UpdateSynchronizedEvents();
        } else if (argc > 2) {
          // Example: a start with a slot leaves the count at 2. The first kStartApp makes it 3 and
          // pushes argv[1]. A later kStartApp makes it 4, which is above 3, so it restarts
          // instead.
          if (mLaunchCount > 3) {
            mCurrentTransition = kRestartApp;
            again = true;
          } else if (BaseUtils::Instance()->FileExists(argv[1])) {
            PushApp(Glib::ustring(argv[1]), nullptr);
          } else {
            PushApp(CSystemData::Instance()->GetProgramFilesPath() + argv[1], nullptr);
          }
        }
        break;
      case kRestartApp:
        UpdateSynchronizedEvents();
        // A transition requested while events were handled takes this turn instead of the restart.
        if (TransitionRequested()) break;
        // With fewer than two launches counted, the log-in runs in place instead of restarting the
        // process.
        if (mLaunchCount < 2) {
          if (LoginApp(result)) return true;
          break;
        }
        {
          mDebugMPI.DebugOut(kDbgLvlCritical, "Preparing for a restart of AppManager.\n");
          const tPlayerID slot = CSystemData::Instance()->GetCurrentPlayerID();
          appstate::gRestartSlot = slot;
          SetTempRestartPlayerID(slot, false);
          // The power-down state runs one enter, update and exit synchronously here, without being
          // pushed.
          mPowerDownState->Enter();
          mPowerDownState->Update();
          mPowerDownState->Exit();
          // The clean flag is set by RestartForPatchOrExternalLaunch. It is consumed once and
          // turned into a marker file instead of a video request.
          if (mRestartVideoClean) {
            mRestartVideoClean = false;
            markers::Touch("/tmp/play_trans_clean");
          } else {
            RequestVideo(false);
          }
          mDebugMPI.DebugOut(kDbgLvlCritical, "::Run return kRestartAppManager\n");
          // 42 tells the caller to restart the manager.
          result = 42;
          return true;
        }
      case kLoginApp:
        if (LoginApp(result)) return true;
        break;
      default: break;
    }
    if (!again) break;
  }
  // End of the turn.
  appstate::gShuttingDown = mShuttingDown ? 1 : 0;
  eventstate::Publish(*this);
  Pace();
  ++mFrameCount;
  ReportFrameRate();
  mCurrentTransition = TakeNextTransition();
  return false;
}

// The log-in turn: the USB screen, a queued power-off, or the platform's main (or calibration)
// title. True when Run returns result.
bool CAppManager::LoginApp(int& result) {
  BaseUtils* utils = BaseUtils::Instance();
  utils->SetupTrace(0, true);
  {
    std::lock_guard<std::recursive_mutex> g(AppRequestLock());
    ++mLaunchCount;
  }
  CSystemData::Instance()->SetEarlyPreKBlackListed(false);
  // Throttling is switched off, so Pace does nothing while the log-in title runs.
  mThrottleMs = 0;
  utils->RM("/tmp/ogl_8888to8888");
  // A pending USB connection pre-empts the UI. mRestart makes a later shutdown request return 1,
  // and being paused puts inactivity on its longer paused timers.
  if (mUsbConnectPending) {
    mDebugMPI.DebugOut(kDbgLvlCritical, "USB state pre-empting UI\n");
    mUsbConnectPending = false;
    mRestart = true;
    SetPausable(false);
    mPaused = true;
    PushApp(boost::static_pointer_cast<CAppInterface>(mUSBState));
    return false;
  }
  const BaseUtils::tPlatformType type = utils->GetPlatformType();
  // The queued power-off check and the extra two launches apply only when a start slot is known.
  if (mStartSlot != kPlayerID_NOTSET) {
    if (mPowerMPI.GetPowerState() == kPowerShutdown || markers::Exists("/tmp/queue_shutdown")) {
      pxos::Unlink("/tmp/queue_shutdown");
      mPowerShutdownOccurred = true;
      mDebugMPI.DebugOut(kDbgLvlCritical, "PowerShutdown detected during init\n");
      mDebugMPI.DebugOut(kDbgLvlCritical, "::Run return 0\n");
      result = 0;
      return true;
    }
    {
      std::lock_guard<std::recursive_mutex> g(AppRequestLock());
      mLaunchCount += 2;
    }
    if (type == BaseUtils::kPlatformTypeTamsel) SetPausable(true);
  }
  const char* folder = MainFolder(type);
  if (folder == nullptr) {
    // Nothing to start here: hold the turn to the update floor instead of spinning.
    static bool told = false;
    if (!told) mDebugMPI.DebugOut(kDbgLvlCritical, "No main title on this platform\n");
    told = true;
    // Sleeping 10 ms keeps these turns at the same floor as the update turns.
    mKernelMPI.TaskSleep(10);
  } else {
    const Glib::ustring base = CSystemData::Instance()->GetBasePath() + folder + "/";
    if (markers::Exists("/tmp/force_cal") && utils->HasTouchScreen()) {
      {
        std::lock_guard<std::recursive_mutex> g(AppRequestLock());
        // With the count reset to 0, a kRestartApp that follows logs in again instead of
        // restarting, until two launches are counted.
        mLaunchCount = 0;
      }
      PushApp(base + "Calibrate.swf", nullptr);
    } else {
      if (type == BaseUtils::kPlatformTypeBremona || type == BaseUtils::kPlatformTypeVestrima) {
        mButtonMPI.SetDpadOrientation(kDpadLandscape);
      }
      const int line = type == BaseUtils::kPlatformTypeTamsel ? 1099
                       : type == BaseUtils::kPlatformTypeTuva ? 1140
                                                              : 1121;
      PrintUptime("Bgn Load main.swf");
      PrintMemDebug(Glib::ustring("PushApp Start: ") + folder + "/main.swf", "SparvoBase/Src/AppManager", line);
      PushApp(base + "main.swf", nullptr);
      PrintMemDebug(Glib::ustring("PushApp Done: ") + folder + "/main.swf", "SparvoBase/Src/AppManager", line + 2);
      PrintUptime("End Load main.swf");
      // Tamsel keeps the handshake state that Run set; the other platforms re-arm it after loading
      // the main title.
      if (type != BaseUtils::kPlatformTypeTamsel) {
        mHandshakeArmed = markers::Exists("/tmp/vdaemon_play");
        mHandshakeDone = false;
      }
    }
  }
  if (mFrameCount < 0) PrintUptime("UI loaded");
  return false;
}

void CAppManager::UpdateApp() {
  if (mApps.empty()) return;
  mApps.back()->Update();
  if (TransitionRequested()) return;
  if (mFrameCount < 0) PrintUptime("UI updated");
  // The marker handshake has two steps. A clean_ready marker is replaced by ui_ready. Once
  // vdaemon_play is gone, ui_ready is removed and the handshake ends. The first test is checked
  // first, so both steps never run in one turn.
  if (mHandshakeArmed && !mHandshakeDone) {
    if (!markers::Exists("/tmp/vdaemon_play") && markers::Exists("/tmp/ui_ready")) {
      pxos::Unlink("/tmp/ui_ready");
      printf("===============================================\n");
      printf("          !!!CLEARED UI_READY FLAG!!!\n");
      printf("===============================================\n");
      mHandshakeDone = true;
    } else if (markers::Exists("/tmp/clean_ready")) {
      pxos::Unlink("/tmp/clean_ready");
      markers::Touch("/tmp/ui_ready");
    }
  }
  // The watchdog is fed only on turns where the title's update requested no transition.
  mKernelMPI.KeepWatchdogAlive();
  UpdateLowBatteryRepeatTimer();
  // Each early return skips the remaining services for this turn once a transition is requested.
  if (TransitionRequested()) return;
  UpdateVolumeBars();
  UpdateInactivity();
  if (TransitionRequested()) return;
  UpdateSynchronizedEvents();
}

// A stack left empty counts as a launch; at the threshold the manager restarts.
void CAppManager::AfterEmptied() {
  // The launch count is changed under the request lock, like every other change to it.
  std::lock_guard<std::recursive_mutex> g(AppRequestLock());
  ++mLaunchCount;
  if (mLaunchCount >= mRelaunchThreshold) RequestTransition(kRestartApp);
}

void CAppManager::WaitForHomeSound() {
  // This sleeps at most one 10 ms slice; it does not wait for the sound to end.
  if (mHomeSoundID != kNoAudioID && CAudioMPI().IsAudioPlaying(mHomeSoundID)) mKernelMPI.TaskSleep(10);
}

// A throttled title runs one turn per mThrottleMs on average, catching up without sleeping
// while behind and forgetting a backlog of more than a second.
void CAppManager::Pace() {
  if (mThrottleMs == 0) return;
  const uint32_t now = mKernelMPI.GetElapsedTimeAsMSecs();
  // Example with mThrottleMs 50: behind 15, budget 50; since 25 < 50 it sleeps 35 and resyncs.
  // When behind 70, no sleep happens and the budget grows to 100, then 150, until a sleep evens
  // things out.
  const uint32_t behind = now - mThrottleSyncMs;
  mThrottleBudgetMs += mThrottleMs;
  if (behind + 10 < mThrottleBudgetMs) {
    mKernelMPI.TaskSleep(mThrottleBudgetMs - behind);
    mThrottleSyncMs = mKernelMPI.GetElapsedTimeAsMSecs();
    mThrottleBudgetMs = 0;
  } else if (behind > 1000) {
    mThrottleSyncMs = now;
    mThrottleBudgetMs = 0;
  }
}

void CAppManager::ReportFrameRate() {
  if (!mFpsReport) return;
  const uint32_t now = mKernelMPI.GetElapsedTimeAsMSecs();
  const uint32_t window = now - mFpsWindowStartMs;
  // A report comes only after more than 1000 ms.
  if (window <= 1000) return;
  // The 64-bit product avoids overflow. For example, 61 frames over 1016 ms give 61000 / 1016 =
  // 60.
  mDebugMPI.DebugOut(kDbgLvlVerbose, "fps = %d, frames = %d, msec = %d\n",
                     static_cast<int>(static_cast<int64_t>(mFrameCount) * 1000 / window), mFrameCount,
                     static_cast<int>(window));
  mFrameCount = 0;
  mFpsWindowStartMs = now;
}
