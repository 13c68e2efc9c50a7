// The touch resistance test: sampling the raw readings, the spread, the resistances, the verdict.
#include "hwtests/touch/TouchResistance.h"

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
// Button and tollgate event classes; the 2 in the constructor matches this array's length.
const unsigned long kTouchResistanceButtonTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
// Driver attributes read again and again by ReadAxis, which seeks to the start before each read.
const char kTouchX[] = "/sys/devices/platform/px2000-touchscreen/touch_x";
const char kTouchY[] = "/sys/devices/platform/px2000-touchscreen/touch_y";
const unsigned long kTouchResistanceWhite = 0xFFFFFFFF, kTouchResistanceGreen = 0xFF00FF00,
                    kTouchResistanceRed = 0xFFFF0000, kTouchResistanceHomeGreen = 0xFF44CC00;
// Ten slots per extreme are averaged. Sampling runs until both axes have more than 200 accepted
// readings, so each needs at least 201; at one reading per 30 ms turn that is at least about 6
// seconds.
const int kSlots = 10, kEnoughSamples = 200, kTurnMs = 30;
// Indices into mLimits: the resistance bounds, the touch constants and the sres constants, all
// read from the system configuration.
enum { kMaxX, kMinX, kMaxY, kMinY, kTouchXC, kTouchYC, kSresX, kSresY };

// (sres + sres) * diff / (touch - diff); a zero denominator gives an infinite resistance.
float Resistance(float sres, float diff, float touch) {
  // e.g. sres 100, diff 400, touch 900: 200 × 400 / 500 = 160.
  const float numerator = (sres + sres) * diff;
  const float denominator = touch - diff;
  // A NaN fails every bound comparison in ComputeResult, and an infinity lies outside any finite
  // bound, so either result is a failure.
  if (denominator == 0.0f) return numerator == 0.0f ? NAN : copysignf(INFINITY, numerator);
  return numerator / denominator;
}
}  // namespace

// Without a system configuration every limit keeps the 0 that value-initialization gave it.
CTouchResistance::CTouchResistance(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kTouchResistanceButtonTestHandledTypes, 2),
      mProto(displayHandle, debounce),
      mBrightness(0),
      mContrast(0),
      mFileX(nullptr),
      mFileY(nullptr),
      mStats(),
      mLimits() {
  mBrightness = mProto.display.GetBrightness(0);
  mContrast = mProto.display.GetContrast(0);
  if (gSysConfig != nullptr) {
    mLimits[kMaxX] = gSysConfig->GetTR_maxX();
    mLimits[kMinX] = gSysConfig->GetTR_minX();
    mLimits[kMaxY] = gSysConfig->GetTR_maxY();
    mLimits[kMinY] = gSysConfig->GetTR_minY();
    mLimits[kTouchXC] = gSysConfig->GetTR_touchX();
    mLimits[kTouchYC] = gSysConfig->GetTR_touchY();
    mLimits[kSresX] = gSysConfig->GetTR_sresX();
    mLimits[kSresY] = gSysConfig->GetTR_sresY();
  }
}

CTouchResistance::~CTouchResistance() {
  mProto.events.UnregisterEventListener(this);
  CloseFiles();
}

int CTouchResistance::Activate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Activating GPIOCart Menu\n");
  // The driver's coordinate window is set to 100–930 on both axes; a failed write is only logged
  // and the test goes on.
  const char* window[][2] = {
      {"echo 100 >/sys/devices/platform/px2000-touchscreen/min_x", "Error! Unable to change min_x\n"},
      {"echo 100 >/sys/devices/platform/px2000-touchscreen/min_y", "Error! Unable to change min_y\n"},
      {"echo 930 >/sys/devices/platform/px2000-touchscreen/max_x", "Error! Unable to change max_x\n"},
      {"echo 930 >/sys/devices/platform/px2000-touchscreen/max_y", "Error! Unable to change max_y\n"}};
  for (const auto& w : window)
    if (pxos::System(w[0]) != 0) mProto.debug.DebugOut(kDbgLvlImportant, "%s", w[1]);
  mProto.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n",
                        static_cast<int>(mProto.display.GetPitch(mProto.displayHandle)));
  mProto.debug.DebugOut(kDbgLvlVerbose, "setting alpha to %d%%\n", 50);
  mProto.debug.DebugOut(kDbgLvlVerbose, "setting font attributes ...\n");
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to GetFontMetrics\n");
  mProto.PrepareScreen(kFontSize);
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to display menu\n");
  DisplayMenu();
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to RegisterEventListener\n");
  // Pending is cleared just before registering, so a key stored earlier isn't acted on by Process.
  mProto.pending = 0;
  mProto.events.RegisterEventListener(this, 0);
  Process();
  return 0;
}

void CTouchResistance::Deactivate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "TouchResistance.cpp", "Deactivate");
  mProto.events.UnregisterEventListener(this);
  mProto.PostEndOfTest();
}

