// The application manager: the process-wide title stack, its main loop and transitions, and
// the report messages it sends. The launcher calls Instance() and then Run().
#pragma once
#include <glibmm/ustring.h>
#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <deque>
#include <string>

#include <SparvoBase/AppInterface.h>
#include <SparvoBase/BlitBuffer.h>
#include <SparvoBase/SparvoBaseExport.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/PlayerID.h>
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/PowerMPI.h"
#include "Plovix/Tessel/USBDeviceMPI.h"

class CUSBState;
class CPowerDownState;

class SPARVOBASE_API CAppManager : public Plovix::Tessel::IEventListener {
 public:
  enum {
    kNone = 0,
    kPushApp = 1,
    kPopApp = 2,
    kReplaceTopApp = 3,
    kReplaceAllWithApp = 4,
    kShutdown = 5,
    kUpdateApp = 6,
    kEmptyApp = 7,
    kStartApp = 8,
    kRestartApp = 9,
    kLoginApp = 10,
  };
  struct Transition {
    int32_t kind;
  };

  // The one manager, made on the first call (no lock: call it first from the launcher's thread); it
  // lives until the launcher deletes it.
  static CAppManager* Instance();
  virtual ~CAppManager();
  // System events, on the SDK event thread: most only set flags the main loop acts on.
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  // The main loop: 0 to power off, 1 after the charging or USB screen, 42 to be started again.
  // With more than two arguments argv[1] is the title and argv[2] the player slot.
  int Run(int argc, char const** argv);
  // A title by path, loaded now. Launch data goes to a native module's CreateApp as it is; a
  // ".swf" title or a tutorial reads it as its launch text, a Glib::ustring (the math-facts
  // tutorial of the base library as four 32-bit words), and null as none: the object form of
  // launch data is for native modules only.
  void PushApp(Glib::ustring const& path, void* launchData);
  void ReplaceTopApp(Glib::ustring const& path, void* launchData);
  void ReplaceAllWithApp(Glib::ustring const& path, void* launchData);
  // A ready title, applied at the next turn; an empty pointer is logged and changes nothing.
  void PushApp(boost::shared_ptr<CAppInterface> app);
  void ReplaceTopApp(boost::shared_ptr<CAppInterface> app);
  void ReplaceAllWithApp(boost::shared_ptr<CAppInterface> app);
  // Pop, or any transition, at the next turn; the latest request of a turn wins.
  void PopApp();
  void SetNextTransition(Transition const& transition);
  // Ends the loop at its next turn; Run then returns 1 after the charging or USB screen, else 0.
  void ShutDown();
  // A copy of the top (empty when the stack is), and of the whole stack, bottom first.
  boost::shared_ptr<CAppInterface> TopApp();
  std::deque<boost::shared_ptr<CAppInterface>> getApps();
  // Whether the pause key may open the pause screen.
  bool GetPausable();
  void SetPausable(bool pausable);
  // The launch counter of the relaunch limit, as the script plug-in reads it.
  uint32_t GetLaunchCount() const { return mLaunchCount; }

  // A critical package marker brings up the USB screen in place of the main title; always true.
  bool SetupSystem();
  // False when "/flags/nousb" exists, else whether the USB device service reports a connection.
  bool IsUsbConnected();
  // Debug output with the free memory.
  void PrintMemDebug(Glib::ustring text, char const* file, int line);
  // The whole file, "" when it can't be opened.
  Glib::ustring ReadStream(Glib::ustring& path);
  // "MemFree:" and the number after it from /proc/meminfo, without the unit; "" when absent.
  Glib::ustring GetFreeMem();
  // true restarts the inactivity timing; false stops it, restoring a dimmed brightness at once.
  void EnableInactivity(bool enable);
  // Take the bar down at once.
  void ClearVolumeBars();
  void ClearBrightnessBars();
  // The overlay surface above the title, and a shared buffer aliasing it that system screens draw
  // through.
  Plovix::Tessel::tDisplayHandle GetOverlayHandle();
  boost::shared_ptr<CBlitBuffer> GetOverlayBuffer();
  // The bar that is up (volume first), or all zero; a title may keep its drawing clear of it.
  Plovix::Tessel::tRect GetActiveOverlayRect();
  // False with no title, while the current game is "V7N" or on the USB screen.
  bool ShouldWeDisplaySaveScreen();
  // System services of the update turn, on the main loop's thread.
  void UpdateSynchronizedEvents();
  void UpdateLowBatteryRepeatTimer();
  void UpdateVolumeBars();
  void UpdateInactivity();

