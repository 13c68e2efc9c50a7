// The touch-screen calibration: the movie, the calibration file's backup, default and restore,
// and the record's copy.
#include "hwtests/touch/TSCal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ShellWord.h"
#include "globals/Globals.h"
#include "mfg/MfgData.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// Button and tollgate event classes; the 2 in the constructor matches this array's length.
const unsigned long kTSCalHandledEvents[] = {kAllButtonEvents, kAllTollgateEvents};
// The touch driver's calibration file; with "_prev" appended it names the backup kept during a
// calibration.
const char kFileName_TSCalData[] = "/flags/pointercal";
const char kFileName_TSCalResult[] = "/tmp/TSCalResult";
const char kExecTSCalCmd0[] = "/PX/Base/Flash/bin/saplayer ";
const char kFileName_IncludedTSCalSwf[] = "/PX/Base/SLAT/Calibrate.swf";
const char kFileName_TSCalSwf[] = "calibrate.swf";
const char kFileName_TSCalSwfArg[] = "?mfgmode=2";
// The seven factory default integers written to the calibration file, and loaded with setcal,
// while the movie runs.
const char kTSCalDefault[] = "-29676 -170 25786444 -632 -26927 21441222 65536";
const char kSysCmdError[] = "Error! unable to execute sys cmd: %s\n";
const char kDriverError[] = "Error! unable restart touchscreen driver\n";
const unsigned long kRed = 0xFFFF0000, kTSCalGreen = 0xFF00FF00, kHomeGreen = 0xFF44CC00;
const int kValues = 7;
}  // namespace

CTSCal::CTSCal(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kTSCalHandledEvents, 2), mProto(displayHandle, debounce) {
  mProto.pending = 0;
}

CTSCal::~CTSCal() { mProto.events.UnregisterEventListener(this); }

// Blocks: CalibrateTS runs once, then ExecTSCal waits for Home or Menu, then Deactivate.
int CTSCal::Activate() {
  mProto.PrepareScreen(kFontSize);
  mProto.events.RegisterEventListener(this, 0);
  ExecTSCal();
  return 0;
}

void CTSCal::ExecTSCal() {
  CalibrateTS();
  for (;;) {
    mProto.kernel.TaskSleep(10);
    // Read, not taken: the next message replaces it.
    const unsigned long keys = mProto.pending;
    // The calibration result stays on screen until Home or Menu; power-off is checked on each 10
    // ms turn.
    if (keys == kTollgateHome || keys == kTollgateMenu) break;
    if (keys == kTollgatePowerOff) mProto.PowerOff();
  }
  Deactivate();
}

void CTSCal::Deactivate() {
  mProto.events.UnregisterEventListener(this);
  mProto.PostEndOfTest();
}

tEventStatus CTSCal::Notify(const IEventMessage& msg) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "TSCal.cpp", "Notify", 81);
  mProto.StoreEvent(msg);
  mProto.debug.DebugOut(kDbgLvlVerbose, "ButtonState: 0x%x, ButtonTransition: 0x%x\n",
                        static_cast<unsigned>(mProto.buttonState), static_cast<unsigned>(mProto.buttonTransition));
  return kEventStatusOK;
}

// Returns the shell status; on a nonzero status the error format is logged with the command as its
// %s argument.
int CTSCal::Run(const Glib::ustring& command, const char* error) {
  const int status = pxos::System(command.c_str());
  if (status != 0 && error != nullptr) mProto.debug.DebugOut(kDbgLvlImportant, error, command.c_str());
  return status;
}

// The backup is moved back over the calibration file and the driver reloads it; either failure is
// only logged.
void CTSCal::Restore() {
  const Glib::ustring data = kFileName_TSCalData;
  Run("mv -f " + data + "_prev  " + data, kSysCmdError);
  Run("setcal", kDriverError);
}

