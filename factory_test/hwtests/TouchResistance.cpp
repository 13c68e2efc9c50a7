// The touch resistance test: sampling the raw readings, the spread, the resistances, the verdict.
#include "hwtests/TouchResistance.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <glibmm/ustring.h>

#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
const unsigned long kButtonTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
const char kTouchX[] = "/sys/devices/platform/px2000-touchscreen/touch_x";
const char kTouchY[] = "/sys/devices/platform/px2000-touchscreen/touch_y";
const unsigned long kWhite = 0xFFFFFFFF, kGreen = 0xFF00FF00, kRed = 0xFFFF0000, kHomeGreen = 0xFF44CC00;
// kSlots sizes each min/max slot array and divides the sums in ComputeResult. Sampling goes on
// while either count is at most kEnoughSamples, so each axis needs 201 accepted readings. kTurnMs
// is the sleep per loop turn.
const int kSlots = 10, kEnoughSamples = 200, kTurnMs = 30;
// Indexes into limits_: the first four are the pass range for each axis, and the last four feed
// Resistance as its touch and sres inputs.
enum { kMaxX, kMinX, kMaxY, kMinY, kTouchXC, kTouchYC, kSresX, kSresY };

// (sres + sres) * diff / (touch - diff); a zero denominator gives an infinite resistance.
float Resistance(float sres, float diff, float touch) {
  // Worked example: sres 100, diff 400, touch 1000 gives 200 * 400 / 600 = 133.33.
  const float numerator = (sres + sres) * diff;
  const float denominator = touch - diff;
  // 0/0 gives NaN, which fails every comparison in ComputeResult's range check. Any other
  // zero-denominator case gives an infinity signed like the numerator.
  if (denominator == 0.0f) return numerator == 0.0f ? NAN : copysignf(INFINITY, numerator);
  return numerator / denominator;
}
}  // namespace

// limits_ is value-initialised to zero and keeps those zeros when gSysConfig is null. The
// remaining limits are read once here, not on each run.
CTouchResistance::CTouchResistance(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kButtonTestHandledTypes, 2),
      proto_(displayHandle, debounce),
      brightness_(0),
      contrast_(0),
      fileX_(nullptr),
      fileY_(nullptr),
      stats_(),
      limits_() {
  brightness_ = proto_.display.GetBrightness(0);
  contrast_ = proto_.display.GetContrast(0);
  if (gSysConfig != nullptr) {
    limits_[kMaxX] = gSysConfig->GetTR_maxX();
    limits_[kMinX] = gSysConfig->GetTR_minX();
    limits_[kMaxY] = gSysConfig->GetTR_maxY();
    limits_[kMinY] = gSysConfig->GetTR_minY();
    limits_[kTouchXC] = gSysConfig->GetTR_touchX();
    limits_[kTouchYC] = gSysConfig->GetTR_touchY();
    limits_[kSresX] = gSysConfig->GetTR_sresX();
    limits_[kSresY] = gSysConfig->GetTR_sresY();
  }
}

// Process may already have unregistered and closed the files. CloseFiles skips null handles, so
// repeating it here is harmless.
CTouchResistance::~CTouchResistance() {
  proto_.events.UnregisterEventListener(this);
  CloseFiles();
}

// Narrows the driver's reported window to 100..930 on both axes. A failed echo is only traced and
// the test goes on. Activate then blocks in Process until the operator leaves, and always returns
// 0.
int CTouchResistance::Activate() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "Activating GPIOCart Menu\n");
  const char* window[][2] = {
      {"echo 100 >/sys/devices/platform/px2000-touchscreen/min_x", "Error! Unable to change min_x\n"},
      {"echo 100 >/sys/devices/platform/px2000-touchscreen/min_y", "Error! Unable to change min_y\n"},
      {"echo 930 >/sys/devices/platform/px2000-touchscreen/max_x", "Error! Unable to change max_x\n"},
      {"echo 930 >/sys/devices/platform/px2000-touchscreen/max_y", "Error! Unable to change max_y\n"}};
  for (const auto& w : window)
    if (pxos::System(w[0]) != 0) proto_.debug.DebugOut(kDbgLvlImportant, "%s", w[1]);
  proto_.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n",
                        static_cast<int>(proto_.display.GetPitch(proto_.displayHandle)));
  proto_.debug.DebugOut(kDbgLvlVerbose, "setting alpha to %d%%\n", 50);
  proto_.debug.DebugOut(kDbgLvlVerbose, "setting font attributes ...\n");
  proto_.debug.DebugOut(kDbgLvlVerbose, "About to GetFontMetrics\n");
  proto_.PrepareScreen(kFontSize);
  proto_.debug.DebugOut(kDbgLvlVerbose, "About to display menu\n");
  DisplayMenu();
  proto_.debug.DebugOut(kDbgLvlVerbose, "About to RegisterEventListener\n");
  // Clears any key left over from an earlier screen before listening, so it cannot end the test at
  // once.
  proto_.pending = 0;
  proto_.events.RegisterEventListener(this, 0);
  Process();
  return 0;
}

