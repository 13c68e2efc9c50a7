// The power test: activation with its GPIO set-up, the button loop and its three sub-tests,
// the end, and the event thread's power and button events.
#include "hwtests/board/PowerTest.h"

#include <cstdio>
#include <new>

#include "Plovix/Tessel/ButtonMPI.h"
#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "gpio/GPIOUtil.h"
#include "hwtests/board/DmtException.h"
#include "hwtests/board/PowerLines.h"
#include "protocol/TollgateEvents.h"
#include "pxos/CommandRunner.h"
#include "util/Util.h"

using namespace Plovix::Tessel;
using namespace powertest;

// Starts at 1 so that Notify leaves the live lines alone until Activate has bound the font
// surface, registered both listeners and drawn the first power state; Activate sets it to 0 just
// before entering the button loop.
std::atomic<int> CPowerTest::stInit{1};

namespace {
// Two entries, matching the count of 2 given to IEventListener in the constructor.
const unsigned long kPowerTestHandledTypes[] = {kAllButtonEvents, 0x10003bff};
const unsigned long kPowerWhite = 0xffffffff, kInstruction = 0xff44cc00;
const int kStackSize = 16384;

// Screen size 1 puts the Home instruction on row 13 and any other size puts it on row 14, the same
// rows the service menu uses.
int PowerHomeLine() { return gScreenSize == 1 ? 13 : 14; }
// Any state outside 0..7 is stored as 0; a reported 9 or -1 is drawn as state 0, so
// UpdatePowerState only ever receives a value in that range.
int ValidState(int state) { return state >= 0 && state <= 7 ? state : 0; }

void SetShowBattery(bool show) {
  std::lock_guard<std::mutex> hold(drawLock);  // no live line is half drawn when a sub-test takes the screen
  showBattery = show;
}
}  // namespace

// Only prepares the battery task's properties and the shared GPIO helper; no listener is
// registered and no task runs until Activate.
CPowerTest::CPowerTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kPowerTestHandledTypes, 2),
      mDebug(0x400),
      mAudio(nullptr),
      displayHandle_(displayHandle),
      debounce_(debounce),
      toneId_(0),
      pendingButtons_(0),
      mode_(3),
      batteryTask_(0),
      taskProperties_() {
  mDebug.SetDebugLevel(kDbgLvlVerbose);
  // Activate's CreateTask takes these properties, so the battery task gets a 16384-byte stack and
  // BatteryThread as its body.
  taskProperties_.stackSize = kStackSize;
  taskProperties_.TaskMainFcn = BatteryThread;
  // stInit is static, and an earlier object's Activate left it at 0, so each new object puts it
  // back to 1.
  stInit = 1;
  // gpioUtil_ is shared and made only while none exists; nothrow turns a failed allocation into
  // null, which the next line logs and Activate checks again.
  if (gpioUtil_ == nullptr) gpioUtil_ = new (std::nothrow) CGPIOUtil;
  if (gpioUtil_ == nullptr)
    mDebug.DebugOut(kDbgLvlVerbose, "**ERROR! Unable to create new GPIOUtil object-Constructor\n");
}

CPowerTest::~CPowerTest() {
  mEvents.UnregisterEventListener(this);
  mPower.UnregisterEventListener(this);
}

// Fills the whole font surface with one colour under drawLock, so a live line cannot land in a
// half-cleared buffer.
void CPowerTest::ClearScreen(unsigned long color) {
  std::lock_guard<std::mutex> hold(drawLock);
  CUtil::MakeSolidColor(fontSurf_.width, fontSurf_.height, fontSurf_.pitch, fontSurf_.buffer, color, 0);
  powertest::Invalidate();
}

