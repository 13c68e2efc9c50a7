// The USB connection screen: a picture and sound per phase of the connection, ending the
// manager's run when the connection is over.
#include "internal/AppScreens.h"

#include <SparvoBase/AppManager.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogDataSession.h>
#include <SparvoJSON/LogDataTimeSync.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/SystemData.h>
#include "internal/JsonLookup.h"
#include "pxos/FileSystem.h"
#include "pxos/Sync.h"

#include <fcntl.h>
#include <sys/stat.h>

using namespace Plovix::Tessel;

namespace {
// The USB screen's own listener is registered for USB device events only.
const unsigned long kUsbListenerTypes[1] = {kAllUSBDeviceEvents};
// Measured from Enter(). The timeout screen appears only if no KFTP link has been seen by then.
const unsigned long kTimeOutMs = 45000;
// These survive from one screen to the next within a process.
bool gConnectedSeen = false;
// Set once the enabled state has been seen; while it is set, the timeout cannot fire.
bool gLinkSeen = false;
// Keeps the timeout screen from being shown twice. It is also set when a power-loss wait is
// abandoned.
bool gTimeOutFired = false;
// Set after a successful disconnect; while it is set, Update polls the live state until the
// connected bit drops.
bool gWaitingForPowerLoss = false;
// Counts power-loss polls so that only every 64th poll is logged.
unsigned gPolls = 0;

// An empty path is rejected without touching the file system.
bool Exists(const Glib::ustring& path) { return !path.empty() && BaseUtils::Instance()->FileExists(path); }
// Only a regular file is a video: a missing key leaves the base folder itself as the path.
bool IsVideo(const Glib::ustring& path) {
  struct stat st;
  return !path.empty() && pxos::Stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
// The presence of /tmp/splash gates every start of sound and video on this screen.
bool Splash() { return BaseUtils::Instance()->FileExists("/tmp/splash"); }
}  // namespace

// Clears every flag kept between screens, so the next USB screen starts as if it had seen no
// connection.
void usbstate::ForgetConnections() {
  gConnectedSeen = gLinkSeen = gTimeOutFired = gWaitingForPowerLoss = false;
  gPolls = 0;
}

CUSBState::CUSBStateListener::CUSBStateListener(CUSBState* screen)
    : IEventListener(kUsbListenerTypes, 1), mScreen(screen) {}

// Notify runs outside the screen's Update. Only state changes are queued, under mMutex; any other
// event is answered as OK without being consumed.
tEventStatus CUSBState::CUSBStateListener::Notify(const IEventMessage& msg) {
  if (msg.GetEventType() != kUSBDeviceStateChange) return kEventStatusOK;
  const tUSBDeviceData data = static_cast<const CUSBDeviceMessage&>(msg).GetUSBDeviceState();
  // mScreen is held as a raw pointer; the screen unregisters and deletes this listener before it
  // goes away.
  mScreen->mKernelMPI.LockMutex(mScreen->mMutex);
  mScreen->mQueue.push_back(data);
  mScreen->mKernelMPI.UnlockMutex(mScreen->mMutex);
  return kEventStatusOKConsumed;
}

CUSBState::CUSBState()
    : mDebugMPI(0x280),
      mState{0, 0, 0},
      mAudioId(kNoAudioID),
      mCritical(false),
      mSavedPausable(false),
      mListener(nullptr),
      mStartMs(0),
      mVideo(nullptr),
      mWidth(0),
      mHeight(0) {
  tMutexAttr attr;
  mKernelMPI.InitMutexAttributeObject(attr);
  mKernelMPI.InitMutex(mMutex, attr);
  // Without stats for screen 0, width and height stay 0.
  if (const tDisplayScreenStats* stats = mDisplayMPI.GetScreenStats(0)) {
    mWidth = static_cast<uint16_t>(stats->width);
    mHeight = static_cast<uint16_t>(stats->height);
  }
}

CUSBState::~CUSBState() {
  // The mutex is torn down last because the listener can take it until it is unregistered. When
  // Exit has already run, mListener is null and only the stop and the mutex teardown remain.
  StopMovie();
  if (mListener) mUSBDeviceMPI.UnregisterEventListener(mListener);
  delete mListener;
  mKernelMPI.DeInitMutex(mMutex);
}

Glib::ustring CUSBState::Sound(const char* key) const {
  // Tamsel and Tuva join the base path to the description value; the other platforms resolve the
  // value through FindAudio.
  const Glib::ustring value = jsonlookup::Text(jsonlookup::Member(Description(), key));
  const BaseUtils::tPlatformType type = BaseUtils::Instance()->GetPlatformType();
  if (type == BaseUtils::kPlatformTypeTamsel || type == BaseUtils::kPlatformTypeTuva)
    return Glib::ustring(CSystemData::Instance()->GetBasePath()) + value;
  return Glib::ustring(CSystemData::Instance()->FindAudio(value));
}

Glib::ustring CUSBState::VideoIfPresent(const char* key) const {
  // An absent key gives an empty path, which IsVideo rejects, so no video starts.
  return jsonlookup::Has(Description(), key) ? AssetPath(key) : Glib::ustring();
}

void CUSBState::Draw(const Glib::ustring& path) {
  CBlitBuffer art;
  art.createFromPng(path);
  mSurface.blitFromBuffer(art, tRect{0, static_cast<int16_t>(mWidth), 0, static_cast<int16_t>(mHeight)}, 0, 0, false);
  // The picture is kept so that Resume can redraw it.
  mResumeArt.createFromBuffer(art);
  mDisplayMPI.Invalidate(0, nullptr);
}

void CUSBState::StartPendingSound() {
  // When the file is missing or there is no splash, the path is kept, so a later Update retries
  // it. The path is cleared only after the sound starts.
  if (!Exists(mSoundPath) || !Splash()) return;
  mAudioId = mAudioMPI.StartAudio(mSoundPath, 0, 0);
  mSoundPath.clear();
}

void CUSBState::StartPendingVideo() {
  // Like the sound, an unstarted video path stays pending. A started video loops until StopMovie.
  if (!IsVideo(mVideoPath) || !Splash()) return;
  StopMovie();  // one video at a time
  mVideo = new CVideoPlayback;
  mVideo->SetLoop(true);
  mVideo->Start(mVideoPath, "");
  mVideoPath.clear();
}

void CUSBState::StopMovie() {
  // Safe to call with no video, which is why every screen change calls it first.
  if (mVideo == nullptr) return;
  mVideo->StopVideo();
  mVideo->End();
  mDebugMPI.DebugOut(kDbgLvlImportant, "stopped movie\n");
  delete mVideo;
  mVideo = nullptr;
}

void CUSBState::WaitForSound() {
  while (mAudioId != kNoAudioID && mAudioMPI.IsAudioPlaying(mAudioId)) mKernelMPI.TaskSleep(10);
}

void CUSBState::Enter() {
  // The description must be loaded before any AssetPath or Sound lookup below.
  LoadDescription("UsbState");
  Glib::ustring art = AssetPath("ConnectedArt");
  mSoundPath = Sound("ConnectedAudio");
  mVideoPath = VideoIfPresent("ConnectedVideo");
  CAppManager* manager = CAppManager::Instance();
  mSavedPausable = manager->GetPausable();
  // Pausing is off for the whole screen; Exit restores the saved value.
  manager->SetPausable(false);
  mState = mUSBDeviceMPI.GetUSBDeviceState();
  mDebugMPI.DebugOut(kDbgLvlImportant, "kUSBDeviceConnected: USB/KFTP connected (%02X)\n",
                     static_cast<unsigned>(mState.USBDeviceState));
  mStartMs = mKernelMPI.GetElapsedTimeAsMSecs();
  mCritical = BaseUtils::Instance()->HasDoomPackageCritical();
  // A critical package with no connection shows the failure picture and the alert sound instead of
  // the connected ones.
  if (!(mState.USBDeviceState & kUSBDeviceConnected) && mCritical) {
    art = AssetPath("DownloadFailedArt");
    mSoundPath = Sound("AlertAudio");
    mVideoPath = VideoIfPresent("DownloadFailedVideo");
  }
  if (mState.USBDeviceState & ~kUSBDeviceConnected) {
    // The first Update then treats the record as a change.
    mQueue.push_back(mState);
    // Worked: with the connected and enabled bits both set, the queue gets the full record and
    // mState keeps only the enabled bit, so the first Update sees a difference. The connected
    // sound is dropped.
    mState.USBDeviceState &= ~kUSBDeviceConnected;
    mSoundPath.clear();
  }
  // The listener is registered after the initial record is queued, so live events line up behind
  // it.
  mListener = new CUSBStateListener(this);
  mUSBDeviceMPI.RegisterEventListener(mListener);
  // Only with a splash are all sounds stopped and this screen's sound started. When
  // /tmp/vdaemon_play exists, an empty /tmp/ui_ready is created without following links.
  if (Splash()) {
    mAudioMPI.StopAllAudio();
    mAudioId = mAudioMPI.StartAudio(mSoundPath, 0, 0);
    mSoundPath.clear();
    if (BaseUtils::Instance()->FileExists("/tmp/vdaemon_play")) {
      const int fd = pxos::OpenWritable("/tmp/ui_ready", O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
      if (fd >= 0) pxos::Close(fd);
    }
  }
  CBlitBuffer picture;
  picture.createFromPng(art);
  if (tDisplayHandle current = mDisplayMPI.GetCurrentDisplayHandle()) {
    // A YUV420 layer is treated as video: its playback is stopped and its handle destroyed before
    // the screen's own layer is created.
    if (mDisplayMPI.GetPixelFormat(current) == kPixelFormatYUV420) {
      CVideoMPI video;
      video.StopVideo(video.GetCurrentVideoHandle());
      mDisplayMPI.DestroyHandle(current, false);
    }
  }
  // Height is passed before width, as the overlay's CreateHandle does.
  CreateOwnLayer(mHeight, mWidth);
  RegisterOwnLayer();
  mSurface.blitFromBuffer(picture, tRect{0, static_cast<int16_t>(mWidth), 0, static_cast<int16_t>(mHeight)}, 0, 0,
                          false);
  mResumeArt.createFromBuffer(picture);
  mDisplayMPI.Invalidate(0, nullptr);
  StartPendingVideo();
  CLogFile* log = CLogFile::Instance();
  if (log->IsProfileSet()) {
    // The active user is logged out with cause 6, and file systems are synced so the record
    // reaches storage while the USB link is up.
    LogData::Sparvo::CUserLogOut logOut(6);
    log->Append(logOut);
    log->SetCurrentProfile(kLoggingProfileUnset);
    pxos::SyncFileSystems();
  }
  if (BaseUtils::Instance()->FileExists("/tmp/bookpicker")) BaseUtils::Instance()->RM("/tmp/bookpicker");
}

// Each call does the following in turn: starts a pending video and sound, checks the 45 s timeout,
// handles the power-loss wait, takes at most one changed record from the queue, and acts on it.
// The checks run in this priority: RTC, error, reset, first connect, link, transfer, and then the
// end of the connection.
void CUSBState::Update() {
  tUSBDeviceData last = mState;
  const tUSBDeviceData live = mUSBDeviceMPI.GetUSBDeviceState();
  CAppManager* manager = CAppManager::Instance();
  // Latched from the state being shown, so the connect branch runs at most once per process.
  if (!gConnectedSeen) gConnectedSeen = (mState.USBDeviceState & kUSBDeviceConnected) != 0;
  // A non-empty video path here means the video never started. Once a splash exists, the video is
  // restarted, and the failure video brings its alert sound with it.
  if (IsVideo(mVideoPath) && Splash()) {
    StopMovie();
    if (mVideoPath == AssetPath("DownloadFailedVideo")) {
      mSoundPath = Sound("AlertAudio");
      StartPendingSound();
      mSoundPath.clear();
    }
    StartPendingVideo();
  }
  StartPendingSound();
  // Worked: with Enter at 1000 ms, the check first passes at 46001 ms, since 45001 is greater than
  // 45000.
  if (!gLinkSeen && !gTimeOutFired && mKernelMPI.GetElapsedTimeAsMSecs() - mStartMs > kTimeOutMs) {
    StopMovie();
    gTimeOutFired = true;
    mDebugMPI.DebugOut(kDbgLvlImportant, "no KFTP activity detected after %d msec\n", static_cast<int>(kTimeOutMs));
    mVideoPath = VideoIfPresent("DownloadTimeoutVideo");
    Draw(AssetPath("DownloadTimeoutArt"));
    mSoundPath = Sound("AlertAudio");
    StartPendingVideo();
    StartPendingSound();
  }
  if (gWaitingForPowerLoss) {
    if (++gPolls % 64 == 0)
      mDebugMPI.DebugOut(kDbgLvlImportant, "vbus=%d", static_cast<int>(live.USBDeviceState & kUSBDeviceConnected));
    // When the cable is gone, the complete screen is shown and the sound allowed to finish; then,
    // after 100 ms, shutdown is requested.
    if (!(live.USBDeviceState & kUSBDeviceConnected)) {
      StopMovie();
      mDebugMPI.DebugOut(kDbgLvlImportant, "disconnected and vbus just went away\n");
      mVideoPath = VideoIfPresent("DownloadCompleteVideo");
      mSoundPath.clear();
      Draw(AssetPath("DownloadCompleteArt"));
      StartPendingVideo();
      WaitForSound();
      mKernelMPI.TaskSleep(100);
      manager->ShutDown();
      return;
    }
    mKernelMPI.LockMutex(mMutex);
    const bool empty = mQueue.empty();
    mKernelMPI.UnlockMutex(mMutex);
    if (empty) return;
    // A new record abandons the wait. Setting mState to all ones makes the next record count as a
    // change, and forgetting the link keeps the timeout from returning.
    mState.USBDeviceState = 0xFFFFFFFFul;
    gWaitingForPowerLoss = false;
    gLinkSeen = false;
    gTimeOutFired = true;
  }
  mKernelMPI.LockMutex(mMutex);
  while (!mQueue.empty()) {
    last = mQueue.front();
    mQueue.pop_front();
    // Records equal to mState are discarded. Records after the first differing one stay queued for
    // later calls, and when none differ, last ends up equal to mState.
    if (last.USBDeviceState != mState.USBDeviceState) break;
  }
  mKernelMPI.UnlockMutex(mMutex);
  // An unchanged state is handled again only when the cable is gone and no critical package is
  // pending; otherwise the call sleeps 10 ms.
  if (last.USBDeviceState == mState.USBDeviceState && (mCritical || (live.USBDeviceState & kUSBDeviceConnected))) {
    mKernelMPI.TaskSleep(10);
    return;
  }
  mState = last;
  const unsigned long w = mState.USBDeviceState;
  // Inactivity is off while the time-sync record goes into every log profile, and the active
  // profile is restored afterwards.
  if (w & kUSBDeviceRTCSet) {
    manager->EnableInactivity(false);
    mDebugMPI.DebugOut(kDbgLvlImportant, "kUSBDeviceRTC: KFTP RTC clock set\n");
    unsigned long seconds = 0;
    mKernelMPI.GetElapsedAsSec(seconds);
    CTimeSync sync(seconds, CTimeSync::kResetCodeSetByHost);
    CLogFile* log = CLogFile::Instance();
    const tLoggingProfile previous = log->GetCurrentProfile();
    for (int slot = 0; slot < CLogFile::kNumLogs; ++slot) {
      log->SetCurrentProfile(static_cast<tLoggingProfile>(slot));
      log->Append(sync);
    }
    log->SetCurrentProfile(previous);
    manager->EnableInactivity(true);
  } else if (w & kUSBDeviceError) {
    mDebugMPI.DebugOut(kDbgLvlImportant, "kUSBDeviceError: KFTP download error detected\n");
  } else if (w & kUSBDeviceFWReset) {
    mDebugMPI.DebugOut(kDbgLvlImportant, "kUSBDeviceReset: KFTP FW update reboot pending\n");
    manager->ShutDown();
  } else if ((w & kUSBDeviceConnected) && !gConnectedSeen) {
    StopMovie();
    gConnectedSeen = true;
    mDebugMPI.DebugOut(kDbgLvlImportant, "kUSBDeviceConnected: USB connected to host\n");
    mVideoPath = VideoIfPresent("ConnectVideo");
    Draw(AssetPath("ConnectedArt"));
    mSoundPath = Sound("ConnectedAudio");
    StartPendingVideo();
    StartPendingSound();
  } else if ((w & kUSBDeviceEnabled) && !gLinkSeen) {
    StopMovie();
    gLinkSeen = true;
    mDebugMPI.DebugOut(kDbgLvlImportant, "kUSBDeviceEnabled: KFTP connected to host\n");
    mSoundPath.clear();
    mVideoPath = AssetPath("DownloadVideo");
    CDebugMPI(0).DebugOut(kDbgLvlNoteable, "CUSBState::Update DownloadVideo mVidPath=%s\n", mVideoPath.c_str());
    StartPendingVideo();
  } else if (w & kUSBDeviceTransfer) {
    mDebugMPI.DebugOut(kDbgLvlImportant, "kUSBDeviceTransfer: KFTP download transfer in progress\n");
  } else if ((w & 0x81) != kUSBDeviceConnected) {
    StopMovie();
    // Success means no doom package is left after the transfer.
    const bool success = !BaseUtils::Instance()->HasDoomPackage();
    mDebugMPI.DebugOut(kDbgLvlImportant, "kUSBDeviceConnected done: USB/KFTP disconnected: (%02X) success=%d\n",
                       static_cast<unsigned>(w), success ? 1 : 0);
    mVideoPath = VideoIfPresent(success ? "UnplugVideo" : "DownloadFailedVideo");
    Draw(AssetPath(success ? "UnplugArt" : "DownloadFailedArt"));
    // The video starts here only when the video bit is set; otherwise it stays pending for a later
    // Update.
    if (w & kUSBDeviceVideo) StartPendingVideo();
    // On success, the screen waits for power loss; on failure, the alert plays to its end and
    // shutdown follows at once.
    if (success) {
      mDebugMPI.DebugOut(kDbgLvlImportant, "wait for vbus=0 now\n");
      gWaitingForPowerLoss = true;
    } else {
      mSoundPath = Sound("AlertAudio");
      if (Exists(mSoundPath) && Splash()) {
        mAudioId = mAudioMPI.StartAudio(mSoundPath, 0, 0);
        WaitForSound();
        mKernelMPI.TaskSleep(100);
      }
      manager->ShutDown();
    }
  }
}

void CUSBState::Suspend() {
  // Only the video is paused; a playing sound goes on.
  if (mVideo != nullptr) mVideo->PauseVideo();
}

void CUSBState::Resume() {
  // The last picture drawn by Enter or Draw is put back on the surface.
  mSurface.blitFromBuffer(mResumeArt, tRect{0, static_cast<int16_t>(mWidth), 0, static_cast<int16_t>(mHeight)}, 0, 0,
                          false);
  mDisplayMPI.Invalidate(0, nullptr);
  if (mVideo != nullptr) mVideo->ResumeVideo();
}

void CUSBState::Exit() {
  StopMovie();
  if (mListener) {
    // Nulling the listener here stops the destructor from unregistering it a second time.
    mUSBDeviceMPI.UnregisterEventListener(mListener);
    delete mListener;
    mListener = nullptr;
  }
  CAppManager::Instance()->SetPausable(mSavedPausable);
  RestoreLocale();
}
