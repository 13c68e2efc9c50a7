// The accelerometer calibration: three positions sampled and checked, offsets and scales,
// three positions validated, the raw means stored with the manufacturing-data tool.
#include "hwtests/motion/AccelCalTest.h"

#include <glibmm/ustring.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Plovix/Tessel/ButtonMPI.h"
#include "ShellWord.h"
#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "hwtests/motion/AccelChip.h"
#include "pxos/CommandRunner.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

// Samples taken per position; the constructor recomputes it from gAccCalSampleSizeOrder, and
// StartCalStep caps it at the buffer length.
int gAccCalSampleSize = ACLCAL_BUF_SIZE;
// Calibration means, written by StartCalStep only after a position passes its checks, so a failed
// position keeps the row it had; ValidationStep saves these raw values, not the offsets or scales.
int gAccCalData[3][3];
// Validation means, zeroed by Validate at its first position so no calibration-era row carries
// over.
int ValData[3][3];
// Per-axis zero point: the mean of that axis over the two positions where it is not the main axis
// (X from landscape and flat).
int offset_x, offset_y, offset_z;
// Gain that maps an offset-corrected main-axis reading onto one g; Validate multiplies by it.
double scale_x, scale_y, scale_z;

namespace {
// The three event classes passed to IEventListener; Notify acts on button state changes only.
const unsigned long kEventHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents, kAllAccelerometerEvents};
const unsigned long kAccelCalWhite = 0xffffffff, kYellow = 0xffffff00, kAccelCalInstruction = 0xff44cc00;
const unsigned long kAccelCalGreen = 0xff00ff00, kAccelCalRed = 0xffff0000;
const char kRawOnly[] = "/sys/devices/platform/px2000-aclmtr/raw_only";
const int kG1 = 0x100000;  // one g in 16.16 for the 16-count chip
const int kG4 = 0x400000;  // and for the BMA222 (64 counts)

// The position check of one table: per position the main axis's sign, the low distance and
// high bound of its magnitude; per axis the magnitude limit when it is not the main axis.
struct PositionTable {
  // One g in 16.16 for the chip this table serves, the reference the low bound is measured from.
  int g;
  int sign[3];  // +1: the main axis must be >= 0; -1: <= 0
  // The largest shortfall of the main axis's magnitude below g: with kG1 and 500695 the magnitude
  // must reach 547881.
  int low[3];
  // The absolute ceiling on the main axis's magnitude.
  int high[3];
  int other[3];         // X, Y, Z
  double traced[3][3];  // minor, major low, major high per axis (one row for tables 1 and 2)
  // Selects whether all three rows of traced are logged or only the first.
  bool perAxis;
};
// Indexed by TableForBoard: 0 and 1 for families 2 and 3 (1 for BMA222 on family 2), 2 and 3 for
// family 1 (3 for BMA222).
const PositionTable kTables[4] = {
    {kG1,
     {1, -1, -1},
     {500695, 500695, 500695},
     {1697382, 1697382, 1697382},
     {443023, 443023, 443023},
     {{6.76, 7.64, 9.90}},
     false},
    {kG4,
     {1, -1, -1},
     {2002780, 2002780, 2002780},
     {6789529, 6789529, 6789529},
     {1772093, 1772093, 1772093},
     {{27.04, 30.56, 38.60}},
     false},
    {kG1,
     {-1, -1, 1},
     {479068, 735313, 368312},
     {1669201, 2101739, 1492910},
     {379453, 789053, 276561},
     {{5.79, 7.31, 9.47}, {12.04, 11.22, 16.07}, {4.22, 5.62, 6.78}},
     true},
    {kG4,
     {-1, -1, 1},
     {1916272, 2941255, 1473249},
     {6676807, 8406958, 5971640},
     {1517813, 3156213, 1106247},
     {{23.16, 29.24, 37.88}, {48.16, 44.88, 64.28}, {16.88, 22.48, 27.12}},
     true},
};

// The table for the board, or null on a family without one.
const PositionTable* TableForBoard() {
  if (gPlatformFamily == 2) return gBMA222 != 0 ? &kTables[1] : &kTables[0];
  // Family 3 takes the kG1 table even with a BMA222, matching the g that CalCorrectionParam and
  // Validate use there.
  if (gPlatformFamily == 3) return &kTables[0];
  if (gPlatformFamily == 1) return gBMA222 != 0 ? &kTables[3] : &kTables[2];
  return nullptr;
}

