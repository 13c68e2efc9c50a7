// CTollgate: the dispatcher. Identifies the board and screen, draws the main menu, turns key
// combinations into tests, runs the base validation, and powers the device off.
#pragma once
#include <glibmm/ustring.h>
#include <atomic>
#include <cstdint>

#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/FontMPI.h"
#include "Plovix/Tessel/KernelMPI.h"

class Cdebounce;
class CButtonTest;
class CAudioTest;
class CPowerTest;
class CGPIOCart;
class CLCDTouch;
class CBacklightCal;
class CSpecialCommands;
class CMicTest;
class CAccelTest;
class CAccelCalTest;

class CTollgate : public Plovix::Tessel::IEventListener {
 public:
  CTollgate();
  ~CTollgate() override;
  CTollgate(const CTollgate&) = delete;
  CTollgate& operator=(const CTollgate&) = delete;

  int Init();  // 0, or 1 with the error on the screen
  void Activate();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;
  void ProcessButtonEvent(unsigned long combination);
  void TerminateTest();
  void Reactivate() { TerminateTest(); }
  void DisplayMainMenu();
  void ClearDisplay();
  void DisplayLine(unsigned long color, int line, Glib::ustring text);
  void DisplayResult(int status);
  int Version(char* out);  // `out` holds at least 100 bytes
  int GetDisplayStr();
  void ExecValidateBaseROM();

  void* displayHandle() const { return displayHandle_; }

 private:
  void ReadBoard();
  void ReadScreen();
  int Fail(const char* message);

  char displayStr_[100];
  std::atomic<uint32_t> lastEventType_;
  std::atomic<uint32_t> mButtonState;
  std::atomic<uint32_t> mButtonTransition;
  void* displayHandle_;
  bool quit_;
  bool powerOffOnQuit_;
  bool validateResultShown_;
  Plovix::Tessel::CDebugMPI mDebug;
  Plovix::Tessel::CKernelMPI mKernel;
  Plovix::Tessel::CEventMPI mEvents;
  Plovix::Tessel::CDisplayMPI mDisplay;
  Plovix::Tessel::CFontMPI mFont;
  Plovix::Tessel::tFontSurf surface_;
  Plovix::Tessel::tFontMetrics metrics_;
  std::atomic<bool> testRunning_;
  bool mfgModeAvailable_;
  std::atomic<uint32_t> pendingButtons_;
  int activeTest_;  // 11: none
  Cdebounce* debounce_;
  CButtonTest* mButtonTest;            // index 0
  CAudioTest* mAudioTest;              // index 1
  CPowerTest* mPowerTest;              // index 3
  CGPIOCart* mGpioCart;                // index 4
  CLCDTouch* mLcdTouch;                // index 2
  CBacklightCal* mBacklightCal;        // index 9
  CSpecialCommands* mSpecialCommands;  // index 10
  CMicTest* mMicTest;                  // index 7
  CAccelTest* mAccelTest;              // index 6, with the calibration
  CAccelCalTest* mAccelCalTest;        // index 6
};
