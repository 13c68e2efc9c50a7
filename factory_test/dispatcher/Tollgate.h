// CTollgate: the dispatcher. Identifies the board and screen, draws the main menu, turns key
// combinations into tests, runs the base validation, and powers the device off.
#pragma once
#include <atomic>
#include <cstdint>
#include <glibmm/ustring.h>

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
  std::atomic<uint32_t> buttonState_;
  std::atomic<uint32_t> buttonTransition_;
  void* displayHandle_;
  bool quit_;
  bool powerOffOnQuit_;
  bool validateResultShown_;
  Plovix::Tessel::CDebugMPI debug_;
  Plovix::Tessel::CKernelMPI kernel_;
  Plovix::Tessel::CEventMPI events_;
  Plovix::Tessel::CDisplayMPI display_;
  Plovix::Tessel::CFontMPI font_;
  Plovix::Tessel::tFontSurf surface_;
  Plovix::Tessel::tFontMetrics metrics_;
  std::atomic<bool> testRunning_;
  bool mfgModeAvailable_;
  std::atomic<uint32_t> pendingButtons_;
  int activeTest_;  // 11: none
  Cdebounce* debounce_;
  CButtonTest* buttonTest_;  // index 0
  CAudioTest* audioTest_;    // index 1
  CPowerTest* powerTest_;    // index 3
  CGPIOCart* gpioCart_;      // index 4
  CLCDTouch* lcdTouch_;                 // index 2
  CBacklightCal* backlightCal_;         // index 9
  CSpecialCommands* specialCommands_;   // index 10
  CMicTest* micTest_;                   // index 7
  CAccelTest* accelTest_;               // index 6, with the calibration
  CAccelCalTest* accelCalTest_;         // index 6
};
