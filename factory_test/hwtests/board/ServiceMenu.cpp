// The service menu: key chords, the 10 ms loop, the timed removal and the operations.
#include "hwtests/board/ServiceMenu.h"

#include <string>

#include "Plovix/Tessel/ButtonMPI.h"
#include "ShellWord.h"
#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "hwtests/ResultLine.h"
#include "hwtests/board/BIDTest.h"
#include "pxos/CommandRunner.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// Two entries, matching the count of 2 given to IEventListener.
const unsigned long kServiceMenuButtonTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
const unsigned long kServiceMenuWhite = 0xFFFFFFFF, kServiceMenuGreen = 0xFF00FF00, kServiceMenuRed = 0xFFFF0000;
// The removal chord must go more than 2000 ms with no further button event before the loop
// deletes.
const unsigned long kRemovalDelayMs = 2000;

// One menu entry: its text in the key-name and the A/B layout ("" when the layout has none)
// and its row when not SD-booted (classes 2-4, class 1), then SD-booted (2-4, 1); -1: absent.
struct Entry {
  const char* keyNames;
  const char* ab;
  // DisplayMenu indexes this array with column = (SD-booted ? 2 : 0) + (screen size 1 ? 1 : 0); an
  // SD-booted unit with screen size 1 uses column 3.
  int rows[4];
  // An entry marked this way is drawn only when gPlatform is 3.
  bool zukOnly;
};
// Rows are given explicitly, so the order of the entries does not matter, but within one column no
// two entries may share a row or use the Home row.
const Entry kEntries[] = {
    {"<Vol-up + Left>     Program SPI boot for Zuk beta", "", {-1, -1, 2, 2}, false},
    {"<Vol-up + Up>       Reset Unit", "<A + Up>              Reset Unit", {2, 2, 3, 3}, false},
    {"<Vol-up + Down>   Toggle Toll Gate on boot",
     "<A + Down>          Toggle Toll Gate on boot",
     {3, 3, -1, -1},
     false},
    {"<Vol-up + Home>   Remove the Tollgate (hold btns for 2+ sec)",
     "<A + Home>          Remove the Tollgate",
     {4, 4, -1, -1},
     false},
    {"", "                              (hold btns for 2+ sec)", {-1, 5, -1, -1}, false},
    {"<Up>                     Make a Toll Gate Cart",
     "<Up>                     Make a Toll Gate Cart",
     {5, 6, -1, -1},
     false},
    {"<Down>                 Button Sensitivity Test",
     "<Down>                 Button Sensitivity Test",
     {6, 7, 4, 4},
     false},
    {"<Left>                    Line Drawing Test (Mr. Scribo)",
     "<Left>                    Line Drawing Test",
     {7, 8, 5, 5},
     false},
    {"", "                               (Mr. Scribo)", {-1, 9, -1, 6}, false},
    {"<Right>                  WiFi Test", "", {8, 10, 6, 7}, false},
    {"<Vol-up + Right>    Touch Screen Raw Test", "<Vol-up + Right>    Touch Screen Raw Test", {9, 11, 7, 8}, false},
    {"<Vol-Down + Up>   Set Screen Size (BoardID)", "", {10, 12, 8, 9}, true},
};
}  // namespace

// Only sets state: listeners are registered in Activate, and setBid_ is made on the first board-ID
// chord and deleted by the destructor.
CSpecialCommands::CSpecialCommands(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kServiceMenuButtonTestHandledTypes, 2),
      mProto(displayHandle, debounce),
      mHeldKeys(0),
      mRemovalPending(false),
      mRemovalStart(0),
      setBid_(nullptr) {}

CSpecialCommands::~CSpecialCommands() {
  mProto.events.UnregisterEventListener(this);
  delete setBid_;
}

// Pending and held keys are cleared first so that a press from before activation cannot fire a
// command. Returns the loop's 0.
int CSpecialCommands::Activate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Activating Special Commands menu\n");
  mProto.pending = 0;
  mHeldKeys = 0;
  mProto.PrepareScreen(kFontSize);
  DisplayMenu();
  mProto.Invalidate();
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to RegisterEventListener\n");
  mProto.events.RegisterEventListener(this, 0);
  return ProcessButton();
}