// Toward zero, held within int: a value beyond it fails every limit check anyway.
int TruncToInt(double v) {
  if (std::isnan(v)) return INT_MIN;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

// Callers widen to long long before subtracting, so differences of two ints cannot overflow here.
long long Abs(long long v) { return v < 0 ? -v : v; }
}  // namespace

CAccelCalTest::CAccelCalTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kEventHandledTypes, 3),
      mProto(displayHandle, debounce),
      curCalStep_(2),
      curValStep_(0),
      validating_(false),
      startValidation_(false),
      resultShown_(false),
      lastButtonEvent_(0) {
  // Raised for the pass and fail beeps; the destructor sets it back to 0.
  pxos::System("pxd-ctrl set volume 8");
  // With order 6 this is 1 << 6 = 64, equal to ACLCAL_BUF_SIZE; the guard keeps the shift below
  // the width of int.
  gAccCalSampleSize = (gAccCalSampleSizeOrder & 0xFF) < 32 ? 1 << (gAccCalSampleSizeOrder & 0xFF) : 0;
  mAccelerometer.reset(new CAccelerometerMPI);
  mKernel.reset(new CKernelMPI);
  char cmd[128];
  snprintf(cmd, sizeof(cmd), "echo 1 > %s", kRawOnly);
  // Writes 1 to the raw_only node for the life of the test; the destructor writes 0.
  pxos::System(cmd);
}

CAccelCalTest::~CAccelCalTest() {
  mProto.events.UnregisterEventListener(this);
  pxos::System("pxd-ctrl set volume 0");
  char cmd[128];
  snprintf(cmd, sizeof(cmd), "echo 0 > %s", kRawOnly);
  pxos::System(cmd);
}

// Blocks inside ProcessButton until the operator leaves, and returns its value.
int CAccelCalTest::Activate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Activating AccelTest\n");
  mProto.debug.DebugOut(kDbgLvlVerbose, "Accel offset regs: \n");
  mProto.debug.DebugOut(kDbgLvlVerbose, "gBMA222 = %d  gPlatformFamily = %d\n", gBMA222, gPlatformFamily);
  // The calibration measures the chip without offsets.
  const std::vector<std::string> reset = accelchip::ResetCommands();
  // Only the first command is logged, though every one is run.
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s\n\n", reset[0].c_str());
  for (const std::string& cmd : reset) pxos::System(cmd.c_str());
  // Calibration counts down 2, 1, 0, so flat comes first, matching the kFlat screen drawn below.
  curCalStep_ = 2;
  lastButtonEvent_ = 0;
  startValidation_ = false;
  mProto.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n", mProto.display.GetPitch(mProto.displayHandle));
  mProto.debug.DebugOut(kDbgLvlVerbose, "setting alpha to %d%%\n", 50);
  mProto.PrepareScreen(kFontSize_Large);
  // Registered before the loop starts, so key presses reach lastButtonEvent_ through Notify.
  mProto.events.RegisterEventListener(this, 0);
  DisplayScreen(kFlat);
  return ProcessButton();
}

void CAccelCalTest::FillScreen(unsigned long color) {
  CUtil::MakeSolidColor(mProto.surface.width, mProto.surface.height, mProto.surface.pitch, mProto.surface.buffer, color,
                        0);
}

void CAccelCalTest::ClearDisplay() { mProto.ClearDisplay(); }

// selection is a tDisplaySelection; any other value draws nothing but the surface is still
// invalidated, which happens when curCalStep_ reaches -1.
void CAccelCalTest::DisplayScreen(int selection) {
  mProto.font.LoadFont("Verdana.ttf", static_cast<unsigned char>(kFontSize_Medium));
  mProto.font.SetFontAttr(mProto.font.GetFontAttr());
  mProto.font.GetFontMetrics(&mProto.metrics);
  mProto.font.SetFontColor(kAccelCalWhite);
  mProto.FullBacklight();
  struct Screen {
    const char* trace;
    const char* text;
    unsigned long color;
    const char* instruction;
  };
  const char* kReady = "Press <Up> button when ready\n\nPress <Home> to Exit";
  // The order must match kPortrait through kInProgress, since selection indexes this array
  // directly.
  const Screen screens[] = {
      {"Accel Calib X\n", "Hold the unit in PORTRAIT position\n", kAccelCalWhite, kReady},
      {"Accel Calib Y\n", "Hold the unit in LANDSCAPE position\n", kAccelCalWhite, kReady},
      {"Accel Calib Z\n", "Hold the unit in FLAT position\n", kAccelCalWhite, kReady},
      {"Accel Calib inprogress\n", validating_ ? "Validation in progress\n" : "Calibration in progress\n", kYellow,
       "Please wait..."},
  };
  if (selection >= kPortrait && selection <= kInProgress) {
    const Screen& s = screens[selection];
    mProto.debug.DebugOut(kDbgLvlVerbose, "%s", s.trace);
    ClearDisplay();
    mProto.font.SetFontColor(s.color);
    int x = 0, y = 10;
    mProto.font.DrawString(Glib::ustring(s.text), x, y, &mProto.surface);
    mProto.font.SetFontColor(kAccelCalInstruction);
    x = 0;
    y = 50;
    mProto.font.DrawString(Glib::ustring(s.instruction), x, y, &mProto.surface);
  }
  mProto.Invalidate();
}