bool CTSCal::CalibrateTS() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "TSCal.cpp", "CalibrateTS");
  const Glib::ustring data = kFileName_TSCalData;
  const Glib::ustring backup = data + "_prev";
  Glib::ustring player = kExecTSCalCmd0;
  // The movie from the base image is used when ls finds it; otherwise the one beside the
  // application, its path quoted as a single shell word.
  if (pxos::System("ls /PX/Base/SLAT/Calibrate.swf") == 0)
    player += kFileName_IncludedTSCalSwf;
  else
    player += SparvoShell::ShellWord(CUtil::GetAppPath() + kFileName_TSCalSwf);
  player += kFileName_TSCalSwfArg;
  mProto.debug.DebugOut(kDbgLvlVerbose, "Exec TS Cal Cmd: %s\n", player.c_str());

  // Backup, default, read-back and the record write run only when gVestrimaCIP is 0; otherwise
  // only the movie runs.
  const bool store = gVestrimaCIP == 0;
  bool passed = false;
  // A single pass: each break skips to the failure branch below, which restores the backup.
  do {
    if (store) {
      FILE* result = CUtil::CreateResultFile(kFileName_TSCalResult);
      // Nothing has been moved yet, so this early return needs no restore.
      if (result == nullptr) {
        ClearDisplay();
        DisplayLine(kRed, 4, Glib::ustring("Error! Unable to open file: ") + kFileName_TSCalResult);
        DisplayLine(kRed, 2, "Touch Panel Calibration FAILED!");
        DisplayLine(kHomeGreen, 14, "Press <Home> to return to PREVIOUS MENU");
        return false;
      }
      fclose(result);
      // The result file starts as "USER ABORTED"; ReadTSCalResultFile passes only a first line
      // starting with "PASS", so this text counts as a failure unless it is replaced.
      pxos::System("echo USER ABORTED > /tmp/TSCalResult");
      // The current calibration becomes the backup; a failed move is only logged.
      Run("mv -f " + data + " " + backup, kSysCmdError);
      if (Run(Glib::ustring("echo ") + kTSCalDefault + " > " + data, kSysCmdError) != 0) break;
      if (pxos::System("setcal") != 0) {
        mProto.debug.DebugOut(kDbgLvlImportant, kDriverError);
        break;
      }
    }
    // A nonzero exit status from the movie fails the calibration and restores the backup.
    const int status = pxos::System(player.c_str());
    mProto.debug.DebugOut(kDbgLvlVerbose, "\n\nTSCal execute sys cmd retrn: %i\n\n", status);
    ClearDisplay();
    if (status != 0) {
      mProto.debug.DebugOut(kDbgLvlImportant, kSysCmdError, player.c_str());
      break;
    }
    if (store) {
      int values[kValues] = {0};
      // The file is read back after the movie, and its seven values go to the manufacturing record
      // before setcal reloads the driver.
      if (ReadTSCalDataFile(values) != 0 || WriteTSCalDataToNor(values) != 0) break;
      if (pxos::System("setcal") != 0) {
        mProto.debug.DebugOut(kDbgLvlImportant, kDriverError);
        break;
      }
      // The backup is removed only after the driver has loaded the new calibration.
      Run("rm -f " + backup, kSysCmdError);
    }
    passed = true;
  } while (false);

  if (passed) {
    pxos::System("killall saplayer");
    DisplayLine(kTSCalGreen, 2, "Touch Panel Calibration PASSED!");
  } else {
    Restore();
    DisplayLine(kRed, 2, "Touch Panel Calibration FAILED!");
  }
  DisplayLine(kHomeGreen, 14, "Press <Home> to return to PREVIOUS MENU");
  return passed;
}

int CTSCal::ReadTSCalDataFile(int* values) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "TSCal.cpp", "ReadTSCalDataFile");
  FILE* f = pxos::Fopen(kFileName_TSCalData, "r");
  if (f == nullptr) {
    DisplayLine(kRed, 4, Glib::ustring("Error! Unable to open file: ") + kFileName_TSCalData);
    return 1;
  }
  char line[80];
  const bool read = fgets(line, sizeof(line), f) != nullptr;
  fclose(f);
  if (!read) {
    DisplayLine(kRed, 4, Glib::ustring("Error! Unable to read file: ") + kFileName_TSCalData);
    return 1;
  }
  // Each number after the previous one's end and its one separator; a line with fewer than
  // seven numbers is refused rather than stored with made-up values.
  const char* p = line;
  // With the default line, the first call gives -29676, end stops at the space and p moves past
  // it; strtol skips further leading blanks itself, so several spaces still parse. A line "1 2 3"
  // fails at the fourth number.
  for (int i = 0; i < kValues; ++i) {
    char* end = nullptr;
    const long v = strtol(p, &end, 10);
    if (end == p) {
      DisplayLine(kRed, 4, Glib::ustring("Error! Unable to read file: ") + kFileName_TSCalData);
      return 1;
    }
    values[i] = static_cast<int>(v);
    mProto.debug.DebugOut(kDbgLvlVerbose, "CalData: %i\n", values[i]);
    // At the string's end p stays put, so the next call finds no digits and the line is refused.
    p = *end != '\0' ? end + 1 : end;
  }
  return 0;
}