void CSpecialCommands::Deactivate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "SpecialCommands.cpp", "Deactivate");
  mProto.events.UnregisterEventListener(this);
  mProto.PostEndOfTest();
}

// Runs on the event thread and turns presses into mProto.pending for ProcessButton. lastEventType
// is recorded for every event type.
tEventStatus CSpecialCommands::Notify(const IEventMessage& msg) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "SpecialCommands.cpp", "Notify", 86);
  const tEventType type = msg.GetEventType();
  mProto.debug.DebugOut(kDbgLvlVerbose, "CButtonTest --- Event Type = 0x%x, ", static_cast<unsigned>(type));
  mProto.lastEventType = static_cast<uint32_t>(type);
  if (type != kButtonStateChanged) return kEventStatusOK;  // only button events carry keys
  const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
  mProto.buttonState = static_cast<uint32_t>(data.buttonState);
  mProto.buttonTransition = static_cast<uint32_t>(data.buttonTransition);
  mProto.debug.DebugOut(kDbgLvlVerbose, "CButtonTest -- buttonState: 0x%x, buttonTransition: 0x%x\n",
                        static_cast<unsigned>(data.buttonState), static_cast<unsigned>(data.buttonTransition));
  mRemovalPending = false;  // any button event, a release too, cancels the removal
  const uint32_t pressed = static_cast<uint32_t>(data.buttonState & data.buttonTransition);
  // A press while an earlier key is still held sends both bits; with 0x10 held, pressing 0x1 gives
  // 0x11, which Dispatch runs as Reset Unit. mHeldKeys keeps 0x10 in this branch.
  if (mHeldKeys != 0 && pressed != 0) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "multiButtonPress detected \n");
    mProto.pending = mHeldKeys | pressed;
  } else {
    // Otherwise the press becomes the held key, and a release sets it to 0, which ends the chord.
    mHeldKeys = pressed;
    // A release presses nothing: it must not wipe a press the loop has not taken yet.
    if (pressed != 0) mProto.pending = pressed;
  }
  return kEventStatusOK;
}

void CSpecialCommands::ClearDisplay() { mProto.ClearDisplay(); }

void CSpecialCommands::DisplayLine(unsigned long color, int line, Glib::ustring text) {
  mProto.font.SetFontColor(color);
  // The row is turned into pixels as line times LineHeight, with x fixed at 0.
  int x = 0, y = line * mProto.LineHeight();
  mProto.font.DrawString(text, x, y, &mProto.surface);
  mProto.Invalidate();
}

void CSpecialCommands::DisplayMenu() {
  tFontMetrics metrics = {};
  // The metrics are stored in mProto before any row is placed.
  mProto.font.GetFontMetrics(&metrics);
  mProto.metrics = metrics;
  // Platform families 2 and 3 get the key-name texts, and every other family gets the A/B texts.
  const bool keyNames = gPlatformFamily == 2 || gPlatformFamily == 3;
  const int column = (gSD_Boot != 0 ? 2 : 0) + (gScreenSize == 1 ? 1 : 0);
  mProto.font.SetFontColor(kServiceMenuWhite);
  auto draw = [&](const char* text, int row) {
    int x = 0, y = row * mProto.LineHeight();
    mProto.font.DrawString(text, x, y, &mProto.surface);
  };
  draw("Special Commands Menu", 0);
  for (const Entry& e : kEntries) {
    // Entries with row -1 in this column are skipped, as are entries marked for ZUK only when
    // gPlatform is not 3.
    if (e.rows[column] < 0 || (e.zukOnly && gPlatform != 3)) continue;
    draw(keyNames ? e.keyNames : e.ab, e.rows[column]);
  }
  mProto.FullBacklight();
  mProto.font.SetFontColor(0xFF44CC00);
  draw("Press <Home> to return to MAIN MENU", gScreenSize == 1 ? 13 : 14);
  mProto.Invalidate();
}