void CAccelCalTest::DisplayTestResult(bool passed) {
  FillScreen(0xff000000);
  pxos::System("echo 511 > /sys/class/backlight/px2000-pwm-bl/brightness");
  const int h = mProto.LineHeight();
  mProto.font.SetFontColor(passed ? kAccelCalGreen : kAccelCalRed);
  int x = gWidth / 3, y = 7 * h;
  mProto.font.DrawString(Glib::ustring(passed ? "TEST PASSED" : "TEST FAILED"), x, y, &mProto.surface);
  mProto.font.SetFontColor(kAccelCalInstruction);
  x = 0;
  y = (gScreenSize == 1 ? 13 : 14) * h;
  mProto.font.DrawString(Glib::ustring("Press <Home> to return to MAIN MENU"), x, y, &mProto.surface);
  mProto.Invalidate();
}

void CAccelCalTest::Beep(bool pass) {
  // The same tone file is played with two aplay formats, so pass and fail sound different.
  const std::string cmd =
      std::string(pass ? "aplay -t raw -f dat -c 1 " : "aplay -t raw -c 1 ") +
      SparvoShell::ShellWord(std::string(gAppPath != nullptr ? gAppPath : ".") + "/rsrc/SineSmall.raw");
  pxos::System(cmd.c_str());
}

// Polls once per millisecond tick; keys are compared for equality, so a combination of buttons
// matches none of the branches.
int CAccelCalTest::ProcessButton() {
  for (;;) {
    mKernel->TaskSleep(1);
    const uint32_t keys = lastButtonEvent_;
    if (keys == 0x1 || keys == 0x40 || keys == 0x80) {
      // Once a result is shown the three rows are full: no further position is sampled.
      if (!resultShown_) {
        FillScreen(0xffffffff);
        mProto.Invalidate();
        NextStep();
      }
    } else if (keys == kTollgateHome || keys == kTollgateMenu) {
      mProto.debug.DebugOut(kDbgLvlVerbose, "### Terminating Accelerometer Test\n");
      // The first Home or Menu before a result shows a failure; a second one leaves the loop.
      if (resultShown_) break;
      DisplayTestResult(false);
      resultShown_ = true;
    } else if (keys == kTollgatePowerOff) {
      mProto.PowerOff();
    }
    // Set by CalibrationStep inside NextStep; handled here so the next pass enters validation.
    if (startValidation_) {
      validating_ = true;
      startValidation_ = false;
      lastButtonEvent_ = 0x1;  // the first validation position follows at once, without a key
      mProto.debug.DebugOut(kDbgLvlVerbose, "VALIDATION Transition !!!!!!!!\n");
      mProto.debug.DebugOut(kDbgLvlVerbose, "validating=%d  lastButtonEvent_=%d\n", validating_ ? 1 : 0,
                            static_cast<int>(lastButtonEvent_.load()));
    } else {
      // Clears the key so one press triggers one step.
      lastButtonEvent_ = 0;
    }
  }
  Deactivate();
  return 0;
}

void CAccelCalTest::NextStep() {
  if (validating_)
    ValidationStep();
  else
    CalibrationStep();
}