tEventStatus CTouchResistance::Notify(const IEventMessage& msg) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "TouchResistance.cpp", "Notify", 75);
  mProto.StoreEvent(msg);
  mProto.debug.DebugOut(kDbgLvlVerbose, "CTouchResistance --- Event Type = 0x%x, ",
                        static_cast<unsigned>(mProto.lastEventType));
  mProto.debug.DebugOut(kDbgLvlVerbose, "CTouchResistance -- buttonState: 0x%x, buttonTransition: 0x%x\n",
                        static_cast<unsigned>(mProto.buttonState), static_cast<unsigned>(mProto.buttonTransition));
  return kEventStatusOK;
}

// Returns true on failure. Minima start at 1024 and maxima at 0, so the first accepted reading
// beats every slot. When Y fails to open, X stays open until CloseFiles at the end of Process.
bool CTouchResistance::StartTouch() {
  mStats.countX = mStats.countY = 0;
  for (int i = 0; i < kSlots; ++i) {
    mStats.minX[i] = mStats.minY[i] = 1024;
    mStats.maxX[i] = mStats.maxY[i] = 0;
  }
  // A repeated run reopens both files instead of reusing the old streams.
  CloseFiles();
  mFileX = pxos::Fopen(kTouchX, "r");
  if (mFileX == nullptr) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to open Touch screen X file %s\n", kTouchX);
    return true;
  }
  mFileY = pxos::Fopen(kTouchY, "r");
  if (mFileY == nullptr) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to open Touch screen y file %s\n", kTouchY);
    return true;
  }
  // Unbuffered: a rewind within a stream's buffer would give the old reading again, and the
  // driver makes a new one at each read from the start.
  setvbuf(mFileX, nullptr, _IONBF, 0);
  setvbuf(mFileY, nullptr, _IONBF, 0);
  return false;
}

void CTouchResistance::CloseFiles() {
  if (mFileX != nullptr) fclose(mFileX);
  if (mFileY != nullptr) fclose(mFileY);
  mFileX = mFileY = nullptr;
}

// Returns false only when the file is missing or unreadable. A value outside 17–999 is ignored but
// still returns true; this includes atoi's 0 for a line without digits.
bool CTouchResistance::ReadAxis(FILE* file, const char* error, int* minima, int* maxima, int& count) {
  char line[40];
  if (file == nullptr || fseek(file, 0, SEEK_SET) != 0 || fgets(line, sizeof(line), file) == nullptr) {
    mProto.debug.DebugOut(kDbgLvlImportant, "%s", error);
    return false;
  }
  const int v = atoi(line);
  if (v <= 16 || v >= 1000) return true;
  // The first slot the value beats takes it: the slots are not kept sorted.
  for (int i = 0; i < kSlots; ++i) {
    // With maxima 500, 0, 0…, a reading of 600 replaces slot 0, while 400 fails slot 0 and lands
    // in slot 1. The slots end up holding high readings in arrival order, not the ten highest.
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
  // Y is read only after a good X read; a failing X file leaves both counts unchanged, so the
  // sampling loop runs until Home or Menu.
  if (!ReadAxis(mFileX, "Error! read touch screen X file", mStats.minX, mStats.maxX, mStats.countX)) return;
  ReadAxis(mFileY, "Error! read touch screen Y file", mStats.minY, mStats.maxY, mStats.countY);
}

// Power-off is called but gives false, so the caller's loop continues; only Home or Menu returns
// true.
bool CTouchResistance::PowerOffOrHome(unsigned long keys, bool& home) {
  home = keys == kTollgateHome || keys == kTollgateMenu;
  if (keys == kTollgatePowerOff) mProto.PowerOff();
  return home;
}

int CTouchResistance::ComputeResult() {
  int sumMaxX = 0, sumMinX = 0, sumMaxY = 0, sumMinY = 0;
  // Integer averages over all ten slots, including any slot never beaten, which keeps its 0 or
  // 1024: maxima summing to 8005 give avgMaxX 800.
  for (int i = 0; i < kSlots; ++i) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "MaxX %d MinX %d\n", mStats.maxX[i], mStats.minX[i]);
    sumMaxX += mStats.maxX[i];
    sumMinX += mStats.minX[i];
  }
  mStats.avgMaxX = sumMaxX / kSlots;
  mStats.avgMinX = sumMinX / kSlots;
  mProto.debug.DebugOut(kDbgLvlVerbose, "AVGMAXX %d AVGMINX %d\n", mStats.avgMaxX, mStats.avgMinX);
  for (int i = 0; i < kSlots; ++i) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "MaxY %d MinY %d\n", mStats.maxY[i], mStats.minY[i]);
    sumMaxY += mStats.maxY[i];
    sumMinY += mStats.minY[i];
  }
  mStats.avgMaxY = sumMaxY / kSlots;
  mStats.avgMinY = sumMinY / kSlots;
  mProto.debug.DebugOut(kDbgLvlVerbose, "AVGMAXY %d AVGMINY %d\n", mStats.avgMaxY, mStats.avgMinY);
  const float diffX = static_cast<float>(mStats.avgMaxX - mStats.avgMinX);
  mProto.debug.DebugOut(kDbgLvlVerbose, "*** diffAVGX %f\n", static_cast<double>(diffX));
  const float diffY = static_cast<float>(mStats.avgMaxY - mStats.avgMinY);
  mProto.debug.DebugOut(kDbgLvlVerbose, "*** diffAVGY %f\n", static_cast<double>(diffY));
  mStats.resistanceX = Resistance(mLimits[kSresX], diffX, mLimits[kTouchXC]);
  mProto.debug.DebugOut(kDbgLvlVerbose, "*** RESISTANCE_X %f\n", static_cast<double>(mStats.resistanceX));
  mStats.resistanceY = Resistance(mLimits[kSresY], diffY, mLimits[kTouchYC]);
  mProto.debug.DebugOut(kDbgLvlVerbose, "*** RESISTANCE_Y %f\n", static_cast<double>(mStats.resistanceY));
  mProto.debug.DebugOut(kDbgLvlVerbose, "lmaxX %f  lminX %f\n", static_cast<double>(mLimits[kMaxX]),
                        static_cast<double>(mLimits[kMinX]));
  mProto.debug.DebugOut(kDbgLvlVerbose, "lmaxY %f  lminY %f\n", static_cast<double>(mLimits[kMaxY]),
                        static_cast<double>(mLimits[kMinY]));
  // Inclusive bounds, and both axes must pass.
  const bool pass = mLimits[kMinX] <= mStats.resistanceX && mStats.resistanceX <= mLimits[kMaxX] &&
                    mLimits[kMinY] <= mStats.resistanceY && mStats.resistanceY <= mLimits[kMaxY];
  mProto.debug.DebugOut(kDbgLvlVerbose,
                        pass ? "***** TOUCH SCREEN RESISTANCE PASSED\n" : "***** TOUCH SCREEN RESISTANCE FAILED\n");
  return pass ? 1 : 0;
}

