// The power test's live lines: the power state, the battery voltage, the batteries' presence,
// drawn by three threads one whole line at a time.
#include "hwtests/board/PowerLines.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "globals/Globals.h"
#include "gpio/GPIOUtil.h"
#include "hwtests/board/PowerTest.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace powertest {

// Display, font and surface are shared by all power-test threads; drawLock guards their use in the
// draw helpers.
CDisplayMPI displaymgr_;
CFontMPI fontMPI_;
tFontSurf fontSurf_ = {};
CGPIOUtil* gpioUtil_ = nullptr;
// Atomic because the battery thread reads them without taking drawLock.
std::atomic<bool> showBattery{false};
std::atomic<int> powerState_{0};
std::mutex drawLock;

namespace {
// Set only inside a LiveScope. A thread outside one always passes MayDraw.
thread_local bool tLive = false;
const unsigned long kPowerLinesBlack = 0xff000000;

// Under the lock: a live thread draws only on the menu after the set-up.
bool MayDraw() { return !tLive || (showBattery && CPowerTest::stInit == 0); }
}  // namespace

LiveScope::LiveScope() { tLive = true; }
LiveScope::~LiveScope() { tLive = false; }

void Invalidate() { displaymgr_.Invalidate(0, nullptr); }

// Each helper holds drawLock over the whole draw and invalidate, so lines from different threads
// never interleave. Without gUtil it draws nothing.
void DrawLine(Glib::ustring text, int line, unsigned long color) {
  std::lock_guard<std::mutex> hold(drawLock);
  if (!MayDraw() || gUtil == nullptr) return;
  gUtil->DisplayLine(fontMPI_, fontSurf_, text, line, kPowerLinesBlack, color, 2);
  Invalidate();
}

void DrawError(Glib::ustring text, int line) {
  std::lock_guard<std::mutex> hold(drawLock);
  if (!MayDraw() || gUtil == nullptr) return;
  gUtil->DispError(fontMPI_, fontSurf_, text, line, kPowerLinesBlack, 2);
  Invalidate();
}

void EraseLines(int line) {
  std::lock_guard<std::mutex> hold(drawLock);
  if (!MayDraw() || gUtil == nullptr) return;
  gUtil->EraseLine(fontMPI_, fontSurf_, line, kPowerLinesBlack, 2);
  Invalidate();
}

// Draws with the font directly, so it needs no gUtil; the row is scaled by the font height.
void DrawText(const Glib::ustring& text, int line, unsigned long color) {
  std::lock_guard<std::mutex> hold(drawLock);
  if (!MayDraw()) return;
  tFontMetrics metrics = {};
  fontMPI_.GetFontMetrics(&metrics);
  fontMPI_.SetFontColor(color);
  int x = 0, y = line * metrics.height;
  fontMPI_.DrawString(text, x, y, &fontSurf_);
  Invalidate();
}

}  // namespace powertest

using namespace powertest;

namespace {
// Indexed by power state 0 to 7.
const char* const power_event_name[] = {
    "Invalid power event",
    "Power Source: External",
    "Power Source: Battery",
    "Battery is low",
    "Shutting down",
    "Power is at a critical level!",
    "Power Source: Rechargeable",
    "Power Source: Rechargeable - charging",
};
const char kVoltageFile[] = "/sys/devices/platform/px2000-power/voltage";
const char kAdcCommand[] = "cat /sys/devices/system/adc/channel1 > /tmp/adc1";
const char kAdcFile[] = "/tmp/adc1";
const int kSlaveBatteryPin = 36;  // pin word of the slave battery presence input
const unsigned long kPowerLinesStatus = 0xff44ccff, kAlarm = 0xffff0000, kBattery = 0xff0000ff;

// States 2, 3, 6 and 7 of the table above: battery, battery low and the two rechargeable states.
bool Charged(int state) { return state == 2 || state == 3 || state == 6 || state == 7; }

// The first line of a file (at most 79 characters); false when it can't be opened or read.
bool FirstPowerLine(const char* path, char (&line)[80], bool* closed) {
  FILE* f = pxos::Fopen(path, "r");
  if (f == nullptr) return false;
  const bool read = fgets(line, sizeof(line), f) != nullptr;
  // The close result goes to *closed separately, and the read result is returned even when closing
  // failed.
  const bool ok = fclose(f) == 0;
  if (closed != nullptr) *closed = ok;
  return read;
}
}  // namespace

void UpdatePowerState(tPowerState state) {
  // Any state outside 0 to 7 shows as entry 0.
  const int s = state >= 0 && state <= 7 ? static_cast<int>(state) : 0;
  // States 3 to 5 are alarms in red on row 9; state 4, for example, shows "Shutting down" there.
  // State 1 instead shows "Power Source: External" on row 7.
  if (s >= 3 && s <= 5) {
    DrawLine(power_event_name[s], 9, kAlarm);
  } else {
    DrawLine(power_event_name[s], 7, kPowerLinesStatus);
  }
  if (Charged(s)) DisplayBatteryLevel();
}

void DisplayBatteryLevel() {
  // Checks the stored powerState_, not the state just drawn, so if the two differ the battery row
  // 8 is erased.
  if (!Charged(powerState_)) {
    EraseLines(8);
    return;
  }
  char line[80];
  bool closed = true;
  if (!FirstPowerLine(kVoltageFile, line, &closed)) {
    DrawError("Error! Can't read vBatt", 12);
    return;
  }
  if (!closed) {
    DrawError("Error! Problem closing file!", 12);
    return;
  }
  const size_t n = strlen(line);
  if (n > 0 && line[n - 1] == '\n') line[n - 1] = '\0';  // only a newline: a digit is never cut
  DrawLine(Glib::ustring("Battery Level: ") + line + " millivolts", 8, kPowerLinesStatus);
}

void* BatteryThread(void*) {
  CDebugMPI debug(0x400);
  debug.SetDebugLevel(kDbgLvlVerbose);
  CKernelMPI kernel;
  LiveScope live;
  for (;;) {
    kernel.TaskSleep(1000);  // the only place the task may be cancelled
    // Nothing is polled until the menu is shown and set-up succeeded, the same rule MayDraw
    // applies.
    if (!showBattery || CPowerTest::stInit != 0) continue;
    UpdatePowerState(static_cast<tPowerState>(powerState_.load()));
    pxos::System(kAdcCommand);
    char line[80];
    if (FirstPowerLine(kAdcFile, line, nullptr)) {
      const int adc = atoi(line);
      // Thresholds on the ADC reading: above 3255 means absent, 1700 or less means charging, and
      // anything between means present (2000 gives "present"). The trailing spaces cover longer
      // earlier text on row 10.
      const char* text = adc > 3255    ? "Master Battery not present           "
                         : adc <= 1700 ? "Master Battery present and charging  "
                                       : "Master Battery present              ";
      DrawLine(text, 10, kBattery);
    }
    // Gives -1 when there is no GPIO helper. Any non-zero value, errors included, is drawn as not
    // present.
    const int slave = gpioUtil_ != nullptr ? gpioUtil_->GetBitValue(kSlaveBatteryPin) : -1;
    if (slave < 0) debug.DebugOut(kDbgLvlVerbose, "***ERROR! Unable to get Slave Battery stat %d \n", slave);
    DrawLine(slave == 0 ? "Slave Battery present               " : "Slave Battery not present           ", 11,
             kBattery);
  }
  return nullptr;
}