// The order matters: the surface is bound before anything is drawn, the power listener is
// registered before the battery task starts, the GPIO device is opened after that, and the first
// state is drawn before stInit opens the live lines. Returns 1 on any set-up failure and otherwise
// the button loop's 0.
int CPowerTest::Activate() {
  pendingButtons_ = 0;
  mDebug.SetDebugLevel(kDbgLvlVerbose);
  mDebug.DebugOut(kDbgLvlVerbose, "Activating Test\n");
  mDebug.DebugOut(kDbgLvlVerbose, "\nScreen Type: %d  Dim(%d, %d)\n\n", gScreenSize, gWidth, gHeight);
  showBattery = true;
  powerState_ = 0;
  if (gpioUtil_ == nullptr) gpioUtil_ = new (std::nothrow) CGPIOUtil;
  if (gpioUtil_ == nullptr) {
    mDebug.DebugOut(kDbgLvlImportant, "%s\n", "Out of memory");
    return 1;
  }
  {
    // Every later drawing in these files goes through fontSurf_, so the surface must take the
    // display buffer, its pitch and the screen size before ClearScreen or the menu runs.
    std::lock_guard<std::mutex> hold(drawLock);
    unsigned char* pixels = displaymgr_.GetBuffer(displayHandle_);
    const int pitch = displaymgr_.GetPitch(displayHandle_);
    mDebug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n", pitch);
    displaymgr_.SetAlpha(displayHandle_, 50, true);
    fontSurf_.width = gWidth;
    fontSurf_.height = gHeight;
    fontSurf_.pitch = pitch;
    fontSurf_.buffer = pixels;
    fontSurf_.format = 3;
    fontMPI_.LoadFont("Verdana.ttf", static_cast<unsigned char>(kFontSize));
    tFontAttr attr = {};
    // The attributes are read back and set again unchanged.
    fontMPI_.GetFontAttr(attr);
    fontMPI_.SetFontAttr(attr);
  }
  ClearScreen(0xff000000);
  DisplayPowerMenu();
  powertest::Invalidate();
  // A failure here returns before the battery task exists or button events are registered, so
  // there is nothing to cancel.
  if (mPower.RegisterEventListener(this) != kNoErr) {
    mDebug.DebugOut(kDbgLvlCritical, "Failed to register event handler.\n");
    return 1;
  }
  // The task starts while stInit is still 1.
  mKernel.CreateTask(batteryTask_, taskProperties_, nullptr);
  mEvents.RegisterEventListener(this, 0);
  // ConfigIO throws when the GPIO device won't open; Deactivate then cancels the task just created
  // and unregisters both listeners before 1 is returned.
  try {
    ConfigIO();
  } catch (const CDmtException&) {
    Deactivate();
    return 1;
  }
  // The first state is read directly instead of waiting for an event, then clamped and drawn once;
  // from here on Notify redraws only when the state changes.
  const int state = static_cast<int>(mPower.GetPowerState());
  mDebug.DebugOut(kDbgLvlVerbose, "Activation -- power state: %d\n", state);
  powerState_ = ValidState(state);
  UpdatePowerState(static_cast<tPowerState>(powerState_.load()));
  stInit = 0;
  return ProcessButtonEvents();
}

void CPowerTest::ConfigIO() {
  const int result = gpioUtil_->OpenGPIODev();
  if (result != 0) {
    mDebug.DebugOut(kDbgLvlImportant, "Error! failed to open GPIO device, ret: %d\n", result);
    throw CDmtException("");
  }
}

// On screen size 1 the low-voltage instruction is split over rows 2 and 3, while other sizes fit
// it on row 2. Setting the backlight to 3 on every redraw restores it after the standby test has
// dimmed it.
void CPowerTest::DisplayPowerMenu() {
  DrawText("Power Circuit Test", 0, kPowerWhite);
  DrawText("Connect/Disconnect the power adapter ", 1, kInstruction);
  if (gScreenSize == 1) {
    DrawText("Change input power level to verify low", 2, kInstruction);
    DrawText("               voltage detection", 3, kInstruction);
  } else {
    DrawText("Change input power level to verify low-V detection", 2, kInstruction);
  }
  DrawText("<Up>       Operating Current Test", 4, kPowerWhite);
  DrawText("<Down>   Standby Current Test", 5, kPowerWhite);
  DrawText("<Left>      Sleep Current Test", 6, kPowerWhite);
  DrawText("Press <Home> to return to MAIN MENU", PowerHomeLine(), kInstruction);
  pxos::System("pxd-ctrl set backlight 3");
}