// Shows PASSED in green or FAILED in red on row 7, then the result file's line on row 8 when
// ReadResultLine succeeds; it passes 59 on family 3 and 39 otherwise. The Home line is always
// green.
void CSpecialCommands::DisplayTestResult(bool failed) {
  ClearDisplay();
  const unsigned long color = failed ? kServiceMenuRed : kServiceMenuGreen;
  DisplayLine(color, 7, failed ? "TEST FAILED" : "TEST PASSED");
  std::string line;
  if (ReadResultLine(mResultFile.c_str(), gPlatformFamily == 3 ? 59 : 39, line, mProto.debug))
    DisplayLine(color, 8, line);
  DisplayLine(kServiceMenuGreen, gScreenSize == 1 ? 13 : 14, "Press <Home> to return to PREVIOUS MENU");
}

void CSpecialCommands::Banner(const char* banner) {
  ClearDisplay();
  DisplayLine(kServiceMenuWhite, 7, banner);
}

void CSpecialCommands::RunWithResult(const char* command, const char* banner, const char* resultFile,
                                     bool inProgramFolder) {
  // The result file is set first because DisplayTestResult reads it after the command.
  mResultFile = resultFile;
  Banner(banner);
  mProto.kernel.TaskSleep(1000);
  const Glib::ustring line =
      inProgramFolder ? Glib::ustring(SparvoShell::ShellWord(CUtil::GetAppPath() + command)) : Glib::ustring(command);
  const int status = pxos::System(line.c_str());
  DisplayTestResult(status != 0);
  // While a result is shown, the loop takes only Home, Menu or power-off.
  mProto.resultShown = true;
}

void CSpecialCommands::ExecResetUnit() {
  RunWithResult("ResetUnit.sh", "          RESET UNIT", "/tmp/ResetUnitResult", true);
}
void CSpecialCommands::ExecDisableMfgBoot() {
  RunWithResult("DisableMfg.sh", "          Toggle Toll Gate on Boot", "/tmp/DisableMfgResult", true);
}
void CSpecialCommands::ExecDeleteMfg() {
  RunWithResult("DeleteMfg.sh", "          Deleting Toll Gate", "/tmp/DeleteMfgResult", true);
}
void CSpecialCommands::ExecMakeMfgCart() {
  RunWithResult("mkMfgCartSD.sh", "          Making a Toll Gate Cart", "/tmp/mkMfgCartResult", true);
  pxos::System("fbctrl /dev/fb0 set blank 1");
}
void CSpecialCommands::ExecFlashSPIBoot() {
  RunWithResult("FlashSPIBoot.sh", "          Flash SPI Boot", "/tmp/FlashSPIBootResult", true);
}
void CSpecialCommands::ExecTestWiFi() {
  // The line writes its own result file. Its status is fgrep's, so output with no "mac=" line
  // gives a nonzero status and the screen shows TEST FAILED.
  RunWithResult("dmesg | fgrep mac= > /tmp/TestWiFiResult", "          TEST WIFI", "/tmp/TestWiFiResult", false);
}

// The player runs to completion; no result screen follows, and Dispatch redraws the menu
// afterwards.
void CSpecialCommands::ExecButtonSensitivity() {
  mResultFile = "/tmp/buttonTesterResult";
  Banner("          Starting Button Sensitivity Test");
  const Glib::ustring command =
      "/PX/Base/Flash/bin/saplayer " +
      SparvoShell::ShellWord(CUtil::GetAppPath() + (gScreenSize == 1 ? "buttonTesterTuva.swf" : "buttonTester.swf"));
  pxos::System(command.c_str());
}

void CSpecialCommands::ExecAccelerometerTest() {
  mResultFile = "/tmp/AccelerometerResult";
  Banner("          Starting Accelerometer Test");
  const Glib::ustring command =
      "AppManager " + SparvoShell::ShellWord(CUtil::GetAppPath() + "Accelerometer.so") + " 0 &";
  pxos::System(command.c_str());
}

