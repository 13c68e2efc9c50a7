// The LCD & Touch menu: its screen, its loop and the nested tests it owns.
#include "hwtests/touch/LCDTouch.h"

#include <cstdio>

#include "ShellWord.h"
#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "hwtests/touch/LCDTest.h"
#include "hwtests/touch/OpticalTouchTest.h"
#include "hwtests/touch/TSCal.h"
#include "hwtests/touch/TouchResistance.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// Button and tollgate events are the two types this listener takes; the 2 given to IEventListener
// is this array's length.
const unsigned long kLCDTouchButtonTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
// Both commands are only the player's path and a space; the movie path, passed through ShellWord,
// is appended after it.
const char kExecTouchLinearityCmd[] = "/PX/Base/Flash/bin/saplayer ";
const char kExecRMSTestCmd[] = "/PX/Base/Flash/bin/saplayer ";
const char kFileName_TouchLinearitySwf[] = "LinearityTest.swf";
const char kFileName_TouchLinearityTuvaSwf[] = "LinearityTestTuva.swf";
const char kFileName_RMSTestSwf[] = "RMS_test.swf";
const char kFileName_RMSTestTuvaSwf[] = "RMS_testTuva.swf";
// ExecRMSTest creates this file before the RMS movie starts, and Combined reads the outcome from
// it with GetResultFromFile.
const char kFileName_RMSTestResult[] = "/tmp/RMSTestResult";
const char kButtonTerminateTest_Name[] = "<Home>";
// Lists the script's permission field and counts lines containing x; grep exits with 0 only when
// one matches, so a missing or non-executable script gives a nonzero status, which DisplayMenu
// reads as no manufacturing mode.
const char kMfgModeProbe[] = "ls -al /usr/bin/mfgmode.sh | cut -d ' ' -f1 | grep -c x";
const unsigned long kLCDTouchWhite = 0xFFFFFFFF, kLCDTouchInstruction = 0xFF44CC00;
}  // namespace

CLCDTouch::CLCDTouch(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kLCDTouchButtonTestHandledTypes, 2),
      mProto(displayHandle, debounce),
      mBrightness(mProto.display.GetBrightness(0)),
      mContrast(mProto.display.GetContrast(0)),
      mfgModeAvailable_(false),
      mLcdTest(nullptr),
      mTsCal(nullptr),
      mTouchResistance(nullptr),
      mOpticalTouchTest(nullptr),
      mSubScreen(false),
      mCombinedMode(0) {
  // A missing configuration or a failed read gives mode 0; only 2 and 3 are kept, so a stored 1 or
  // 5 also becomes 0 and hides the combined entry.
  int mode = 0;
  if (gSysConfig == nullptr || gSysConfig->GetLCD_combined_test(mode) != 0) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "LCD combined test flag loading error \n");
    mode = 0;
  }
  mCombinedMode = mode == 2 || mode == 3 ? mode : 0;
}

// Unregistered first so no event reaches this object while it is torn down; deleting a test
// pointer that was never set is a no-op.
CLCDTouch::~CLCDTouch() {
  mProto.events.UnregisterEventListener(this);
  delete mLcdTest;
  delete mTsCal;
  delete mTouchResistance;
  delete mOpticalTouchTest;
}

// Blocks: after drawing and registering it runs ProcessButton, which returns 0 only when a back
// key leaves the menu. Pending keys are cleared before registering so nothing stored earlier is
// taken as a choice.
int CLCDTouch::Activate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Activating LCDTouch menu\n");
  mProto.pending = 0;
  mProto.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n",
                        static_cast<int>(mProto.display.GetPitch(mProto.displayHandle)));
  mProto.debug.DebugOut(kDbgLvlVerbose, "setting alpha to %d%%\n", static_cast<int>(mProto.alpha));
  mProto.debug.DebugOut(kDbgLvlVerbose, "setting font attributes ...\n");
  mProto.PrepareScreen(kFontSize);
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to display menu\n");
  DisplayMenu();
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to RegisterEventListener\n");
  mProto.events.RegisterEventListener(this, 0);
  return ProcessButton();
}

// Stops event delivery to this menu, then posts the end of the test through the protocol.
void CLCDTouch::Deactivate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "LCDTouch.cpp", "Deactivate");
  mProto.events.UnregisterEventListener(this);
  mProto.PostEndOfTest();
}

