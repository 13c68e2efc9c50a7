// CLCDTouch: the "LCD & Touch Screen Tests" menu. Runs the LCD test, the touch calibration
// tool, the linearity and accuracy (RMS) movies of the media player with the configured
// limits, the combined calibration-and-accuracy sequence, and the optical controller test.
#pragma once
#include <glibmm/ustring.h>
#include <atomic>

#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CLCDTest;
class CTSCal;
class CTouchResistance;
class COpticalTouchTest;
class CSysConfig;

class CLCDTouch : public Plovix::Tessel::IEventListener {
 public:
  CLCDTouch(void* displayHandle, Cdebounce* debounce);
  ~CLCDTouch() override;

  int Activate();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;
  int ProcessButton();
  void DisplayMenu();
  void DisplayTestResult(bool failed);
  void DisplayLine(unsigned long color, int line, Glib::ustring text);
  void ClearDisplay();
  void ExecTouchLinearity();
  void ExecRMSTest();

  // "?" and the configured limits, each "name=value", joined by "\&"; "" when none is set.
  static Glib::ustring RMSQuery(CSysConfig& config, int screenClass);

  int combinedMode() const { return mCombinedMode; }
  bool subScreen() const { return mSubScreen; }

 private:
  int Calibrate();  // the calibration tool's status, its result screen shown
  void Combined();
  void Back();  // clear, menu, sub-screen flag cleared

  CTestProtocol mProto;
  signed char mBrightness;
  signed char mContrast;
  bool mfgModeAvailable_;
  CLCDTest* mLcdTest;
  CTSCal* mTsCal;
  CTouchResistance* mTouchResistance;  // never created
  COpticalTouchTest* mOpticalTouchTest;
  std::atomic<bool> mSubScreen;
  int mCombinedMode;  // 0, 2 calibration and RMS, 3 with linearity
};