// Matches the exact combined key value. Values listed together are the alternative chords for one
// command. Every named value returns true even when the SD-boot gate skips it, so the removal
// timer is checked only on ticks where nothing named is pending.
bool CSpecialCommands::Dispatch(unsigned long keys) {
  const bool sdBoot = gSD_Boot != 0;
  switch (keys) {
    case 0x1:
      if (sdBoot) return true;
      mProto.debug.DebugOut(kDbgLvlVerbose, "Create Toll Gate Cart\n");
      ExecMakeMfgCart();
      return true;
    case 0x2:
      mProto.debug.DebugOut(kDbgLvlVerbose, "Run Button Sensitivity Test\n");
      ExecButtonSensitivity();
      ClearDisplay();
      DisplayMenu();
      return true;
    case 0x4: ExecTestWiFi(); return true;
    case 0x8:
      pxos::System("fbctrl /dev/fb0 set blank 0");
      pxos::System(
          (SparvoShell::ShellWord(std::string(gAppPath != nullptr ? gAppPath : "") + "/scribo") + " -m").c_str());
      pxos::System("fbctrl /dev/fb0 set blank 1");
      ClearDisplay();
      DisplayMenu();
      return true;
    case 0x11:
    case 0x8001:
      mProto.debug.DebugOut(kDbgLvlVerbose, "Reset Unit\n");
      ExecResetUnit();
      return true;
    case 0x12:
    case 0x8002:
      if (sdBoot) return true;
      mProto.debug.DebugOut(kDbgLvlVerbose, "Disable/Enable Toll Gate on boot\n");
      ExecDisableMfgBoot();
      return true;
    case 0x14:
    case 0x8004:
      mProto.debug.DebugOut(kDbgLvlVerbose, "Calling touch screen rawtest...\n");
      pxos::System("fbctrl /dev/fb0 set blank 0");
      pxos::System(gPlatform == 3 ? "ts-rawtest-optical" : "ts-rawtest");
      pxos::System("fbctrl /dev/fb0 set blank 1");
      return true;  // what the raw test drew stays until the next redraw
    case 0x18:
    case 0x8008:
      // Unlike the other gated commands, SPI flashing runs only on an SD-booted unit, which
      // matches the menu rows.
      if (!sdBoot) return true;
      mProto.debug.DebugOut(kDbgLvlVerbose, "Flash SPI boot code\n");
      ExecFlashSPIBoot();
      return true;
    case 0x110:
    case 0x8100:
    case 0x18000:
      if (sdBoot) return true;
      mProto.debug.DebugOut(kDbgLvlVerbose, "Delete the Toll Gate - start delay counting\n");
      // Notify clears mRemovalPending on any later button event, releases included, so the
      // operator must keep the chord held with no other event for longer than kRemovalDelayMs.
      mRemovalStart = mProto.kernel.GetElapsedTimeAsMSecs();
      mRemovalPending = true;
      return true;
    case 0x4001:
      if (gPlatform != 3) return true;
      mProto.debug.DebugOut(kDbgLvlVerbose, "h\t setBid_=0x%x\n",
                            static_cast<unsigned>(reinterpret_cast<uintptr_t>(setBid_)));
      // Made once and reused for later activations.
      if (setBid_ == nullptr) setBid_ = new CBIDTest(mProto.displayHandle, mProto.debounce);
      mProto.debug.DebugOut(kDbgLvlVerbose, "Entering setBid_->Activate()\n");
      setBid_->Activate();
      mProto.debug.DebugOut(kDbgLvlVerbose, "Exiting setBid_->Activate()\n");
      ClearDisplay();
      DisplayMenu();
      return true;
    case 0xC000: mProto.PowerOff(); return true;
    default: return false;
  }
}

// Runs in 10 ms ticks. pending is read at the start of a tick and cleared at its end, so each
// press is handled in one tick.
int CSpecialCommands::ProcessButton() {
  for (;;) {
    mProto.kernel.TaskSleep(10);
    const unsigned long keys = mProto.pending;
    if (mProto.resultShown) {
      if (keys == 0x100 || keys == 0x10000) {
        ClearDisplay();
        DisplayMenu();
        mProto.resultShown = false;
      } else if (keys == 0xC000) {
        mProto.PowerOff();
      }
    } else if (keys == 0x100 || keys == 0x10000) {
      Deactivate();
      return 0;
    } else if (!Dispatch(keys) && mRemovalPending &&
               mProto.kernel.GetElapsedTimeAsMSecs() - mRemovalStart > kRemovalDelayMs) {
      ExecDeleteMfg();
      mRemovalPending = false;
    }
    mProto.pending = 0;
  }
}
