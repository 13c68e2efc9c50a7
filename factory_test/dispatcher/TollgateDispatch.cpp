// CTollgate: the menu loop, the event listener and the dispatch of key combinations.
#include "dispatcher/Tollgate.h"

#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/PowerMPI.h"
#include "globals/Globals.h"
#include "protocol/TollgateEvents.h"
#include "pxos/CommandRunner.h"
#include "hwtests/AccelCalTest.h"
#include "hwtests/AccelTest.h"
#include "hwtests/AudioTest.h"
#include "hwtests/MicTest.h"
#include "hwtests/BacklightCal.h"
#include "hwtests/ButtonTest.h"
#include "hwtests/CameraTest.h"
#include "hwtests/GPIOCart.h"
#include "hwtests/LCDTouch.h"
#include "hwtests/PowerTest.h"
#include "hwtests/ServiceMenu.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
enum Row { kNone, kTest, kGpio, kBacklight, kValidate, kSpecial, kNotCipTest, kVolume, kQuit };
struct Dispatch {
  unsigned long keys[2];
  Row row;
  int index;  // the test's slot
};
// Both key names of a row count on every board.
const Dispatch kTable[] = {
    {{0x1, 0x1}, kTest, 0},          {{0x2, 0x2}, kTest, 1},          {{0x8, 0x8}, kTest, 2},
    {{0x4, 0x4}, kTest, 3},          {{0x11, 0x8001}, kGpio, 4},      {{0x12, 0x8002}, kBacklight, 9},
    {{0x18, 0x8008}, kValidate, -1}, {{0x14, 0x8004}, kSpecial, 10},  {{0x21, 0x4001}, kNotCipTest, 6},
    {{0x22, 0x4002}, kTest, 7},      {{0x28, 0x4008}, kNotCipTest, 8}, {{0x24, 0x4004}, kNotCipTest, 6},
    {{0x100, 0x10000}, kVolume, -1}, {{0xc000, 0xc000}, kQuit, -1},
};
}  // namespace

void CTollgate::Activate() {
  debug_.DebugOut(kDbgLvlVerbose, "ENTERING MAIN ACTIVATION");
  ClearDisplay();
  debug_.DebugOut(kDbgLvlVerbose, "ENTERING MAIN MENU DISPLAY");
  GetDisplayStr();
  DisplayMainMenu();
  display_.Invalidate(0, nullptr);
  debug_.DebugOut(kDbgLvlVerbose, "EXITING MAIN MENU DISPLAY");
  events_.RegisterEventListener(this, 0);
  debug_.DebugOut(kDbgLvlVerbose, "App path: %s \n", CUtil::GetAppPath().c_str());
  while (!quit_) {
    const unsigned long keys = pendingButtons_;
    if (keys != 0) {
      kernel_.TaskSleep(1);
      ProcessButtonEvent(keys);
      pendingButtons_ = 0;  // what came in meanwhile (a test, the validation script) is dropped
    }
    kernel_.TaskSleep(1);
  }
  if (powerOffOnQuit_) {
    debug_.DebugOut(kDbgLvlVerbose, "Shutting down ...n");
    if (pxos::System("sync") != 0) debug_.DebugOut(kDbgLvlImportant, "Error! Unable to sync command\n");
    if (pxos::System("poweroff") != 0) debug_.DebugOut(kDbgLvlImportant, "Error! Unable to shutdown system\n");
  }
}

void CTollgate::Deactivate() { events_.UnregisterEventListener(this); }

// Every factory listener lets the event go on: the dispatcher stays registered while a test
// listens to the same keys.
tEventStatus CTollgate::Notify(const IEventMessage& msg) {
  const tEventType type = msg.GetEventType();
  lastEventType_ = static_cast<uint32_t>(type);
  if (type == kPowerStateChanged && static_cast<const CPowerMessage&>(msg).GetPowerState() == kPowerShutdown) {
    pxos::System("sync");
    debug_.DebugOut(kDbgLvlVerbose, "\n\n\n\nPowerDown event received. \n\n\n\n\n");
    pxos::System("poweroff");
  }
  if (testRunning_) {
    if (type == kEndOfTest) debug_.DebugOut(kDbgLvlVerbose, "kEndOfTest = 0x%x \n", static_cast<unsigned>(type));
    return kEventStatusOK;
  }
  // Only button events carry keys: a power event read as one would start a test.
  if (type != kButtonStateChanged) return kEventStatusOK;
  const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
  buttonState_ = static_cast<uint32_t>(data.buttonState);
  buttonTransition_ = static_cast<uint32_t>(data.buttonTransition);
  if ((data.buttonState & data.buttonTransition) != 0)
    pendingButtons_ = static_cast<uint32_t>(data.buttonState & ~0x3000ul);
  return kEventStatusOK;
}