void CTouchResistance::Deactivate() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "TouchResistance.cpp", "Deactivate");
  proto_.events.UnregisterEventListener(this);
  proto_.PostEndOfTest();
}

// Records the message through proto_.StoreEvent and traces what proto_ holds afterwards. Process
// reads the keys itself by polling TakePending.
tEventStatus CTouchResistance::Notify(const IEventMessage& msg) {
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "TouchResistance.cpp", "Notify", 75);
  proto_.StoreEvent(msg);
  proto_.debug.DebugOut(kDbgLvlVerbose, "CTouchResistance --- Event Type = 0x%x, ",
                        static_cast<unsigned>(proto_.lastEventType));
  proto_.debug.DebugOut(kDbgLvlVerbose, "CTouchResistance -- buttonState: 0x%x, buttonTransition: 0x%x\n",
                        static_cast<unsigned>(proto_.buttonState), static_cast<unsigned>(proto_.buttonTransition));
  return kEventStatusOK;
}

// Returns true on failure, the opposite of most checks here. The slots reset to min 1024 and max
// 0, so any reading ReadAxis accepts (17..999) beats every slot.
bool CTouchResistance::StartTouch() {
  stats_.countX = stats_.countY = 0;
  for (int i = 0; i < kSlots; ++i) {
    stats_.minX[i] = stats_.minY[i] = 1024;
    stats_.maxX[i] = stats_.maxY[i] = 0;
  }
  // Closes handles from an earlier run before reopening, so repeated runs do not pile up open
  // files.
  CloseFiles();
  fileX_ = pxos::Fopen(kTouchX, "r");
  if (fileX_ == nullptr) {
    proto_.debug.DebugOut(kDbgLvlImportant, "Error! Unable to open Touch screen X file %s\n", kTouchX);
    return true;
  }
  fileY_ = pxos::Fopen(kTouchY, "r");
  if (fileY_ == nullptr) {
    proto_.debug.DebugOut(kDbgLvlImportant, "Error! Unable to open Touch screen y file %s\n", kTouchY);
    // Returning here leaves fileX_ open; Process's CloseFiles on its exit path releases it.
    return true;
  }
  // Unbuffered: a rewind within a stream's buffer would give the old reading again, and the
  // driver makes a new one at each read from the start.
  setvbuf(fileX_, nullptr, _IONBF, 0);
  setvbuf(fileY_, nullptr, _IONBF, 0);
  return false;
}

void CTouchResistance::CloseFiles() {
  if (fileX_ != nullptr) fclose(fileX_);
  if (fileY_ != nullptr) fclose(fileY_);
  fileX_ = fileY_ = nullptr;
}