// Runs when an event arrives: StoreEvent records it in the protocol state, including the
// buttonState and buttonTransition logged below, and ProcessButton later takes keys through
// TakePending. Every event gets kEventStatusOK.
tEventStatus CLCDTouch::Notify(const IEventMessage& msg) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "LCDTouch.cpp", "Notify", 107);
  mProto.debug.DebugOut(kDbgLvlVerbose, "CButtonTest --- Event Type = 0x%x, ",
                        static_cast<unsigned>(msg.GetEventType()));
  mProto.StoreEvent(msg);
  mProto.debug.DebugOut(kDbgLvlVerbose, "CButtonTest -- buttonState: 0x%x, buttonTransition: 0x%x\n",
                        static_cast<unsigned>(mProto.buttonState), static_cast<unsigned>(mProto.buttonTransition));
  return kEventStatusOK;
}

// Text row `line` is drawn at y = line times the line height, from the left edge, and the surface
// is invalidated at once.
void CLCDTouch::DisplayLine(unsigned long color, int line, Glib::ustring text) {
  mProto.font.SetFontColor(color);
  int x = 0, y = line * mProto.LineHeight();
  mProto.font.DrawString(text, x, y, &mProto.surface);
  mProto.Invalidate();
}

void CLCDTouch::ClearDisplay() { mProto.ClearDisplay(); }

void CLCDTouch::DisplayMenu() {
  // The probe runs at every redraw, so the calibration entry and key 0x2 follow the script's state
  // at the last redraw.
  mfgModeAvailable_ = pxos::System(kMfgModeProbe) == 0;
  // Platform families 2 and 3 label the keys with volume names; other families use letters.
  const bool keyNames = gPlatformFamily == 2 || gPlatformFamily == 3;
  const char* rms = keyNames ? "<Vol-Up>       RMS Test" : "<A>              RMS Test";
  const char* three = keyNames ? "<Vol-Down>   Combined Calibration, RMS and Linearity Test"
                               : "<B>              Calibration+RMS+Linearity";
  const char* two =
      keyNames ? "<Vol-Down>   Combined Calibration and RMS Test" : "<B>              Calibration+RMS Test";
  mProto.font.SetFontColor(kLCDTouchWhite);
  int line = 0;
  auto draw = [&](const char* text, int row) {
    int x = 0, y = row * mProto.LineHeight();
    mProto.font.DrawString(text, x, y, &mProto.surface);
  };
  draw("LCD & Touch Screen Tests", 0);
  draw("<Up>            LCD Test", 2);
  // Entries after the LCD test take consecutive rows from 3, so hidden ones leave no gap: with no
  // manufacturing mode on a family other than 3, linearity is row 3, RMS row 4 and the combined
  // entry row 5.
  line = 3;
  if (mfgModeAvailable_) draw("<Down>        Touch Screen Calibration", line++);
  draw("<Left>           Touch Screen Linearity", line++);
  if (gPlatformFamily == 3) draw("<Right>         Optical Touch Test", line++);
  draw(rms, line++);
  // Same guard as Combined, so the entry is shown exactly when its keys run something.
  if (gVestrimaCIP == 0 && mCombinedMode != 0) draw(mCombinedMode == 3 ? three : two, line++);
  mProto.FullBacklight();
  mProto.font.SetFontColor(kLCDTouchInstruction);
  // The instruction sits on row 13 on screen size 1 and row 14 otherwise, the same row
  // DisplayTestResult uses.
  draw((Glib::ustring("Press ") + kButtonTerminateTest_Name + " to return to MAIN MENU").c_str(),
       gScreenSize == 1 ? 13 : 14);
  mProto.Invalidate();
}

// Replaces the whole surface with one solid colour, then draws the verdict at a third of the width
// on row 7 and the return instruction on the last row; callers set mSubScreen so a back key leaves
// this screen.
void CLCDTouch::DisplayTestResult(bool failed) {
  CUtil::MakeSolidColor(mProto.surface.width, mProto.surface.height, mProto.surface.pitch, mProto.surface.buffer,
                        0xFF000000, 0);
  mProto.font.SetFontColor(failed ? 0xFFFF0000 : 0xFF00FF00);
  int x = gWidth / 3, y = 7 * mProto.LineHeight();
  mProto.font.DrawString(failed ? "TEST FAILED" : "TEST PASSED", x, y, &mProto.surface);
  mProto.font.SetFontColor(kLCDTouchInstruction);
  x = 0;
  y = (gScreenSize == 1 ? 13 : 14) * mProto.LineHeight();
  mProto.font.DrawString(Glib::ustring("Press ") + kButtonTerminateTest_Name + " to return to PREVIOUS MENU", x, y,
                         &mProto.surface);
  mProto.Invalidate();
}