int CTSCal::WriteTSCalDataToNor(int* values) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "TSCal.cpp", "WriteTSCalDataToNor");
  CMfgData mfgData;
  const char* step = "mfgData.Init()";
  // Each step runs only when the one before returned 0; the first nonzero result stops the chain
  // and its step name goes into the message, e.g. Update returning -3 shows "Error! mfgData.Update
  // () returned:  -3".
  int result = mfgData.Init();
  if (result == 0) {
    int previous[kValues] = {0};
    // The previous values are only logged; got is not tested.
    const int got = mfgData.GetTSCalData(previous);
    mProto.debug.DebugOut(kDbgLvlVerbose, "mfgData.GetTSCalData() returned %d\n", got);
    mProto.debug.DebugOut(kDbgLvlVerbose, "Previous TS Cal data: \n");
    for (int v : previous) mProto.debug.DebugOut(kDbgLvlVerbose, "%d\n", v);
    mProto.debug.DebugOut(kDbgLvlVerbose, "\n");
    if ((result = mfgData.SetMfgMode(true)) != 0) {
      step = "mfgData.SetMfgMode (true)";
    } else if ((result = mfgData.SetTSCalData(values)) != 0) {
      step = "mfgData.SetTSCalData (calData)";
    } else if ((result = mfgData.Update()) != 0) {
      step = "mfgData.Update ()";
    } else if ((result = mfgData.SetMfgMode(false)) != 0) {
      step = "mfgData.SetMfgMode (false)";
    } else if ((result = mfgData.Exit()) != 0) {
      step = "mfgData.Exit()";
    }
  }
  if (result == 0) return 0;
  char text[96];
  snprintf(text, sizeof(text), "Error! %s %s %d", step, "returned: ", result);
  DisplayLine(kRed, 4, text);
  return result;
}

int CTSCal::ReadTSCalResultFile() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "TSCal.cpp", "ReadTSCalResultFile");
  FILE* f = pxos::Fopen(kFileName_TSCalResult, "r");
  if (f == nullptr) {
    DisplayLine(kRed, 4, Glib::ustring("Error! Unable to open file: ") + kFileName_TSCalResult);
    return 1;
  }
  char line[80];
  const bool read = fgets(line, sizeof(line), f) != nullptr;
  fclose(f);
  if (!read) {
    DisplayLine(kRed, 4, Glib::ustring("Error! Unable to read file: ") + kFileName_TSCalResult);
    return 1;
  }
  mProto.debug.DebugOut(kDbgLvlVerbose, "TS Cal result file content: %s\n", line);
  // Only the first four characters are compared: "PASSED" passes, "USER ABORTED" fails.
  if (strncmp(line, "PASS", 4) == 0) return 0;
  DisplayLine(kRed, 4, "TS Calibration Failed!");
  return 1;
}

void CTSCal::DisplayLine(unsigned long color, int line, const Glib::ustring& text) {
  // Every drawn line is also written to the debug log.
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s\n", text.c_str());
  mProto.font.SetFontColor(color);
  int x = 0, y = line * mProto.LineHeight();
  mProto.font.DrawString(text, x, y, &mProto.surface);
  mProto.Invalidate();
}

// Black, without invalidation: the next line drawn shows it.
void CTSCal::ClearDisplay() {
  tFontSurf& s = mProto.surface;
  // The whole surface is filled: width by height pixels, with pitch passed along for the row
  // layout.
  CUtil::MakeSolidColor(s.width, s.height, s.pitch, s.buffer, 0xFF000000, 0);
}