void CTouchResistance::Process() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "**** Starting Touch Resistance\n");
  bool home = false;
  // When a file can't be opened, nothing is sampled or shown; the files are closed and the test
  // ends.
  if (!StartTouch()) {
    while (mStats.countX <= kEnoughSamples || mStats.countY <= kEnoughSamples) {
      mProto.kernel.TaskSleep(kTurnMs);
      // Home or Menu during sampling ends the test without computing or showing a result.
      if (PowerOffOrHome(mProto.TakePending(), home)) break;
      CheckTouch();
    }
    if (!home) {
      DisplayTestResult(ComputeResult());
      mProto.kernel.TaskSleep(kTurnMs);
      // After the result is shown, only Home or Menu ends the test; power-off is still handled on
      // each turn.
      while (!home) {
        mProto.kernel.TaskSleep(kTurnMs);
        PowerOffOrHome(mProto.TakePending(), home);
      }
    }
  }
  CloseFiles();
  Deactivate();
}

void CTouchResistance::DisplayMenu() {
  mProto.font.SetFontColor(kTouchResistanceWhite);
  mProto.FullBacklight();
  DisplayLine(kTouchResistanceHomeGreen, 14, "Press <Home> to return to MAIN MENU");
  DisplayLine(kTouchResistanceWhite, 7, "Run the stylus along the borders continuosly");
}

void CTouchResistance::DisplayTestResult(int pass) {
  ClearDisplay();
  char text[96];
  DisplayLine(kTouchResistanceWhite, 0, "      LIMITS:");
  snprintf(text, sizeof(text), "      MAX_X = %4.0f    MIN_X = %4.0f", static_cast<double>(mLimits[kMaxX]),
           static_cast<double>(mLimits[kMinX]));
  DisplayLine(kTouchResistanceWhite, 1, text);
  snprintf(text, sizeof(text), "      MAX_Y = %4.0f    MIN_Y = %4.0f", static_cast<double>(mLimits[kMaxY]),
           static_cast<double>(mLimits[kMinY]));
  DisplayLine(kTouchResistanceWhite, 2, text);
  snprintf(text, sizeof(text), "      X TOUCH RESISTANCE = %6.2f", static_cast<double>(mStats.resistanceX));
  DisplayLine(kTouchResistanceWhite, 4, text);
  snprintf(text, sizeof(text), "      Y TOUCH RESISTANCE = %6.2f", static_cast<double>(mStats.resistanceY));
  DisplayLine(kTouchResistanceWhite, 5, text);
  DisplayLine(pass ? kTouchResistanceGreen : kTouchResistanceRed, 7, pass ? "      TEST PASSED" : "      TEST FAILED");
  DisplayLine(kTouchResistanceHomeGreen, 14, "Press <Home> to return to PREVIOUS MENU");
  mProto.Invalidate();
}

// Each line is drawn, written to the debug log and shown at once.
void CTouchResistance::DisplayLine(unsigned long color, int line, const char* text) {
  mProto.font.SetFontColor(color);
  int x = 0, y = line * mProto.LineHeight();
  mProto.font.DrawString(text, x, y, &mProto.surface);
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s\n", text);
  mProto.Invalidate();
}

void CTouchResistance::ClearDisplay() { mProto.ClearDisplay(); }
