// The accessory hot-plug screen: over the running title, the accessory's picture, its sounds in
// sequence and a video, until A, B or Menu is pressed or the top-right corner touched. Only one
// such screen is active at a time; another pops itself.
#pragma once
#include <glibmm/ustring.h>

#include <SparvoBase/Sequencer.h>
#include <SparvoBase/VideoPlayback.h>
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/USBDeviceMPI.h"
#include "Plovix/Tessel/VideoMPI.h"
#include "internal/EventQueue2.h"
#include "internal/SystemScreenBase.h"

class CHotPlug : public CSystemScreen {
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
  Plovix::Tessel::CUSBDeviceMPI mUSBDeviceMPI;
  Plovix::Tessel::CButtonMPI mButtonMPI;
  Plovix::Tessel::CButtonEventQueue2 mButtonQueue;
  Plovix::Tessel::CTouchEventQueue2 mTouchQueue;
  Plovix::Tessel::tVideoHndl mDirectVideo;
  CSequencer mSequencer;
  CVideoPlayback mVideoPlayback;
  Plovix::Tessel::CAudioMPI mAudioMPI;
  // Enter got as far as showing the screen: Exit has something to undo.
  bool mShown;
};