int CPowerTest::ProcessButtonEvents() {
  for (;;) {
    mKernel.TaskSleep(1);
    // exchange(0) reads and clears in one step, so a press that Notify stores in between is kept
    // for the next tick. Only exact values match a branch; two keys pressed together form a
    // combined value that no branch names, so it is dropped.
    const unsigned long keys = pendingButtons_.exchange(0);
    if (keys == 0x1) {
      // Pressing the key of the sub-test that is already running does nothing; any other switch
      // first restores the menu through DeactivateTest.
      if (mode_ != 0) {
        DeactivateTest();
        mode_ = 0;
        SetShowBattery(false);
        ExecOperatingCurrentTest();
      }
    } else if (keys == 0x2) {
      if (mode_ != 1) {
        DeactivateTest();
        mode_ = 1;
        SetShowBattery(false);
        ExecStandbyCurrentTest();
      }
    } else if (keys == 0x8) {
      // This branch has no mode check, because it ends in power-off.
      DeactivateTest();
      SetShowBattery(false);
      mode_ = 2;
      ExecSleepCurrentTest();
    } else if (keys == kTollgateHome || keys == kTollgateMenu) {
      // In the menu, Home or Menu leaves the loop only when debounce_->Test() is false; during a
      // sub-test it calls debounce_->Set() and returns to the menu, and those two calls share
      // debounce_.
      if (mode_ == 3) {
        if (!debounce_->Test()) break;
      } else {
        debounce_->Set();
        DeactivateTest();
      }
    } else if (keys == kTollgatePowerOff) {
      // The screen turns white, then sync runs, and poweroff runs only if sync succeeded; either
      // failure is only logged and the loop goes on.
      ClearScreen(0xffffffff);
      if (pxos::System("sync") != 0) {
        mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to run sync command\n");
      } else if (pxos::System("poweroff") != 0) {
        mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to shutdown system\n");
      }
    }
  }
  Deactivate();
  return 0;
}

void CPowerTest::DeactivateTest() {
  // In the menu (mode 3) this does nothing, so a Home press there never redraws it.
  if (mode_ > 2) return;
  if (mAudio.IsAudioPlaying(toneId_)) mAudio.StopAudio(toneId_, 1);
  mDebug.DebugOut(kDbgLvlVerbose, "\n\nPower Test: mute audio, ....");
  pxos::System("pxd-ctrl set volume 0");
  pxos::System("pxd-ctrl set backlight 3");
  ClearScreen(0xff000000);
  DisplayPowerMenu();
  powertest::Invalidate();
  // The live lines are switched back on only after the menu has been redrawn, so they appear over
  // the menu and never over the sub-test screen.
  SetShowBattery(true);
  mode_ = 3;
}

namespace {
// Black, the graduated pattern, the sub-test's title and its way back.
void DrawSubTest(const char* title) {
  {
    // The caller has already cleared showBattery, so the lock here only waits out a live line that
    // is still being drawn.
    std::lock_guard<std::mutex> hold(drawLock);
    CUtil::MakeSolidColor(fontSurf_.width, fontSurf_.height, fontSurf_.pitch, fontSurf_.buffer, 0xff000000, 0);
    CUtil::MakeGraduatedPattern(fontSurf_.width, fontSurf_.height, fontSurf_.pitch, fontSurf_.buffer);
  }
  DrawText(title, 0, kInstruction);
  DrawText("Press <Home> to return to PREVIOUS MENU", PowerHomeLine(), kInstruction);
}
}  // namespace

void CPowerTest::ExecOperatingCurrentTest() {
  DrawSubTest("Measure Operating Current");
  powertest::Invalidate();
  StartAudio();
  {
    std::lock_guard<std::mutex> hold(drawLock);
    // fontMPI_ is shared with the live lines, so its colour is changed under the same lock.
    fontMPI_.SetFontColor(kPowerWhite);
  }
  pxos::System("pxd-ctrl set backlight 3");
}

// toneId_ keeps the handle so that DeactivateTest can stop this tone. The volume is raised to
// maximum only when gUtil exists.
void CPowerTest::StartAudio() {
  mAudio.SetAudioResourcePath(CUtil::GetAppRsrcFolder());
  if (gUtil != nullptr) gUtil->SetVolumeToMax(mAudio);
  toneId_ = mAudio.StartAudio("Sine.raw", 100, 1, 0, nullptr, 10000, 2);
}