// Samples curCalStep_; a failure keeps the same position and screen, while a success moves one
// position down.
void CAccelCalTest::CalibrationStep() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Starting Cal Orientation %c\n", 'X' + curCalStep_);
  const int r = StartCalStep(gAccCalData);
  mProto.debug.DebugOut(kDbgLvlVerbose, "Cal Step RETURN %d\n", r);
  if (r != 0) {
    Beep(false);
    mProto.debug.DebugOut(kDbgLvlVerbose, "Check orientation and keep hands steady!!!!!\n");
  } else {
    // Post-decrement: after a successful portrait (0), done is 0 and curCalStep_ becomes -1, so
    // the offsets and scales are computed.
    const int done = curCalStep_--;
    if (done > 0) {
      Beep(true);
    } else if (CalCorrectionParam() == 0) {
      curValStep_ = 0;
      startValidation_ = true;
      mProto.debug.DebugOut(kDbgLvlVerbose, "Preparing VALIDATION !!!!!!!!\n");
      mProto.debug.DebugOut(kDbgLvlVerbose, "curValStep_=%d  ValSteps=%d\n", 0, 3);
    } else {
      // No scale can come of these positions: the last one is asked again.
      curCalStep_ = 0;
      Beep(false);
      mProto.debug.DebugOut(kDbgLvlVerbose, "Check orientation and keep hands steady!!!!!\n");
    }
  }
  ClearDisplay();
  // After success at 2, curCalStep_ is 1 and the landscape screen is shown; at -1 nothing is drawn
  // before validation starts.
  DisplayScreen(curCalStep_);
}

// Any failed validation position ends the test as failed; after position 2 the calibration means
// are saved.
void CAccelCalTest::ValidationStep() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Starting Val Orientation %c\n", 'X' + curValStep_);
  const int r = Validate();
  mProto.debug.DebugOut(kDbgLvlVerbose, "Val Step RETURN %d\n", r);
  if (r != 0) {
    DisplayTestResult(false);
    resultShown_ = true;
    return;
  }
  ++curValStep_;
  if (curValStep_ > 2) {
    // The pass screen is drawn before the save and redrawn with the save status.
    DisplayTestResult(true);
    char cmd[256];
    snprintf(cmd, sizeof(cmd), "mfgdata set aclcal %d %d %d %d %d %d %d %d %d 65536", gAccCalData[0][0],
             gAccCalData[0][1], gAccCalData[0][2], gAccCalData[1][0], gAccCalData[1][1], gAccCalData[1][2],
             gAccCalData[2][0], gAccCalData[2][1], gAccCalData[2][2]);
    mProto.debug.DebugOut(kDbgLvlVerbose, "\nCommand setting accelero cal:\n%s \n\n", cmd);
    const int status = pxos::System(cmd);
    resultShown_ = true;
    DisplayTestResult(status == 0);  // a failed save is a failed test
  } else {
    mProto.debug.DebugOut(kDbgLvlVerbose, "Preparing Val orientation %c\n", 'X' + curValStep_);
    ClearDisplay();
    DisplayScreen(curValStep_);
  }
}

// Ascending order for qsort, used to find each axis's min, median and max.
int CAccelCalTest::compare(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : x > y ? 1 : 0;  // "x - y" without its overflow
}