void CLCDTouch::ExecTouchLinearity() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Entering LINEARTY routine\n");
  // Screen sizes below 2 select the Tuva movie; the application path plus file name goes through
  // ShellWord as one word.
  const Glib::ustring command =
      Glib::ustring(kExecTouchLinearityCmd) +
      SparvoShell::ShellWord(CUtil::GetAppPath() +
                             (gScreenSize < 2 ? kFileName_TouchLinearityTuvaSwf : kFileName_TouchLinearitySwf));
  mProto.debug.DebugOut(kDbgLvlVerbose, "Command line %s \n", command.c_str());
  ClearDisplay();
  DisplayLine(kLCDTouchWhite, 7, "          Started Touch Linearity");
  mProto.debug.DebugOut(kDbgLvlVerbose, "Entering LINEARTY routine\n");
  // Blocks until the player exits; its status is only logged.
  const int status = pxos::System(command.c_str());
  mProto.debug.DebugOut(kDbgLvlVerbose, "Exiting linearity, return: %d \n", status);
}

// Each limit is fetched through a member-function pointer; screen class 1 swaps in the _L getters
// for both maximum absolute errors. A getter that fails or yields an empty value drops its pair,
// so with only Avg=5 and TouchToTarget=3 set the result is ?Avg=5\&TouchToTarget=3.
Glib::ustring CLCDTouch::RMSQuery(CSysConfig& config, int screenClass) {
  typedef int (CSysConfig::*Getter)(Glib::ustring&);
  const bool small = screenClass == 1;
  const struct {
    const char* name;
    Getter get;
  } params[] = {
      {"RMSALL=", &CSysConfig::GetRMSAllLimit},
      {"Avg=", &CSysConfig::GetRMSAvgLimit},
      {"MaxAbsErrX=", small ? &CSysConfig::GetRMSMaxAbsErrLimitX_L : &CSysConfig::GetRMSMaxAbsErrLimitX},
      {"MaxAbsErrY=", small ? &CSysConfig::GetRMSMaxAbsErrLimitY_L : &CSysConfig::GetRMSMaxAbsErrLimitY},
      {"TouchToTarget=", &CSysConfig::GetRMSTouchToTargetLimit},
  };
  Glib::ustring query;
  for (const auto& p : params) {
    Glib::ustring value;
    if ((config.*p.get)(value) != 0 || value.empty()) continue;
    query += query.empty() ? "?" : "\\&";  // the shell passes the ampersand through
    query += Glib::ustring(p.name) + value;
  }
  return query;
}

void CLCDTouch::ExecRMSTest() {
  // The result file is created and closed before the movie starts; if either step fails the
  // failure screen is shown and nothing runs.
  FILE* result = CUtil::CreateResultFile(kFileName_RMSTestResult);
  if (result == nullptr || fclose(result) != 0) {
    DisplayTestResult(true);
    return;
  }
  ClearDisplay();
  DisplayLine(kLCDTouchWhite, 7, "          Starting RMS Test");
  Glib::ustring command =
      Glib::ustring(kExecRMSTestCmd) +
      SparvoShell::ShellWord(CUtil::GetAppPath() + (gScreenSize < 2 ? kFileName_RMSTestTuvaSwf : kFileName_RMSTestSwf));
  // Limits are appended only when a configuration exists, right after the movie path.
  if (gSysConfig != nullptr) command += RMSQuery(*gSysConfig, gScreenSize);
  mProto.debug.DebugOut(kDbgLvlVerbose, "RMS Test Startup String: %s\n", command.c_str());
  pxos::System(command.c_str());
}