// Returns false only on an I/O error. A reading outside the accepted range still returns true, but
// fills no slot and adds nothing to count.
bool CTouchResistance::ReadAxis(FILE* file, const char* error, int* minima, int* maxima, int& count) {
  char line[40];
  // Each call seeks back to the start so the driver produces a new reading.
  if (file == nullptr || fseek(file, 0, SEEK_SET) != 0 || fgets(line, sizeof(line), file) == nullptr) {
    proto_.debug.DebugOut(kDbgLvlImportant, "%s", error);
    return false;
  }
  const int v = atoi(line);
  // atoi gives 0 for text with no number, so such a read falls in the dropped range too.
  if (v <= 16 || v >= 1000) return true;
  // The first slot the value beats takes it: the slots are not kept sorted.
  for (int i = 0; i < kSlots; ++i) {
    // Example: slots all 0; 500 goes to slot 0; 600 beats slot 0 and replaces it; 400 does not
    // beat 600, so it lands in slot 1.
    if (maxima[i] < v) {
      maxima[i] = v;
      break;
    }
  }
  for (int i = 0; i < kSlots; ++i) {
    if (minima[i] > v) {
      minima[i] = v;
      break;
    }
  }
  ++count;
  return true;
}

void CTouchResistance::CheckTouch() {
  // Y is not read after an X error. A file that keeps failing never raises the counts, so only
  // Home or Menu ends the loop.
  if (!ReadAxis(fileX_, "Error! read touch screen X file", stats_.minX, stats_.maxX, stats_.countX)) return;
  ReadAxis(fileY_, "Error! read touch screen Y file", stats_.minY, stats_.maxY, stats_.countY);
}

// Keys are compared whole, so a pending value that combines Home with another bit matches neither.
// Power-off calls PowerOff and still returns false.
bool CTouchResistance::PowerOffOrHome(unsigned long keys, bool& home) {
  home = keys == kTollgateHome || keys == kTollgateMenu;
  if (keys == kTollgatePowerOff) proto_.PowerOff();
  return home;
}

// Averages all ten slots, including any never filled: those still count 0 in the maxima and 1024
// in the minima. Integer division truncates, e.g. a maxX sum of 9005 averages to 900. Returns 1
// for pass, 0 for fail.
int CTouchResistance::ComputeResult() {
  int sumMaxX = 0, sumMinX = 0, sumMaxY = 0, sumMinY = 0;
  for (int i = 0; i < kSlots; ++i) {
    proto_.debug.DebugOut(kDbgLvlVerbose, "MaxX %d MinX %d\n", stats_.maxX[i], stats_.minX[i]);
    sumMaxX += stats_.maxX[i];
    sumMinX += stats_.minX[i];
  }
  stats_.avgMaxX = sumMaxX / kSlots;
  stats_.avgMinX = sumMinX / kSlots;
  proto_.debug.DebugOut(kDbgLvlVerbose, "AVGMAXX %d AVGMINX %d\n", stats_.avgMaxX, stats_.avgMinX);
  for (int i = 0; i < kSlots; ++i) {
    proto_.debug.DebugOut(kDbgLvlVerbose, "MaxY %d MinY %d\n", stats_.maxY[i], stats_.minY[i]);
    sumMaxY += stats_.maxY[i];
    sumMinY += stats_.minY[i];
  }
  stats_.avgMaxY = sumMaxY / kSlots;
  stats_.avgMinY = sumMinY / kSlots;
  proto_.debug.DebugOut(kDbgLvlVerbose, "AVGMAXY %d AVGMINY %d\n", stats_.avgMaxY, stats_.avgMinY);
  const float diffX = static_cast<float>(stats_.avgMaxX - stats_.avgMinX);
  proto_.debug.DebugOut(kDbgLvlVerbose, "*** diffAVGX %f\n", static_cast<double>(diffX));
  const float diffY = static_cast<float>(stats_.avgMaxY - stats_.avgMinY);
  proto_.debug.DebugOut(kDbgLvlVerbose, "*** diffAVGY %f\n", static_cast<double>(diffY));
  stats_.resistanceX = Resistance(limits_[kSresX], diffX, limits_[kTouchXC]);
  proto_.debug.DebugOut(kDbgLvlVerbose, "*** RESISTANCE_X %f\n", static_cast<double>(stats_.resistanceX));
  stats_.resistanceY = Resistance(limits_[kSresY], diffY, limits_[kTouchYC]);
  proto_.debug.DebugOut(kDbgLvlVerbose, "*** RESISTANCE_Y %f\n", static_cast<double>(stats_.resistanceY));
  proto_.debug.DebugOut(kDbgLvlVerbose, "lmaxX %f  lminX %f\n", static_cast<double>(limits_[kMaxX]),
                        static_cast<double>(limits_[kMinX]));
  proto_.debug.DebugOut(kDbgLvlVerbose, "lmaxY %f  lminY %f\n", static_cast<double>(limits_[kMaxY]),
                        static_cast<double>(limits_[kMinY]));
  // The bounds are inclusive on both axes, and both axes must pass.
  const bool pass = limits_[kMinX] <= stats_.resistanceX && stats_.resistanceX <= limits_[kMaxX] &&
                    limits_[kMinY] <= stats_.resistanceY && stats_.resistanceY <= limits_[kMaxY];
  proto_.debug.DebugOut(kDbgLvlVerbose,
                        pass ? "***** TOUCH SCREEN RESISTANCE PASSED\n" : "***** TOUCH SCREEN RESISTANCE FAILED\n");
  return pass ? 1 : 0;
}