void CTollgate::ProcessButtonEvent(unsigned long combination) {
  if (validateResultShown_) {
    if (combination == 0x100 || combination == 0x10000) {
      validateResultShown_ = false;
      TerminateTest();
    } else if (combination == 0xc000) {
      CUtil::MakeSolidColor(surface_.width, surface_.height, surface_.pitch, surface_.buffer, 0xffffffff, 0);
      display_.Invalidate(0, nullptr);
      if (pxos::System("sync") != 0) {
        debug_.DebugOut(kDbgLvlImportant, "Error! Unable to sync command\n");
      } else if (pxos::System("poweroff") != 0) {
        debug_.DebugOut(kDbgLvlImportant, "Error! Unable to shutdown system\n");
      }
    }
    return;
  }
  const Dispatch* row = nullptr;
  for (const Dispatch& d : kTable)
    if (combination == d.keys[0] || combination == d.keys[1]) row = &d;
  if (row == nullptr) return;
  const bool keyNames = gPlatformFamily == 2 || gPlatformFamily == 3;
  switch (row->row) {
    case kGpio:
      if (gSD_Boot != 0 && !keyNames) return;
      break;
    case kBacklight:
      if (gVestrimaCIP != 0 || !mfgModeAvailable_) return;
      break;
    case kValidate:
      if (gVestrimaCIP != 0) return;
      ExecValidateBaseROM();
      validateResultShown_ = true;
      return;
    case kSpecial:
      debug_.DebugOut(kDbgLvlVerbose, "****** Special Commands Pressed \n");
      break;
    case kNotCipTest:
      if (gVestrimaCIP != 0) return;
      break;
    case kVolume:
      debug_.DebugOut(kDbgLvlVerbose, "\n\nVolume of current audio %d \n\n", pxos::System("pxd-ctrl get volume"));
      return;
    case kQuit:
      if (pxos::System("sync") == 0) {
        quit_ = true;
        powerOffOnQuit_ = true;
      } else {
        debug_.DebugOut(kDbgLvlImportant, "Error! Unable to run sync command\n");
      }
      return;
    default:
      break;
  }
  // The tests join here as they are built; until then their combination does nothing.
  if (row->index == 0) {
    testRunning_ = true;
    if (buttonTest_ == nullptr) buttonTest_ = new CButtonTest(displayHandle_, debounce_);
    activeTest_ = 0;
    buttonTest_->Activate();
    TerminateTest();
  } else if (row->index == 1) {
    testRunning_ = true;
    if (audioTest_ == nullptr) audioTest_ = new CAudioTest(displayHandle_, debounce_);
    activeTest_ = 1;
    audioTest_->Activate();
    TerminateTest();
  } else if (row->index == 3) {
    testRunning_ = true;
    if (powerTest_ == nullptr) powerTest_ = new CPowerTest(displayHandle_, debounce_);
    activeTest_ = 3;
    powerTest_->Activate();
    TerminateTest();
  } else if (row->index == 4) {
    testRunning_ = true;
    if (gpioCart_ == nullptr) gpioCart_ = new CGPIOCart(displayHandle_, debounce_);
    activeTest_ = 4;
    gpioCart_->Activate();
    pxos::System("fbctrl /dev/fb0 set blank 1");
    TerminateTest();
  } else if (row->index == 2) {
    testRunning_ = true;
    if (lcdTouch_ == nullptr) lcdTouch_ = new CLCDTouch(displayHandle_, debounce_);
    activeTest_ = 2;
    lcdTouch_->Activate();
    TerminateTest();
  } else if (row->index == 9) {
    testRunning_ = true;
    if (backlightCal_ == nullptr) backlightCal_ = new CBacklightCal(displayHandle_, debounce_);
    activeTest_ = 9;
    backlightCal_->Activate();
    TerminateTest();
  } else if (row->index == 10) {
    testRunning_ = true;
    if (specialCommands_ == nullptr) specialCommands_ = new CSpecialCommands(displayHandle_, debounce_);
    activeTest_ = 10;
    specialCommands_->Activate();
    TerminateTest();
  } else if (row->index == 7) {
    testRunning_ = true;
    if (micTest_ == nullptr) micTest_ = new CMicTest(displayHandle_, debounce_);
    activeTest_ = 7;
    micTest_->Activate();
    TerminateTest();
  } else if (row->index == 6) {
    // One slot, two tests: B + Right calibrates, B + Up tests with the calibration.
    testRunning_ = true;
    activeTest_ = 6;
    if (combination == 0x24 || combination == 0x4004) {
      if (accelCalTest_ == nullptr) accelCalTest_ = new CAccelCalTest(displayHandle_, debounce_);
      accelCalTest_->Activate();
    } else {
      if (accelTest_ == nullptr) accelTest_ = new CAccelTest(displayHandle_, debounce_);
      accelTest_->Activate();
    }
    TerminateTest();
  } else if (row->index == 8) {
    testRunning_ = true;
    activeTest_ = 8;
    {
      CCameraTest camera(displayHandle_, debounce_);
      camera.Activate();
    }
    TerminateTest();
  }
}

void CTollgate::TerminateTest() {
  testRunning_ = false;
  if (activeTest_ == 0) {
    delete buttonTest_;
    buttonTest_ = nullptr;
  } else if (activeTest_ == 1) {
    delete audioTest_;
    audioTest_ = nullptr;
  } else if (activeTest_ == 3) {
    delete powerTest_;
    powerTest_ = nullptr;
  } else if (activeTest_ == 4) {
    delete gpioCart_;
    gpioCart_ = nullptr;
  } else if (activeTest_ == 2) {
    delete lcdTouch_;
    lcdTouch_ = nullptr;
  } else if (activeTest_ == 9) {
    delete backlightCal_;
    backlightCal_ = nullptr;
  } else if (activeTest_ == 10) {
    delete specialCommands_;
    specialCommands_ = nullptr;
  } else if (activeTest_ == 7) {
    delete micTest_;
    micTest_ = nullptr;
  } else if (activeTest_ == 6) {
    delete accelTest_;
    accelTest_ = nullptr;
    delete accelCalTest_;
    accelCalTest_ = nullptr;
  }
  activeTest_ = 11;
  ClearDisplay();
  DisplayMainMenu();
  display_.Invalidate(0, nullptr);
}