// fbctrl sets blank 0 on /dev/fb0 before the tool runs and blank 1 after it and the result screen.
int CLCDTouch::Calibrate() {
  pxos::System("fbctrl /dev/fb0 set blank 0");
  Glib::ustring options;
  if (gSysConfig != nullptr) gSysConfig->GetCalib_Opts(options);
  // This string is only logged; the tool actually run is the one under gAppPath.
  const Glib::ustring local = "new-calib -m -w " + options;
  mProto.debug.DebugOut(kDbgLvlVerbose, "\n\n\nCalibration Command Line local path.... %s\n\n", local.c_str());
  const Glib::ustring command =
      SparvoShell::ShellWord(std::string(gAppPath != nullptr ? gAppPath : "") + "/new-calib") + " -m -w " + options;
  mProto.debug.DebugOut(kDbgLvlVerbose, "\n\n\nCalibration Command Line %s\n\n", command.c_str());
  const int status = pxos::System(command.c_str());
  DisplayTestResult(status != 0);
  // Set so the next back key in ProcessButton returns from the result screen to the menu.
  mSubScreen = true;
  pxos::System("fbctrl /dev/fb0 set blank 1");
  return status;
}

void CLCDTouch::Back() {
  ClearDisplay();
  DisplayMenu();
  mSubScreen = false;
}

// Runs calibration (only with manufacturing mode), RMS and, in mode 3, linearity, stopping at the
// first failure with the failure screen shown and mSubScreen set; full success goes straight back
// to the menu.
void CLCDTouch::Combined() {
  if (gVestrimaCIP != 0 || mCombinedMode == 0) return;
  if (mfgModeAvailable_ && Calibrate() != 0) {
    DisplayTestResult(true);
    mSubScreen = true;
    return;
  }
  ExecRMSTest();
  // A missing utility object counts as a failure, as does any nonzero result read from the file.
  if (gUtil == nullptr || gUtil->GetResultFromFile(kFileName_RMSTestResult) != 0) {
    DisplayTestResult(true);
    mSubScreen = true;
    return;
  }
  if (mCombinedMode == 3) ExecTouchLinearity();
  Back();
}

// Polls once per one-tick sleep and returns only through the back keys. Keys are matched as one
// whole value, so two keys taken together match no case except 0xC000, which is 0x8000 and 0x4000
// at once and powers off.
int CLCDTouch::ProcessButton() {
  for (;;) {
    mProto.kernel.TaskSleep(1);
    const unsigned long keys = mProto.TakePending();
    if (keys == 0) continue;
    // On a result or test screen only the back keys and power-off act; every other key is dropped.
    if (mSubScreen) {
      if (keys == 0x10000 || keys == 0x100) {
        Back();
      } else if (keys == 0xC000) {
        mProto.PowerOff();
      }
      continue;
    }
    switch (keys) {
      case 0x1:
        // Nested tests are created on first use and kept, so later choices reuse the same object
        // until the destructor deletes it.
        if (mLcdTest == nullptr) mLcdTest = new CLCDTest(mProto.displayHandle, mProto.debounce);
        mLcdTest->Activate();
        mSubScreen = true;
        break;
      case 0x2:
        // Ignored unless the last DisplayMenu found manufacturing mode, matching the hidden menu
        // entry.
        if (!mfgModeAvailable_) break;
        // With gVestrimaCIP set the nested calibration screen is used and the menu redrawn after
        // it; otherwise the external tool runs and its result screen is left up.
        if (gVestrimaCIP != 0) {
          if (mTsCal == nullptr) mTsCal = new CTSCal(mProto.displayHandle, mProto.debounce);
          mTsCal->Activate();
          ClearDisplay();
          DisplayMenu();
        } else {
          Calibrate();
        }
        break;
      case 0x4:
        // Only platform family 3 shows and runs the optical test.
        if (gPlatformFamily != 3) break;
        if (mOpticalTouchTest == nullptr)
          mOpticalTouchTest = new COpticalTouchTest(mProto.displayHandle, mProto.debounce);
        mOpticalTouchTest->Activate();
        ClearDisplay();
        DisplayMenu();
        break;
      case 0x8:
        // Linearity and RMS return straight to the menu; their outcome is not shown here.
        ExecTouchLinearity();
        Back();
        break;
      case 0x10:
      case 0x8000:
        ExecRMSTest();
        Back();
        break;
      case 0x20:
      case 0x4000: Combined(); break;
      case 0x10000:
      case 0x100:
        // The nested LCD, calibration and resistance tests that exist are deactivated before this
        // menu, and 0 goes back through Activate.
        if (mLcdTest != nullptr) mLcdTest->Deactivate();
        if (mTsCal != nullptr) mTsCal->Deactivate();
        if (mTouchResistance != nullptr) mTouchResistance->Deactivate();
        Deactivate();
        return 0;
      case 0xC000: mProto.PowerOff(); break;
      default: break;
    }
  }
}