// Runs the whole test on the calling thread. It samples until both axes have enough readings,
// shows the verdict and waits for Home or Menu. Home or Menu during sampling skips the verdict.
// Every path ends with CloseFiles and Deactivate.
void CTouchResistance::Process() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "**** Starting Touch Resistance\n");
  bool home = false;
  if (!StartTouch()) {
    // Each turn adds at most one reading per axis, so sampling takes at least 201 turns of 30 ms
    // each.
    while (stats_.countX <= kEnoughSamples || stats_.countY <= kEnoughSamples) {
      proto_.kernel.TaskSleep(kTurnMs);
      // The key is checked before reading, so Home ends sampling without one more read.
      if (PowerOffOrHome(proto_.TakePending(), home)) break;
      CheckTouch();
    }
    if (!home) {
      DisplayTestResult(ComputeResult());
      proto_.kernel.TaskSleep(kTurnMs);
      while (!home) {
        proto_.kernel.TaskSleep(kTurnMs);
        PowerOffOrHome(proto_.TakePending(), home);
      }
    }
  }
  CloseFiles();
  Deactivate();
}

void CTouchResistance::DisplayMenu() {
  proto_.font.SetFontColor(kWhite);
  proto_.FullBacklight();
  DisplayLine(kHomeGreen, 14, "Press <Home> to return to MAIN MENU");
  DisplayLine(kWhite, 7, "Run the stylus along the borders continuosly");
}

void CTouchResistance::DisplayTestResult(int pass) {
  ClearDisplay();
  // 96 bytes is room for these lines; snprintf would cut a longer one rather than overflow.
  char text[96];
  DisplayLine(kWhite, 0, "      LIMITS:");
  snprintf(text, sizeof(text), "      MAX_X = %4.0f    MIN_X = %4.0f", static_cast<double>(limits_[kMaxX]),
           static_cast<double>(limits_[kMinX]));
  DisplayLine(kWhite, 1, text);
  snprintf(text, sizeof(text), "      MAX_Y = %4.0f    MIN_Y = %4.0f", static_cast<double>(limits_[kMaxY]),
           static_cast<double>(limits_[kMinY]));
  DisplayLine(kWhite, 2, text);
  snprintf(text, sizeof(text), "      X TOUCH RESISTANCE = %6.2f", static_cast<double>(stats_.resistanceX));
  DisplayLine(kWhite, 4, text);
  snprintf(text, sizeof(text), "      Y TOUCH RESISTANCE = %6.2f", static_cast<double>(stats_.resistanceY));
  DisplayLine(kWhite, 5, text);
  DisplayLine(pass ? kGreen : kRed, 7, pass ? "      TEST PASSED" : "      TEST FAILED");
  DisplayLine(kHomeGreen, 14, "Press <Home> to return to PREVIOUS MENU");
  proto_.Invalidate();
}

// Draws at row line * LineHeight over whatever is already there: it does not clear the row first.
void CTouchResistance::DisplayLine(unsigned long color, int line, const char* text) {
  proto_.font.SetFontColor(color);
  int x = 0, y = line * proto_.LineHeight();
  proto_.font.DrawString(text, x, y, &proto_.surface);
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s\n", text);
  proto_.Invalidate();
}

void CTouchResistance::ClearDisplay() { proto_.ClearDisplay(); }
