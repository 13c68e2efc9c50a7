// The backlight and ADC calibration: the menu loop, the four operations and the stores.
#include "hwtests/touch/BacklightCal.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ShellWord.h"
#include "globals/Globals.h"
#include "hwtests/ResultLine.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// The two event families taken; the 2 given to IEventListener in the constructor is this array's
// length.
const unsigned long kBLCalHandledEvents[] = {kAllButtonEvents, kAllTollgateEvents};
const char kInstruction1[] = "Press <Home> to return to MAIN MENU";
// The automatic calibration's verdict file, polled by GetBLCalResult; Result also shows its first
// line after the automatic and the manual backlight runs.
const char kFileName_BLCalResult[] = "/tmp/BLCalResult";
// The backlight brightness file: the manual calibration reads its level here, Result writes 511
// back to it, and WriteBLCalDataToNor probes it to choose the form of the stored value.
const char kFileName_BLCalData[] = "/sys/class/backlight/px2000-pwm-bl/brightness";
const char kFileName_ManualBLCalScript[] = "BackLightCal.sh";
const char kFileName_ManualADCCalScript[] = "ManADCCal.sh";
const char kFileName_ManADCCalResult[] = "/tmp/ManADCCalResult";
const unsigned long kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kBacklightCalGreen = 0xFF00FF00,
                    kBacklightCalRed = 0xFFFF0000, kBacklightCalInstruction = 0xFF44CC00;

// Home reports the Menu bit on SLAT and ZUK boards: both end a wait.
bool IsHome(unsigned long keys) { return keys == 0x10000 || keys == 0x100; }
}  // namespace

CBacklightCal::CBacklightCal(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kBLCalHandledEvents, 2),
      mProto(displayHandle, debounce),
      testActive_(false),
      mWaitTerminate(false) {}

CBacklightCal::~CBacklightCal() { mProto.events.UnregisterEventListener(this); }

// Clears pending keys after drawing the menu and before registering, so a key from the previous
// screen cannot start an operation; then blocks in ProcessButtonEvents.
int CBacklightCal::Activate() {
  mProto.PrepareScreen(kFontSize);
  DisplayBLCalMenu();
  mProto.pending = 0;
  testActive_ = false;
  mProto.events.RegisterEventListener(this, 0);
  return ProcessButtonEvents();
}

void CBacklightCal::Deactivate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "BacklightCal.cpp", "Deactivate");
  mProto.events.UnregisterEventListener(this);
  mProto.PostEndOfTest();
}

// Does no work on the event thread: the message goes to mProto.StoreEvent, and the loops on the
// main thread read keys through TakePending.
tEventStatus CBacklightCal::Notify(const IEventMessage& msg) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "BacklightCal.cpp", "Notify", 73);
  mProto.StoreEvent(msg);
  mProto.debug.DebugOut(kDbgLvlVerbose, "ButtonState: 0x%x, ButtonTransition: 0x%x, waitTerminate: %d\n",
                        static_cast<unsigned>(mProto.buttonState), static_cast<unsigned>(mProto.buttonTransition),
                        static_cast<int>(mWaitTerminate));
  return kEventStatusOK;
}

void CBacklightCal::DisplayLine(unsigned long color, int line, Glib::ustring text) {
  mProto.font.SetFontColor(color);
  int x = 0, y = line * mProto.LineHeight();
  mProto.font.DrawString(text, x, y, &mProto.surface);
  mProto.Invalidate();
}

void CBacklightCal::ClearDisplay() { mProto.ClearDisplay(); }

void CBacklightCal::DisplayBLCalMenu() {
  tFontSurf& s = mProto.surface;
  CUtil::MakeSolidColor(s.width, s.height, s.pitch, s.buffer, kBlack, 0);
  DisplayLine(kWhite, 0, "Backlight and ADC Calibration");
  DisplayLine(kWhite, 2, "<Up>     Auto Backlight and ADC Calibration");
  DisplayLine(kWhite, 3, "<Down> Manual Backlight Calibration");
  DisplayLine(kWhite, 4, "<Left>    Manual ADC Calibration");
  DisplayLine(kWhite, 5, "<Right>  Backlight Test");
  DisplayLine(kBacklightCalInstruction, 13, kInstruction1);
}