int CAccelCalTest::StartCalStep(int (*record)[3]) {
  // Validate sets curCalStep_ to its own position before calling, so p also selects the validation
  // row.
  const int p = curCalStep_;
  if (p < 0 || p > 2) return -1;  // the records hold three positions only
  int bufX[ACLCAL_BUF_SIZE], bufY[ACLCAL_BUF_SIZE], bufZ[ACLCAL_BUF_SIZE];
  // Steadiness limit in raw counts between the median and either extreme.
  const int s = gBMA222 != 0 ? 8 : 2;
  ClearDisplay();
  DisplayScreen(kInProgress);
  // 100 Hz matches the 10 ms sampling below; a failure here is only logged, while a mode failure
  // is passed on to CheckPosition.
  tErrType err = mAccelerometer->SetAccelerometerRate(100);
  if (err != kNoErr)
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to Set Accelerometer Rate - 0x%x\n",
                          static_cast<unsigned>(err));
  const tErrType modeError = mAccelerometer->SetAccelerometerMode(1);
  if (modeError != kNoErr)
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to Set Accelerometer Mode - 0x%x\n",
                          static_cast<unsigned>(modeError));
  // Skipped only for the first validation position, which ProcessButton starts without waiting for
  // a key.
  if (!(validating_ && curCalStep_ == 0)) mKernel->TaskSleep(200);  // let the unit settle

  const int count = gAccCalSampleSize < ACLCAL_BUF_SIZE ? gAccCalSampleSize : ACLCAL_BUF_SIZE;
  unsigned long t = mKernel->GetElapsedTimeAsMSecs();
  // t advances by exactly 10 per sample instead of being reset, so a late poll catches up and 64
  // samples span about 640 ms.
  for (int taken = 0; taken < count;) {
    mKernel->TaskSleep(1);
    if (mKernel->GetElapsedTimeAsMSecs() - t >= 10) {
      const tAccelerometerData d = mAccelerometer->GetAccelerometerData();
      bufX[taken] = d.accelX;
      bufY[taken] = d.accelY;
      bufZ[taken] = d.accelZ;
      ++taken;
      t += 10;
    }
  }

  // Calibration only: each axis must be steady. With s = 2, a sorted X of min 100 and median 103
  // fails.
  if (!validating_ && count == ACLCAL_BUF_SIZE && count > 0) {
    int* bufs[3] = {bufX, bufY, bufZ};
    for (int* b : bufs) qsort(b, static_cast<size_t>(count), sizeof(int), compare);
    const int mid = ACLCAL_BUF_SIZE / 2, last = ACLCAL_BUF_SIZE - 1;
    mProto.debug.DebugOut(kDbgLvlVerbose,
                          "\n\t Acl X readings -- min: %d  median: %d  max: %d\n\t Acl Y readings -- min: %d  median: "
                          "%d  max: %d\n\t Acl Z readings -- min: %d  median: %d  max: %d\n \t error limit: %d \n",
                          bufX[0], bufX[mid], bufX[last], bufY[0], bufY[mid], bufY[last], bufZ[0], bufZ[mid],
                          bufZ[last], s);
    for (int* b : bufs) {
      if (Abs(static_cast<long long>(b[0]) - b[mid]) > s || Abs(static_cast<long long>(b[mid]) - b[last]) > s) {
        mProto.debug.DebugOut(kDbgLvlVerbose, "\n\n\t Acl error limit exceeded!!!!!!!!!!!!!!!!!!!!!!!!!!!!!! \n");
        return -1;
      }
    }
  }

  // The mean in 16.16: the sum of 2^order samples shifted left by 16 - order.
  const int shift = 16 - gAccCalSampleSizeOrder;
  int mean[3];
  const int* bufs[3] = {bufX, bufY, bufZ};
  for (int a = 0; a < 3; ++a) {
    long long sum = 0;
    for (int i = 0; i < count && i < ACLCAL_BUF_SIZE; ++i) sum += bufs[a][i];
    mean[a] =
        shift >= 32 || shift < 0 ? 0 : static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(sum) << shift));
  }
  mProto.debug.DebugOut(kDbgLvlVerbose, "3-Axis dump for orientation %c\n", 'X' + p);
  mProto.debug.DebugOut(kDbgLvlVerbose, "Hex   0x%.8X 0x%.8X 0x%.8X\n", static_cast<unsigned>(mean[0]),
                        static_cast<unsigned>(mean[1]), static_cast<unsigned>(mean[2]));
  mProto.debug.DebugOut(kDbgLvlVerbose, "Dec   %10d %10d %10d\n", mean[0], mean[1], mean[2]);
  mProto.debug.DebugOut(kDbgLvlVerbose, "Normal%10.4f %10.4f %10.4f\n", mean[0] / 65536.0, mean[1] / 65536.0,
                        mean[2] / 65536.0);

  // The plausibility check is skipped in validation and in internal firmware mode.
  if (!validating_ && gFWinternalMode == 0 && !CheckPosition(p, mean, modeError != kNoErr)) return -1;

  for (int a = 0; a < 3; ++a) record[p][a] = mean[a];
  if (!validating_) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "accAxes Dump\n");
    for (int r = 0; r < 3; ++r)
      mProto.debug.DebugOut(kDbgLvlVerbose, "      0x%.8X 0x%.8X 0x%.8X\n", static_cast<unsigned>(record[r][0]),
                            static_cast<unsigned>(record[r][1]), static_cast<unsigned>(record[r][2]));
    // Portrait is the last calibration position, so the full table is printed in decimal there.
    if (p == 0) {
      mProto.debug.DebugOut(kDbgLvlVerbose, "In decimal:\n");
      for (int r = 0; r < 3; ++r)
        mProto.debug.DebugOut(kDbgLvlVerbose, "      %10d %10d %10d\n", record[r][0], record[r][1], record[r][2]);
    }
  }
  return 0;
}

