// The system screens the main loop itself creates or tells apart: the power-down and USB
// connection screens, and the pause and low-battery screens, which are pushed directly even
// over a view frame. The USB and low-battery screens are still stand-ins: the first only ends
// the manager's run, the other does nothing.
#pragma once
#include <boost/shared_ptr.hpp>
#include <glibmm/ustring.h>

#include "AppInterface.h"
#include "BlitBuffer.h"
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/PowerMPI.h"
#include "SystemScreens.h"
#include "json_file.h"

// The last picture before the framework stops: why the device goes off, or the charging
// picture until the charger is removed. Drawn on the manager's overlay.
class CPowerDownState : public CAppInterface {
 public:
  CPowerDownState();
  void Enter() override;
  void Update() override;
  void Exit() override;
  // Draws the picture at path on the overlay; the caller decides when the display shows it.
  void DisplayShutdownScreen(Glib::ustring path);

 private:
  CBlitBuffer mArt;
  Plovix::Tessel::tRect mRect;
  Plovix::Tessel::CDisplayMPI mDisplayMPI;
  Plovix::Tessel::CKernelMPI mKernelMPI;
  Plovix::Tessel::CPowerMPI mPowerMPI;
  Glib::ustring mSavedLocale;
  boost::shared_ptr<OZM::CJSonFile> mDescription;
};

class CUSBState : public CAppInterface {
 public:
  void Enter() override;
  void Update() override;
  void Exit() override;
};

// The pause key's screen: a veil and the pause icon over the picture, the audio system held
// once the pause sound has ended. The manager pops it.
class CPauseState : public CAppInterface {
 public:
  CPauseState();
  ~CPauseState() override;
  void Enter() override;
  void Update() override;
  void Exit() override;
  void Suspend() override;
  void Resume() override;

 private:
  CBlitBuffer mArt;
  CBlitBuffer mSurface;
  Plovix::Tessel::CDisplayMPI mDisplayMPI;
  Plovix::Tessel::tRect mRect;
  Plovix::Tessel::tDisplayHandle mLayer;
  Plovix::Tessel::CKernelMPI mKernelMPI;
  Plovix::Tessel::CAudioMPI* mAudioMPI;
  bool mOwnLayer;
  bool mSoundFinished;
  Plovix::Tessel::tAudioID mAudioId;
  Plovix::Tessel::CVideoMPI mVideoMPI;
  screens::VideoHold mVideo;
  CBlitBuffer mSaved;
  Glib::ustring mSavedLocale;
  boost::shared_ptr<OZM::CJSonFile> mDescription;
};

class CLowBatteryState : public CAppInterface {
 public:
  void Enter() override;
  void Update() override;
  void Exit() override;
};