// Main-thread state loop, 100 ms per pass. In the menu state a key selects an operation, which
// runs to its end inside the switch; the manual backlight and manual ADC runs then set
// mWaitTerminate so their verdict stays until Home redraws the menu. The automatic run and the
// backlight test wait for Home themselves, so they leave mWaitTerminate false.
int CBacklightCal::ProcessButtonEvents() {
  for (;;) {
    if (testActive_) {
      mProto.kernel.TaskSleep(100);
      continue;
    }
    const unsigned long keys = mProto.TakePending();
    if (!mWaitTerminate) {
      if (IsHome(keys)) {
        Deactivate();
        return 0;
      }
      // Keys are compared whole: a combination such as 0x3 matches no case and is ignored.
      switch (keys) {
        case 0x1:
          testActive_ = true;
          ExecAutoBacklightCal();
          pxos::System("fbctrl /dev/fb0 set blank 1");
          break;
        case 0x2:
          testActive_ = true;
          ExecManualBacklightCal();
          mProto.debug.DebugOut(kDbgLvlVerbose, "Return from ManBakCal, testActive_: %d\n",
                                static_cast<int>(testActive_));
          pxos::System("fbctrl /dev/fb0 set blank 1");
          mWaitTerminate = true;
          break;
        case 0x4:
          testActive_ = true;
          ExecBacklightTest();
          pxos::System("fbctrl /dev/fb0 set blank 1");
          break;
        case 0x8:
          testActive_ = true;
          ExecManualADCCal();
          pxos::System("fbctrl /dev/fb0 set blank 1");
          mWaitTerminate = true;
          break;
        case 0xC000: mProto.PowerOff(); break;
        default: break;
      }
    } else if (IsHome(keys)) {
      ClearDisplay();
      DisplayBLCalMenu();
      mWaitTerminate = false;
    } else if (keys == 0xC000) {
      mProto.PowerOff();
    }
    mProto.kernel.TaskSleep(100);
  }
}

// Home redraws the menu, clears testActive_ and ends the operation. Power-off whitens the screen,
// then runs sync and poweroff; if either command fails the operation ends without the menu, and if
// both succeed false is returned so polling goes on. Any other key returns false.
bool CBacklightCal::PollHomeOrPowerOff(unsigned long keys) {
  if (IsHome(keys)) {
    DisplayBLCalMenu();
    testActive_ = false;
    return true;
  }
  if (keys != 0xC000) return false;
  tFontSurf& s = mProto.surface;
  CUtil::MakeSolidColor(s.width, s.height, s.pitch, s.buffer, kWhite, 0);
  mProto.Invalidate();
  if (pxos::System("sync") != 0) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to run sync command\n");
    testActive_ = false;
    return true;
  }
  if (pxos::System("poweroff") != 0) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to shutdown system\n");
    testActive_ = false;
    return true;
  }
  return false;
}

void CBacklightCal::WhiteScreen(const char* text) {
  tFontSurf& s = mProto.surface;
  CUtil::MakeSolidColor(s.width, s.height, s.pitch, s.buffer, kWhite, 0);
  DisplayLine(kBlack, 2, text);
  DisplayLine(kBlack, 13, kInstruction1);
}

