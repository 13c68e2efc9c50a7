// CPowerTest: the power circuit test. Its menu shows the SDK power state, the battery voltage
// and the master and slave battery presence, kept live by the event thread and a battery
// task; three sub-tests put the device into defined loads for the current measurements.
#pragma once
#include <atomic>
#include <cstdint>

#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/PowerMPI.h"
#include "protocol/Debounce.h"

class CPowerTest : public Plovix::Tessel::IEventListener {
 public:
  CPowerTest(void* displayHandle, Cdebounce* debounce);
  ~CPowerTest() override;

  int Activate();
  int ProcessButtonEvents();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  void DisplayPowerMenu();
  void DeactivateTest();
  void ExecOperatingCurrentTest();
  void ExecStandbyCurrentTest();
  void ExecSleepCurrentTest();
  void StartAudio();
  void ConfigIO();  // throws CDmtException when the GPIO device can't be opened

  // Not called by the test.
  bool ConfigSmartBatSlaveSensing();
  int VibrateMotor(int on);
  int CameraPwr(int on);

  int mode() const { return mode_; }

  // 1 from construction until Activate's set-up is done: the live lines stay still.
  static std::atomic<int> stInit;

 private:
  void ClearScreen(unsigned long color);

  Plovix::Tessel::CDebugMPI mDebug;
  Plovix::Tessel::CEventMPI mEvents;
  Plovix::Tessel::CAudioMPI mAudio;
  Plovix::Tessel::CKernelMPI mKernel;
  Plovix::Tessel::CPowerMPI mPower;
  void* displayHandle_;  // not owned
  Cdebounce* debounce_;  // not owned
  Plovix::Tessel::tAudioID toneId_;
  std::atomic<uint32_t> pendingButtons_;
  int mode_;  // 0 operating, 1 standby, 2 sleep current, 3 the menu
  Plovix::Tessel::tTaskHndl batteryTask_;
  Plovix::Tessel::tTaskProperties taskProperties_;
};

// The battery task's body and the live lines it shares with Notify.
void* BatteryThread(void*);
void UpdatePowerState(Plovix::Tessel::tPowerState state);
void DisplayBatteryLevel();