  static CAppManager* mInstance;
  bool mDisplaySaveScreen;
  CLogFile* mpLogFile;
  std::atomic<uint8_t> mLogOutCause;  // 1 log-out, 2 shutdown, 3 idle shutdown, 4 low battery, 5 reboot, 6 USB
  Plovix::Tessel::CKernelMPI mKernelMPI;
  Plovix::Tessel::CEventMPI mEventMPI;
  Plovix::Tessel::CPowerMPI mPowerMPI;
  Plovix::Tessel::CDebugMPI mDebugMPI;
  Plovix::Tessel::CDisplayMPI mDisplayMPI;
  bool mPausable;
  bool mPaused;
  Glib::ustring mPauseGameID;
  uint32_t mLastPauseToggleMs;
  bool mShutDownRequested;
  std::atomic<bool> mLowBatteryReminderActive;
  uint32_t mLowBatteryReminderStartMs;
  uint32_t mLowBatteryReminderCount;
  std::atomic<bool> mUserActivity;
  std::atomic<uint32_t> mLaunchCount;  // the script plug-in reads it through GetLaunchCount()
  uint32_t mRelaunchThreshold;
  std::atomic<bool> mPauseKeyPressed;
  std::atomic<bool> mLowBatteryEventOccurred;
  std::atomic<bool> mCriticalLowBatteryOccurred;
  std::atomic<bool> mPowerShutdownOccurred;
  std::atomic<int32_t> mCartridgeState;
  bool mShuttingDown;
  bool mRestart;
  int8_t mSavedBrightness;
  std::deque<boost::shared_ptr<CAppInterface>> mApps;  // bottom first
  int32_t mCurrentTransition;
  int32_t mNextTransition;
  boost::shared_ptr<CAppInterface> mPendingApp;
  boost::shared_ptr<CUSBState> mUSBState;
  boost::shared_ptr<CPowerDownState> mPowerDownState;
  int32_t mUsbScreenShown;
  std::atomic<bool> mUsbConnectPending;
  Plovix::Tessel::CUSBDeviceMPI mUSBDeviceMPI;
  Plovix::Tessel::tDisplayHandle mOverlayHandle;
  boost::shared_ptr<CBlitBuffer> mOverlayBuffer;
  std::atomic<bool> mVolumeChanged;
  int32_t mVolumeBarMsLeft;
  CBlitBuffer mVolumeFullArt;
  CBlitBuffer mVolumeEmptyArt;
  Plovix::Tessel::tRect mVolumeBarRect;
  CBlitBuffer* mVolumeBarBackground;
  std::atomic<bool> mBrightnessChanged;
  int32_t mBrightnessBarMsLeft;
  CBlitBuffer mBrightnessFullArt;
  CBlitBuffer mBrightnessEmptyArt;
  Plovix::Tessel::tRect mBrightnessBarRect;
  CBlitBuffer* mBrightnessBarBackground;
  int32_t mLastVolume;
  std::atomic<bool> mCartridgeTitleRunning;
  OZM::CJSonFile mKobiPatches;
  std::atomic<bool> mHotPlugCheckPending;
  bool mRestartVideoClean;
  std::atomic<bool> mBatteryChargingDetected;
  std::atomic<uint32_t> mHomeSoundID;  // 0xFFFFFFFF: none
  boost::shared_ptr<CAppInterface> mRootApp;
  Plovix::Tessel::CButtonMPI mButtonMPI;
  uint32_t mThrottleMs;
  uint32_t mThrottleBudgetMs;
  uint32_t mThrottleSyncMs;
  OZM::CJSonFile* mOrbPatches;