// Example with table 0, p = 0, sign +1: mean {1000000, 20000, -30000} gives a shortfall of 48576 ≤
// 500695, 1000000 ≤ 1697382, and both other axes ≤ 443023, so it passes.
bool CAccelCalTest::CheckPosition(int p, const int mean[3], bool modeError) {
  const PositionTable* t = TableForBoard();
  if (t == nullptr) return !modeError;  // a board without a table: only the mode counts
  if (t->perAxis) {
    const char* lines[3] = {"Error limit for X: minor %5.2f, major low %5.2f major high %5.2f\n",
                            "Error limit for Y: minor %5.2f, major low %5.2f major high %5.2f\n",
                            "Error limit for Z: minor %5.2f, major low %5.2f major high %5.2f\n"};
    for (int a = 0; a < 3; ++a)
      mProto.debug.DebugOut(kDbgLvlVerbose, lines[a], t->traced[a][0], t->traced[a][1], t->traced[a][2]);
  } else {
    mProto.debug.DebugOut(kDbgLvlVerbose, "Error limit minor %5.2f, major Low %5.2f major high %5.2f\n",
                          t->traced[0][0], t->traced[0][1], t->traced[0][2]);
  }
  // Checked after the limits are logged so the trace appears even for a bad position.
  if (p < 0 || p > 2) return false;
  const long long main = mean[p];
  if (t->sign[p] > 0 ? main < 0 : main > 0) return false;
  // The magnitude in the expected direction, now known to be non-negative.
  const long long m = t->sign[p] > 0 ? main : -main;
  if (t->g - m > t->low[p] || m > t->high[p]) return false;
  for (int a = 0; a < 3; ++a)
    if (a != p && Abs(mean[a]) > t->other[a]) return false;
  return true;
}

int CAccelCalTest::CalCorrectionParam() {
  const int(&d)[3][3] = gAccCalData;
  // Each offset averages the two positions where that axis carries no gravity.
  const long long ox = (static_cast<long long>(d[1][0]) + d[2][0]) / 2;
  const long long oy = (static_cast<long long>(d[0][1]) + d[2][1]) / 2;
  const long long oz = (static_cast<long long>(d[0][2]) + d[1][2]) / 2;
  offset_x = static_cast<int>(ox);
  offset_y = static_cast<int>(oy);
  offset_z = static_cast<int>(oz);
  // The ZUK boards read one g as 0x100000 with either chip, as their position and validation
  // limits expect.
  const double g = (gBMA222 != 0 && gPlatformFamily != 3) ? 4194304.0 : 1048576.0;
  const long long dx = d[0][0] - ox, dy = d[1][1] - oy, dz = d[2][2] - oz;
  // A zero difference would make the scale a division by zero.
  if (dx == 0 || dy == 0 || dz == 0) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! No gravity on a main axis: no scale\n");
    return -1;
  }
  // fabs keeps every scale positive whichever sign the main axis reads. Example: X reading 1100000
  // and offset 0 give 1048576 / 1100000 ≈ 0.9533.
  scale_x = std::fabs(g / static_cast<double>(dx));
  scale_y = std::fabs(g / static_cast<double>(dy));
  scale_z = std::fabs(g / static_cast<double>(dz));
  mProto.debug.DebugOut(kDbgLvlVerbose, "Offsets 0x%08X   0x%08X   0x%08X\n", static_cast<unsigned>(offset_x),
                        static_cast<unsigned>(offset_y), static_cast<unsigned>(offset_z));
  mProto.debug.DebugOut(kDbgLvlVerbose, "   or    %9d    %9d    %9d\n", offset_x, offset_y, offset_z);
  mProto.debug.DebugOut(kDbgLvlVerbose, "Offset-corrected main axis readings\n");
  mProto.debug.DebugOut(kDbgLvlVerbose, "Scale factors%10.6lf   %10.6lf   %10.6lf\n", scale_x, scale_y, scale_z);
  mProto.debug.DebugOut(kDbgLvlVerbose, "Fully corrected main axis readings\n");
  return 0;
}

