// CAccelCalTest: measures the accelerometer at rest flat, in landscape and in portrait, checks
// each measurement for steadiness and plausibility, derives per-axis offsets and scales,
// validates them on three further measurements and stores the raw means with "mfgdata".
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "Plovix/Tessel/AccelerometerMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "protocol/TestProtocol.h"

// log2 of the samples per axis and position, and the sample buffers' length.
constexpr int gAccCalSampleSizeOrder = 6;
constexpr int ACLCAL_BUF_SIZE = gAccCalSampleSizeOrder < 32 ? 1 << gAccCalSampleSizeOrder : 0;
extern int gAccCalSampleSize;  // samples taken per position, set by each constructor

// Rows 0 portrait, 1 landscape, 2 flat; X, Y, Z means in 16.16 sensor counts.
extern int gAccCalData[3][3];
extern int ValData[3][3];
extern int offset_x, offset_y, offset_z;  // 16.16
extern double scale_x, scale_y, scale_z;

class CAccelCalTest : public Plovix::Tessel::IEventListener {
 public:
  enum tDisplaySelection { kPortrait = 0, kLandscape = 1, kFlat = 2, kInProgress = 3 };

  CAccelCalTest(void* displayHandle, Cdebounce* debounce);
  ~CAccelCalTest() override;
  CAccelCalTest(const CAccelCalTest&) = delete;
  CAccelCalTest& operator=(const CAccelCalTest&) = delete;

  int Activate();
  int ProcessButton();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  void DisplayScreen(int selection);
  void ClearDisplay();
  void DisplayTestResult(bool passed);
  // Samples the position curCalStep_ into that row of `record` (three rows of X, Y, Z);
  // 0, or -1 when a check fails or the position is not one of the three.
  int StartCalStep(int (*record)[3]);
  // Offsets and scales from gAccCalData; -1 when a scale has no denominator.
  int CalCorrectionParam();
  int Validate();  // the validation position curValStep_: 0 or -1
  static int compare(const void* a, const void* b);
  // The plausibility of the 16.16 means of calibration position `position` (0 to 2) for the
  // board family and chip; a board without a table fails only on a mode error.
  bool CheckPosition(int position, const int mean[3], bool modeError);

  // The state, for tests.
  int CurCalStep() const { return curCalStep_; }
  int CurValStep() const { return curValStep_; }
  bool Validating() const { return validating_; }
  bool ResultShown() const { return resultShown_; }

 private:
  void NextStep();
  void CalibrationStep();
  void ValidationStep();
  void Beep(bool pass);
  void FillScreen(unsigned long color);

  CTestProtocol mProto;
  std::unique_ptr<Plovix::Tessel::CAccelerometerMPI> mAccelerometer;
  std::unique_ptr<Plovix::Tessel::CKernelMPI> mKernel;
  int curCalStep_;
  int curValStep_;
  bool validating_;
  bool startValidation_;
  bool resultShown_;
  std::atomic<uint32_t> lastButtonEvent_;
};
