// The system screens the main loop itself creates or tells apart: the power-down and USB
// connection screens, and the pause and low-battery screens, which are pushed directly even
// over a view frame.
#pragma once
#include <glibmm/ustring.h>
#include <boost/shared_ptr.hpp>
#include <deque>

#include <SparvoBase/BlitBuffer.h>
#include <SparvoBase/SparvoBaseExport.h>
#include <SparvoBase/VideoPlayback.h>
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/PowerMPI.h"
#include "Plovix/Tessel/USBDeviceMPI.h"
#include "internal/SystemScreenBase.h"

// The last picture before the framework stops: why the device goes off, or the charging
// picture until the charger is removed. Drawn on the manager's overlay.
class CPowerDownState : public CSystemScreen {
 public:
  CPowerDownState();
  void Enter() override;
  void Update() override;
  void Exit() override;
  // Draws the picture at path on the overlay; the caller decides when the display shows it.
  void DisplayShutdownScreen(Glib::ustring path);

 private:
  Plovix::Tessel::tRect mRect;
  Plovix::Tessel::CPowerMPI mPowerMPI;
};

// The screen shown while a computer is connected over USB: a picture and sound for each phase
// of the connection; it ends the manager's run when the connection is over and is never popped.
class CUSBState : public CSystemScreen {
 public:
  CUSBState();
  ~CUSBState() override;
  void Enter() override;
  void Update() override;
  void Exit() override;
  void Suspend() override;
  void Resume() override;

  // Runs on the event thread and touches only the queue, under the screen's mutex.
  class CUSBStateListener : public Plovix::Tessel::IEventListener {
   public:
    explicit CUSBStateListener(CUSBState* screen);
    Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

   private:
    CUSBState* mScreen;
  };

 private:
  Glib::ustring Sound(const char* key) const;
  Glib::ustring VideoIfPresent(const char* key) const;
  void Draw(const Glib::ustring& path);
  void StartPendingSound();
  void StartPendingVideo();
  void StopMovie();
  void WaitForSound();

  Plovix::Tessel::CDebugMPI mDebugMPI;
  Plovix::Tessel::CUSBDeviceMPI mUSBDeviceMPI;
  Plovix::Tessel::CAudioMPI mAudioMPI;
  CBlitBuffer mResumeArt;
  Plovix::Tessel::tUSBDeviceData mState;
  Plovix::Tessel::tAudioID mAudioId;
  bool mCritical;
  bool mSavedPausable;
  CUSBStateListener* mListener;
  Plovix::Tessel::tMutex mMutex;
  std::deque<Plovix::Tessel::tUSBDeviceData> mQueue;
  unsigned long mStartMs;
  CVideoPlayback* mVideo;
  Glib::ustring mVideoPath;
  Glib::ustring mSoundPath;
  uint16_t mWidth, mHeight;
};

namespace usbstate {
// What the USB screen remembers across screens within a process, forgotten as at start; for tests.
void ForgetConnections();
}  // namespace usbstate

// The pause key's screen: a veil and the pause icon over the picture, the audio system held
// once the pause sound has ended. The manager pops it.
class CPauseState : public CSystemScreen {
 public:
  CPauseState();
  ~CPauseState() override;
  void Enter() override;
  void Update() override;
  void Exit() override;
  void Suspend() override;
  void Resume() override;

 private:
  Plovix::Tessel::tRect mRect;
  Plovix::Tessel::CAudioMPI* mAudioMPI;
  bool mSoundFinished;
  Plovix::Tessel::tAudioID mAudioId;
};

// One frame of the low-battery animation; the image is named in the universal art folder.
struct tSimpleBlitFrame {
  const char* image;
  int32_t x;
  int32_t y;
  int32_t msecs;
  bool last;
};
SPARVOBASE_API extern const tSimpleBlitFrame lowBatteryAnimation[18];

// Draws a named image into a fixed 64x128 window of a buffer, over the window's saved
// background.
class CSimpleBlit {
 public:
  void Init(CBlitBuffer* target, void* data);
  // x is not used: every frame stands at the window's left edge.
  void Draw(const char* name, int x, int y);

 private:
  Plovix::Tessel::CDisplayMPI mDisplayMPI;
  CBlitBuffer* mTarget = nullptr;
  void* mData = nullptr;
  Glib::ustring mPath;
  Plovix::Tessel::tRect mImageRect{0, 0, 0, 0};
  Plovix::Tessel::tRect mPlacedRect{0, 0, 0, 0};
  Plovix::Tessel::tRect mWindowRect{0, 64, 0, 128};
  Plovix::Tessel::tRect mScreenRect{21, 85, 112, 240};
  CBlitBuffer mImage;
  CBlitBuffer mBackground;
  CBlitBuffer mComposition;
};

// Steps through lowBatteryAnimation on the kernel's clock, at most one frame per Play.
class CSimpleBlitAnim {
 public:
  void Init(CBlitBuffer* target, void* data);
  // 1 once the last frame's time has passed (or before Init), else 0.
  int Play();

 private:
  CSimpleBlit mBlit;
  uint32_t mElapsed = 0;
  uint32_t mDue = 0;
  uint32_t mLastReading = 0;
  Plovix::Tessel::CKernelMPI mKernelMPI;
  const tSimpleBlitFrame* mFrame = nullptr;
  bool mDone = false;
};

// The low-battery warning over the running title: a veil, the picture (or the battery-tab
// animation on type 1) and a sound; it pops itself when the sound or the animation is over.
class CLowBatteryState : public CSystemScreen {
 public:
  CLowBatteryState();
  void Enter() override;
  void Update() override;
  void Exit() override;

 private:
  Plovix::Tessel::tRect mRect;
  Plovix::Tessel::CAudioMPI mAudioMPI;
  CSimpleBlitAnim mAnim;
  int mSoundState;  // 0 playing, 1 finished or not started
  Plovix::Tessel::tAudioID mAudioId;
  bool mOverViewFrame;
};
