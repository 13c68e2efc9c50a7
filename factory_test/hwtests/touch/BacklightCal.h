// CBacklightCal: the backlight and ADC calibration menu. An outside fixture drives the
// automatic calibration and reports through "/tmp/BLCalResult"; the manual backlight
// calibration stores the level its script leaves through the manufacturing-data tool; the
// manual ADC calibration and the backlight test run their own steps.
#pragma once
#include <glibmm/ustring.h>
#include <atomic>

#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CBacklightCal : public Plovix::Tessel::IEventListener {
 public:
  CBacklightCal(void* displayHandle, Cdebounce* debounce);
  ~CBacklightCal() override;

  int Activate();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;
  int ProcessButtonEvents();
  void DisplayBLCalMenu();
  void DisplayResult(bool pass);
  void DisplayManADCResult(bool pass);
  void DisplayLine(unsigned long color, int line, Glib::ustring text);
  void ClearDisplay();

  void ExecAutoBacklightCal();
  void ExecManualBacklightCal();
  void ExecManualADCCal();
  void ExecBacklightTest();

  int GetBLCalResult();  // 0 PASS, 1 FAIL, 2 no file, 3 empty or in progress
  int ReadBLCalData(int& level);
  int WriteBLCalData(const char* text);
  // Stores the level with "mfgdata set bl"; 0, or 1 when the tool failed.
  int WriteBLCalDataToNor(int level);

  bool testActive() const { return testActive_; }
  bool waitTerminate() const { return mWaitTerminate; }

 private:
  // One 1 ms poll of an operation that waits for Home: true when the operation ends.
  bool PollHomeOrPowerOff(unsigned long keys);
  void Result(bool pass, const char* file, bool restoreBacklight);
  void WhiteScreen(const char* text);

  CTestProtocol mProto;
  std::atomic<bool> testActive_;
  std::atomic<bool> mWaitTerminate;
};
