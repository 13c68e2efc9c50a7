// COpticalTouchTest: the production test of the optical (infrared LED and photodiode) touch
// controller of family 3 boards. It takes the controller from its kernel driver, powers it through
// GPIO 2130, talks to it over I2C with "i2c-ctl", reads its firmware version, its open/short
// diagnostics and its per-LED levels of both axes, hands the levels to the report script
// "foot4i.sh", and on Up appends a numbered record to two CSV logs. Activate blocks until Home.
#pragma once
#include <stdint.h>

#include <string>

#include "Plovix/Tessel/EventMPI.h"
#include "hwtests/touch/OpticalTouchDecode.h"
#include "protocol/TestProtocol.h"

// The controller's state as the last run left it, shared by the test's functions.
extern int gOptFWMajor, gOptFWMinor, gOptFWBuild, gOptFWRev;
extern int gfPX_TP;  // 1: the panel of firmware 4 and later
extern int gnLED_X, gnLED_Y, gnPD_X, gnPD_Y;
extern int gOptRecNum;

class COpticalTouchTest : public Plovix::Tessel::IEventListener {
 public:
  COpticalTouchTest(void* displayHandle, Cdebounce* debounce);
  ~COpticalTouchTest() override;
  COpticalTouchTest(const COpticalTouchTest&) = delete;
  COpticalTouchTest& operator=(const COpticalTouchTest&) = delete;

  int Activate();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  // One response frame: 0 the awaited id, 1 nothing pending (without `wait`), -1 time-out,
  // -2 a file that can't be opened, -3/-4 a frame start without its values, -5 a bad length.
  int ReadI2CResponse(bool wait, int cmdId);
  // 0, or 0xF0 when the status record can't be opened.
  uint8_t StartTouch();
  // 0, or -1 when a response file can't be opened.
  int QueryOpenShort();
  int QueryLEDLevel();
  void DisplayLEDLevel();
  // 0, 1 (already saved), -1 (log can't be created), -2 (log can't be opened to append).
  int SaveOpenShort();
  int SaveLEDLevel();
  void Process();
  void DisplayMenu();
  void DisplayLine(unsigned long color, int line, const char* text);
  void ClearDisplay();
  void SetupDisplay();
  void DisplayEntryPoint() {}

  // The report script's command line of the last levels read.
  std::string ReportLine() const;
  int State() const { return mState; }
  int OpenShortFailed() const { return mOpenShortFailed; }
  const OpticalMasks& MasksX() const { return mMasksX; }
  const OpticalMasks& MasksY() const { return mMasksY; }

 private:
  void SendCommand(const char* frame);
  // Reads a response file into the raw values; false when it can't be opened.
  bool ReadResponseFile(const char* path, const char* label);
  void PrintMasks(const char* axis, const OpticalMasks& m, int leds, int photodiodes);
  void ReleaseController();
  void SaveRecord();
  void Idle();
  void PowerOffGesture();

  CTestProtocol mProto;
  signed char mBrightness, mContrast;
  bool mSaved;
  int mState;
  int mOpenShortFailed;
  bool mContinuous;
  OpticalMasks mMasksX, mMasksY;
  int mRawCount;
  int mRaw[1024];
  int mLevelsX[100], mLevelsY[100], mSignalsX[100], mSignalsY[100];
  int mNLevelsX, mNLevelsY, mNSignalsX, mNSignalsY;
};