 protected:
  // Made only by Instance.
  CAppManager();

 private:
  CAppManager(const CAppManager&) = delete;
  CAppManager& operator=(const CAppManager&) = delete;

  // Loading, entering and leaving titles.
  void LoadNewApp(Glib::ustring const& path, void* launchData);
  void ApplyLegacyPatch(std::string& module);
  bool RestartForPatchOrExternalLaunch(Glib::ustring const& path, std::string const& module, std::string const& folder);
  void AddFpsMultiplier(std::string const& folder, Glib::ustring& query);
  void ReportMainTitle(std::string const& path);
  boost::shared_ptr<CAppInterface> WrapInViewFrame(boost::shared_ptr<CAppInterface> app, std::string const& folder);
  void PushEnterApp();
  void ApplyTitleSettings();
  void ExitPopUnloadApp();
  void CleanUpAfterLastTitle(Glib::ustring const& path);
  int TitlesOnStack();
  void TakePending(boost::shared_ptr<CAppInterface> app);
  void RequestLoaded(int kind, Glib::ustring const& path, void* launchData);
  void RequestReady(int kind, boost::shared_ptr<CAppInterface> app);
  // One turn's parts.
  bool Turn(int argc, char const** argv, int& result);
  bool LoginApp(int& result);
  void UpdateApp();
  void AfterEmptied();
  void Pace();
  void ReportFrameRate();
  void WaitForHomeSound();
  // The next transition is written here only: a request (the latest of a turn wins), and the
  // end of a turn, which takes it. Both take the request lock.
  bool TransitionRequested();
  void RequestTransition(int32_t kind);
  int32_t TakeNextTransition();
  // The bars' steps.
  void DrawBar(const CBlitBuffer& full, const CBlitBuffer& empty, const Plovix::Tessel::tRect& rect, int split);
  void SaveBarBackground(CBlitBuffer*& background, const CBlitBuffer& art, const Plovix::Tessel::tRect& rect);
  bool RestoreBarBackground(CBlitBuffer*& background, const Plovix::Tessel::tRect& rect, const CBlitBuffer& art);

  // The state of one Run.
  tPlayerID mStartSlot;
  bool mFpsReport;
  uint32_t mFpsWindowStartMs;
  int32_t mFrameCount;
  bool mHandshakeArmed;
  bool mHandshakeDone;
  uint32_t mLastUpdateMs;
};

// The transition kinds' names, indexed by kind.
SPARVOBASE_API extern const char* transitionName[11];
// Set while the start-up video plays.
SPARVOBASE_API extern bool bSplashPlaying;

// Report messages to the device's other programs: {0, flag} on "/tmp/app_events_socket";
// 0, or -1 when the socket could not be made or written.
SPARVOBASE_API int SendMsg2CartManager(int flag);
// true: {1, 4} on "/tmp/video_events_socket"; false: the empty file "/tmp/play_trans".
SPARVOBASE_API void RequestVideo(bool request);
SPARVOBASE_API void SignalHandler(int signal);
SPARVOBASE_API void InstallSignalHandler();
// The per-file step of resetting renewed titles; always 1 (go on).
SPARVOBASE_API unsigned char RenewApps(Glib::ustring const& file, void* record);
// The first integer of "/tmp/restart", or -1.
SPARVOBASE_API tPlayerID GetTempRestartPlayerID();
SPARVOBASE_API void SetTempRestartPlayerID(tPlayerID player, bool saveNow);
// The power-off timer's end: the process goes, whatever the power-down screen is doing.
SPARVOBASE_API void TimerCallback(unsigned long timer);
