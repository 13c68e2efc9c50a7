// A screen a title may push to show the error picture and sound; it pops itself one second
// after the sound ends. It looks up its description in the title's own locale.
#pragma once
#include <boost/shared_ptr.hpp>

#include <SparvoBase/AppInterface.h>
#include <SparvoBase/BlitBuffer.h>
#include <SparvoBase/SparvoBaseExport.h>
#include <SparvoJSON/JsonFile.h>
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/KernelMPI.h"

class SPARVOBASE_API ErrorState : public CAppInterface {
 public:
  // Push it with CAppManager::PushApp; it pops itself.
  ErrorState();
  ~ErrorState() override;
  // Shows the picture on a layer of its own and starts the sound; Exit removes both.
  void Enter() override;
  // Holds the main loop for the rest of the sound and one second more.
  void Update() override;
  void Exit() override;
  void Suspend() override;
  void Resume() override;

 private:
  Plovix::Tessel::CKernelMPI mKernelMPI;
  Plovix::Tessel::CDisplayMPI mDisplayMPI;
  Plovix::Tessel::CAudioMPI mAudioMPI;
  Plovix::Tessel::tDisplayHandle mLayer;
  Plovix::Tessel::tDisplayHandle mOwnLayer;
  CBlitBuffer mSurface;
  Plovix::Tessel::tAudioID mAudioId;
  Plovix::Tessel::CDebugMPI mDebugMPI;
  boost::shared_ptr<OZM::CJSonFile> mDescription;
};