void CPowerTest::ExecStandbyCurrentTest() {
  mDebug.DebugOut(kDbgLvlVerbose, "\nfontSurf W: %d, H: %d\n\n", fontSurf_.width, fontSurf_.height);
  DrawSubTest("Measure standby Current");
  powertest::Invalidate();
  {
    std::lock_guard<std::mutex> hold(drawLock);
    fontMPI_.SetFontColor(kPowerWhite);
  }
  mKernel.TaskSleep(300);
  // The dim value defaults to 50 when there is no config or the read fails; a dim of 30 produces
  // the command "echo 30 > /sys/class/backlight/px2000-pwm-bl/brightness", and snprintf cuts
  // anything beyond 100 bytes.
  int dim = 50;
  if (gSysConfig == nullptr || gSysConfig->GetBL_dim_value(dim) != 0) {
    mDebug.DebugOut(kDbgLvlVerbose, "Dim setting reading error \n");
    dim = 50;
  }
  char command[100];
  snprintf(command, sizeof(command), "echo %d > /sys/class/backlight/px2000-pwm-bl/brightness", dim);
  mDebug.DebugOut(kDbgLvlVerbose, "Dim setting - %s\n", command);
  pxos::System(command);
}

// A sync failure is only logged, while a poweroff failure is shown in red on row 12; mode_ stays 2
// if the call returns.
void CPowerTest::ExecSleepCurrentTest() {
  ClearScreen(0xff000000);
  // The menu's instruction colour, named: the live lines may have changed the font's since.
  DrawText("Shutting Down", 0, kInstruction);
  if (pxos::System("sync") != 0) {
    mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to run sync command\n");
  } else if (pxos::System("poweroff") != 0) {
    DrawError("Error! Unable to shutdown system!", 12);
  }
}

void CPowerTest::Deactivate() {
  // The live lines are stopped before the battery task is cancelled and both listeners are
  // dropped. This runs both at the end of the loop and when ConfigIO fails in Activate.
  SetShowBattery(false);
  mDebug.DebugOut(kDbgLvlVerbose, "Power Test Exit: mute audio, ....");
  pxos::System("pxd-ctrl set volume 0");
  const tErrType result = mKernel.CancelTask(batteryTask_);
  mDebug.DebugOut(kDbgLvlVerbose, "\n\n Canceling Battery Task, hdl %X  retval %d \n",
                  static_cast<unsigned>(batteryTask_), result);
  mEvents.UnregisterEventListener(this);
  mPower.UnregisterEventListener(this);
}

// Runs on the event thread. For a power event, the SDK's current state is compared with
// powerState_, and the message's own state is only logged.
tEventStatus CPowerTest::Notify(const IEventMessage& msg) {
  mDebug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "PowerTest.cpp", "Notify");
  const tEventType type = msg.GetEventType();
  mDebug.DebugOut(kDbgLvlVerbose, "Event type: 0x%x\n", static_cast<unsigned>(type));
  if (type == kPowerStateChanged) {
    const int fromMessage = static_cast<int>(static_cast<const CPowerMessage&>(msg).GetPowerState());
    const int state = static_cast<int>(mPower.GetPowerState());
    mDebug.DebugOut(kDbgLvlVerbose, "state_msg: %d, state: %d\n", fromMessage, state);
    if (state != powerState_) {
      powerState_ = ValidState(state);
      // A redraw happens only in the menu and after set-up; LiveScope marks this thread's drawing
      // as live while the line is drawn.
      if (showBattery && stInit == 0) {
        LiveScope live;
        UpdatePowerState(static_cast<tPowerState>(powerState_.load()));
      }
    }
  } else if (type == kButtonStateChanged) {
    const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
    // Only keys that are both down and just changed count as presses; a release leaves
    // pendingButtons_ as it was, and a newer press overwrites one the loop has not taken yet.
    if ((data.buttonState & data.buttonTransition) != 0)
      pendingButtons_ = static_cast<uint32_t>(data.buttonState & data.buttonTransition);
  }
  return kEventStatusOK;
}

bool CPowerTest::ConfigSmartBatSlaveSensing() {
  // Returns false when there is no helper or the device fails to open.
  if (gpioUtil_ == nullptr || gpioUtil_->OpenGPIODev() != 0) {
    mDebug.DebugOut(kDbgLvlVerbose, "***ERROR! Unable to open GPIO Device \n");
    return false;
  }
  return true;
}

int CPowerTest::VibrateMotor(int) { return 1; }
int CPowerTest::CameraPwr(int) { return 1; }