// The old verdict file is removed and an empty one created so no earlier PASS is read; an empty
// file reads as 3, which like 2 keeps the 1 ms poll going until PASS, FAIL or Home. A PASS runs
// pxd before its verdict.
void CBacklightCal::ExecAutoBacklightCal() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "BacklightCal.cpp", "ExecAutoBacklightCal");
  WhiteScreen("Auto backlight & ADC calibration in progress ... ");
  pxos::System((std::string("rm -f ") + kFileName_BLCalResult).c_str());
  FILE* f = CUtil::CreateResultFile(kFileName_BLCalResult);
  const bool created = f != nullptr && fclose(f) == 0;
  if (!created) {
    DisplayResult(false);
  } else {
    for (;;) {
      mProto.kernel.TaskSleep(1);
      if (PollHomeOrPowerOff(mProto.TakePending())) return;
      const int result = GetBLCalResult();
      if (result == 0) {
        pxos::System("pxd");
        DisplayResult(true);
        break;
      }
      if (result == 1) {
        DisplayResult(false);
        break;
      }
    }
  }
  for (;;) {  // the verdict stays until Home
    mProto.kernel.TaskSleep(1);
    if (PollHomeOrPowerOff(mProto.TakePending())) return;
  }
}

// Looks only at the first line, up to 79 characters, by prefix, so "PASSED" counts as PASS. A
// missing file is 2; an unreadable, blank or other first line is 3.
int CBacklightCal::GetBLCalResult() {
  FILE* f = pxos::Fopen(kFileName_BLCalResult, "r");
  if (f == nullptr) return 2;
  char line[80] = "";
  const bool read = fgets(line, sizeof(line), f) != nullptr;
  fclose(f);
  if (!read || line[0] == '\n' || line[0] == '\0') return 3;
  mProto.debug.DebugOut(kDbgLvlVerbose, "BL Cal result file content: %s\n", line);
  if (strncmp(line, "PASS", 4) == 0) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "BL Calibration Completed Successfuly!\n");
    return 0;
  }
  if (strncmp(line, "FAIL", 4) == 0) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "Error! BL Calibration Failed!\n");
    return 1;
  }
  mProto.debug.DebugOut(kDbgLvlVerbose, "BL Calibration in progress ... !\n");
  return 3;
}

// A nonzero script status, an unreadable or out-of-range level, or a refused store each shows the
// failure verdict; testActive_ is cleared here because nothing inside waits for Home.
void CBacklightCal::ExecManualBacklightCal() {
  const Glib::ustring script = SparvoShell::ShellWord(CUtil::GetAppPath() + kFileName_ManualBLCalScript);
  int level = 0;
  if (pxos::System(script.c_str()) != 0) {
    DisplayResult(false);
  } else if (ReadBLCalData(level) != 0) {
    DisplayResult(false);
  } else {
    // A store the tool refused is a failed calibration, not a completed one.
    DisplayResult(WriteBLCalDataToNor(level) == 0);
  }
  testActive_ = false;
}

// Takes the first line with atoi, so text without leading digits yields 0, which passes; the range
// is 0 to 511 inclusive, and "600" is rejected after level has already been set to 600.
int CBacklightCal::ReadBLCalData(int& level) {
  FILE* f = pxos::Fopen(kFileName_BLCalData, "r");
  if (f == nullptr) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to open file: %s\n", kFileName_BLCalData);
    return 1;
  }
  char line[80];
  const bool read = fgets(line, sizeof(line), f) != nullptr;
  fclose(f);
  if (!read) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to read file: %s\n", kFileName_BLCalData);
    return 1;
  }
  mProto.debug.DebugOut(kDbgLvlVerbose, "BL Cal data file content: %s\n", line);
  level = atoi(line);
  mProto.debug.DebugOut(kDbgLvlVerbose, "Extracted cal val [0, 511] %d\n", level);
  if (level < 0 || level > 511) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Invalid backlight setting: %d\n", level);
    return 1;
  }
  return 0;
}

// Both fputs and fclose are checked, so a failure while flushing on close also returns 1.
int CBacklightCal::WriteBLCalData(const char* text) {
  FILE* f = pxos::Fopen(kFileName_BLCalData, "w");
  if (f == nullptr) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to open file: %s\n", kFileName_BLCalData);
    return 1;
  }
  const bool written = fputs(text, f) >= 0;
  const bool closed = fclose(f) == 0;
  if (!written || !closed) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to write file: %s\n", kFileName_BLCalData);
    return 1;
  }
  return 0;
}

