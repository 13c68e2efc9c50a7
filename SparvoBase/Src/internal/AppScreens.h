// The system screens the main loop itself creates or tells apart: the power-down and USB
// connection screens, and the pause and low-battery screens, which are pushed directly even
// over a view frame. The USB, pause and low-battery screens are still stand-ins: the first
// only ends the manager's run, the other two do nothing.
#pragma once
#include <boost/shared_ptr.hpp>
#include <glibmm/ustring.h>

#include "AppInterface.h"
#include "BlitBuffer.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/PowerMPI.h"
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

class CPauseState : public CAppInterface {
 public:
  void Enter() override;
  void Update() override;
  void Exit() override;
};

class CLowBatteryState : public CAppInterface {
 public:
  void Enter() override;
  void Update() override;
  void Exit() override;
};
