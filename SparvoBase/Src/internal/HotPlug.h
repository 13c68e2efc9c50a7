// The accessory hot-plug screen: over the running title, the accessory's picture, its sounds in
// sequence and a video, until A, B or Menu is pressed or the top-right corner touched. Only one
// such screen is active at a time; another pops itself.
#pragma once
#include <boost/shared_ptr.hpp>
#include <glibmm/ustring.h>

#include "AppInterface.h"
#include "BlitBuffer.h"
#include "EventQueue2.h"
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/USBDeviceMPI.h"
#include "Plovix/Tessel/VideoMPI.h"
#include "Sequencer.h"
#include "SystemScreens.h"
#include "VideoPlayback.h"
#include "json_file.h"

class CHotPlug : public CAppInterface {
 public:
  CHotPlug();
  ~CHotPlug() override;
  void Enter() override;
  void Update() override;
  void Exit() override;
  void Suspend() override;
  void Resume() override;

 private:
  bool IsActive() const;
  void DrawArt();

  unsigned long mDeviceId;
  Glib::ustring mDeviceFolder;
  Plovix::Tessel::CDebugMPI mDebugMPI;
  Plovix::Tessel::CKernelMPI mKernelMPI;
  Plovix::Tessel::CUSBDeviceMPI mUSBDeviceMPI;
  Plovix::Tessel::CDisplayMPI mDisplayMPI;
  Plovix::Tessel::tDisplayHandle mLayer;
  Plovix::Tessel::tDisplayHandle mOwnLayer;
  CBlitBuffer mSurface;
  CBlitBuffer mArt;
  Plovix::Tessel::CButtonMPI mButtonMPI;
  Plovix::Tessel::CButtonEventQueue2 mButtonQueue;
  Plovix::Tessel::CTouchEventQueue2 mTouchQueue;
  Plovix::Tessel::CVideoMPI mVideoMPI;
  Plovix::Tessel::tVideoHndl mDirectVideo;
  CSequencer mSequencer;
  CVideoPlayback mVideoPlayback;
  Plovix::Tessel::CAudioMPI mAudioMPI;
  screens::VideoHold mTitleVideo;
  bool mSavedCopy;
  CBlitBuffer mSaved;
  Glib::ustring mSavedLocale;
  boost::shared_ptr<OZM::CJSonFile> mDescription;
  // Enter got as far as showing the screen: Exit has something to undo.
  bool mShown;
};