// When the probe opens, the level becomes level / 2 - 128 with truncating division: 511 gives 127,
// 300 gives 22, 0 gives -128. Otherwise the level is stored unchanged.
int CBacklightCal::WriteBLCalDataToNor(int level) {
  // Newer kernels expose the brightness file: the record then keeps the level as a signed
  // byte. Opened for writing without truncation, as a probe (a regular file on the host).
  int value = level;
  const int fd = pxos::Open(kFileName_BLCalData, O_WRONLY);
  if (fd >= 0) {
    value = level / 2 - 128;
    close(fd);
  } else {
    mProto.debug.DebugOut(kDbgLvlVerbose, "Unable to open file %s so must be old version\n", kFileName_BLCalData);
  }
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "BacklightCal.cpp", "WriteBLCalDataToNor");
  char command[64];
  snprintf(command, sizeof(command), "mfgdata set bl %d", value);
  mProto.debug.DebugOut(kDbgLvlVerbose, "Set BL cmd: %s\n", command);
  const int status = pxos::System(command);
  mProto.debug.DebugOut(kDbgLvlVerbose, "Cmd return: %d\n", status);
  pxos::System("pxd");
  return status == 0 ? 0 : 1;
}

// The backlight runs restore 511 first; the ADC run does not. The verdict goes on row 7 in green
// or red, and row 8 shows the result file's line only when ReadResultLine succeeds with a limit of
// 39.
void CBacklightCal::Result(bool pass, const char* file, bool restoreBacklight) {
  if (restoreBacklight) WriteBLCalData("511");
  tFontSurf& s = mProto.surface;
  CUtil::MakeSolidColor(s.width, s.height, s.pitch, s.buffer, kBlack, 0);
  const unsigned long color = pass ? kBacklightCalGreen : kBacklightCalRed;
  const char* verdict = pass ? "Calibration Completed Successfully!" : "Calibration Failed!";
  DisplayLine(color, 7, verdict);
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s\n", verdict);
  std::string line;
  if (ReadResultLine(file, 39, line, mProto.debug)) DisplayLine(color, 8, line);
  DisplayLine(kBacklightCalInstruction, 13, "Press <Home> to return to PREVIOUS MENU");
}

void CBacklightCal::DisplayResult(bool pass) { Result(pass, kFileName_BLCalResult, true); }

void CBacklightCal::DisplayManADCResult(bool pass) { Result(pass, kFileName_ManADCCalResult, false); }

// The script's exit status alone decides the verdict.
void CBacklightCal::ExecManualADCCal() {
  const Glib::ustring script = SparvoShell::ShellWord(CUtil::GetAppPath() + kFileName_ManualADCCalScript);
  mProto.debug.DebugOut(kDbgLvlVerbose, "\n\nManualADCCal Path: %s\n\n", script.c_str());
  const int status = pxos::System(script.c_str());
  DisplayManADCResult(status == 0);
  testActive_ = false;
}

// The backlight is set to 2 for the measurement. Home is checked here first so that setting 3 is
// restored; PollHomeOrPowerOff then only acts on power-off, since Home never reaches it.
void CBacklightCal::ExecBacklightTest() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "BacklightCal.cpp", "ExecBacklightTest");
  pxos::System("pxd-ctrl set backlight 2");
  WhiteScreen("Please take backlight measurement...... ");
  for (;;) {
    mProto.kernel.TaskSleep(1);
    const unsigned long keys = mProto.TakePending();
    if (IsHome(keys)) {
      DisplayBLCalMenu();
      testActive_ = false;
      pxos::System("pxd-ctrl set backlight 3");
      return;
    }
    if (PollHomeOrPowerOff(keys)) return;
  }
}