// Corrects the new means with the offsets and scales and checks them against a signed g with
// tolerance e.
int CAccelCalTest::Validate() {
  const int v = curValStep_;
  if (v < 0 || v > 2) return -1;
  long long e;
  // The tolerance in 16.16 is twice as wide in internal firmware mode and four times wider for
  // BMA222.
  if (gBMA222 != 0)
    e = gFWinternalMode != 0 ? 0x100000 : 0x80000;
  else
    e = gFWinternalMode != 0 ? 0x40000 : 0x20000;
  mProto.debug.DebugOut(kDbgLvlVerbose, "__CurValStep__ %d\n", v);
  mProto.debug.DebugOut(kDbgLvlVerbose, "__Error Limit__ %x\n", static_cast<unsigned>(e));
  if (v == 0) memset(ValData, 0, sizeof(ValData));
  curCalStep_ = v;
  // The corrected values are still computed and checked after a failed sample; ok keeps that
  // failure.
  bool ok = StartCalStep(ValData) == 0;
  // Corrected = (raw - offset) * scale, truncated: a raw 1100000 with offset 0 and scale 0.9533
  // gives about 1048576.
  const long long c[3] = {TruncToInt(static_cast<double>(static_cast<long long>(ValData[v][0]) - offset_x) * scale_x),
                          TruncToInt(static_cast<double>(static_cast<long long>(ValData[v][1]) - offset_y) * scale_y),
                          TruncToInt(static_cast<double>(static_cast<long long>(ValData[v][2]) - offset_z) * scale_z)};
  const char* names[3] = {"Portrait", "Landscape", "Flat"};
  mProto.debug.DebugOut(kDbgLvlVerbose, "Validate on %s\n", names[v]);
  mProto.debug.DebugOut(kDbgLvlVerbose, "%15.2lf %9.2lf %9.2lf\n", c[0] / 65536.0, c[1] / 65536.0, c[2] / 65536.0);
  const long long g = (gBMA222 != 0 && gPlatformFamily != 3) ? kG4 : kG1;
  // The main axis's sign per family: SLAT and ZUK read portrait on +X and flat on -Z, ORB
  // portrait on -X and flat on +Z; any other board is held to the magnitude alone.
  int sign;
  if (gPlatformFamily == 2 || gPlatformFamily == 3)
    sign = v == 0 ? 1 : -1;
  else if (gPlatformFamily == 1)
    sign = v == 2 ? 1 : -1;
  else
    sign = c[v] >= 0 ? 1 : -1;
  // The sign check is exact, without tolerance.
  if (sign > 0 ? c[v] < 0 : c[v] > 0) ok = false;
  // Example with g = 0x100000, e = 0x20000 and sign -1: c = -1000000 lies 48576 from -1048576, so
  // it passes.
  if (Abs(c[v] - sign * g) > e) ok = false;
  for (int a = 0; a < 3; ++a)
    if (a != v && Abs(c[a]) > e) ok = false;
  if (ok || gFWinternalMode != 0) {  // in internal firmware mode a failed position still counts
    Beep(true);
    return 0;
  }
  Beep(false);
  return -1;
}

// Restores the default font size and rotation before handing control back with the end-of-test
// event.
void CAccelCalTest::Deactivate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "AccelCalTest.cpp", "Deactivate");
  mProto.font.LoadFont("Verdana.ttf", static_cast<unsigned char>(kFontSize));
  mProto.font.SetFontAttr(mProto.font.GetFontAttr());
  mProto.font.SetFontRotation(0);
  mProto.font.GetFontMetrics(&mProto.metrics);
  mProto.ClearDisplay();
  mProto.events.UnregisterEventListener(this);
  mProto.PostEndOfTest("Accelerometer Test Complete Event posted \n");
}

tEventStatus CAccelCalTest::Notify(const IEventMessage& msg) {
  if (msg.GetEventType() != kButtonStateChanged) return kEventStatusOK;
  const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
  mProto.debug.DebugOut(kDbgLvlVerbose, "CAccelCalTest --- Event Type = 0x%x\n",
                        static_cast<unsigned>(msg.GetEventType()));
  mProto.debug.DebugOut(kDbgLvlVerbose, "CAccelCalTest -- buttonState: 0x%x, buttonTransition: 0x%x\n",
                        static_cast<unsigned>(data.buttonState), static_cast<unsigned>(data.buttonTransition));
  // Keeps only buttons that are down and changed in this event, so it records presses and ignores
  // releases.
  const uint32_t pressed = static_cast<uint32_t>(data.buttonState & data.buttonTransition);
  if (pressed != 0) lastButtonEvent_ = pressed;  // a release leaves the pending combination
  return kEventStatusOK;
}
