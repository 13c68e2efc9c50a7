// CTollgate: the menu loop, the event listener and the dispatch of key combinations.
#include "dispatcher/Tollgate.h"

#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/PowerMPI.h"
#include "globals/Globals.h"
#include "hwtests/audio/AudioTest.h"
#include "hwtests/audio/MicTest.h"
#include "hwtests/board/ButtonTest.h"
#include "hwtests/board/GPIOCart.h"
#include "hwtests/board/PowerTest.h"
#include "hwtests/board/ServiceMenu.h"
#include "hwtests/camera/CameraTest.h"
#include "hwtests/motion/AccelCalTest.h"
#include "hwtests/motion/AccelTest.h"
#include "hwtests/touch/BacklightCal.h"
#include "hwtests/touch/LCDTouch.h"
#include "protocol/TollgateEvents.h"
#include "pxos/CommandRunner.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// The row decides what ProcessButtonEvent checks before running the slot's test, or the action it
// takes instead of one.
enum Row { kNone, kTest, kGpio, kBacklight, kValidate, kSpecial, kNotCipTest, kVolume, kQuit };
struct Dispatch {
  // The two encodings a combination may arrive in. The stored state must equal one exactly, so
  // holding an extra key matches no row.
  unsigned long keys[2];
  Row row;
  // -1 for rows that start no test.
  int index;  // the test's slot
};
// Both key names of a row count on every board.
const Dispatch kTable[] = {
    {{0x1, 0x1}, kTest, 0},          {{0x2, 0x2}, kTest, 1},           {{0x8, 0x8}, kTest, 2},
    {{0x4, 0x4}, kTest, 3},          {{0x11, 0x8001}, kGpio, 4},       {{0x12, 0x8002}, kBacklight, 9},
    {{0x18, 0x8008}, kValidate, -1}, {{0x14, 0x8004}, kSpecial, 10},   {{0x21, 0x4001}, kNotCipTest, 6},
    {{0x22, 0x4002}, kTest, 7},      {{0x28, 0x4008}, kNotCipTest, 8}, {{0x24, 0x4004}, kNotCipTest, 6},
    {{0x100, 0x10000}, kVolume, -1}, {{0xc000, 0xc000}, kQuit, -1},
};
}  // namespace

void CTollgate::Activate() {
  mDebug.DebugOut(kDbgLvlVerbose, "ENTERING MAIN ACTIVATION");
  ClearDisplay();
  mDebug.DebugOut(kDbgLvlVerbose, "ENTERING MAIN MENU DISPLAY");
  GetDisplayStr();
  DisplayMainMenu();
  mDisplay.Invalidate(0, nullptr);
  mDebug.DebugOut(kDbgLvlVerbose, "EXITING MAIN MENU DISPLAY");
  // Keys are stored only from here on, after the menu is drawn; earlier presses are never seen.
  mEvents.RegisterEventListener(this, 0);
  mDebug.DebugOut(kDbgLvlVerbose, "App path: %s \n", CUtil::GetAppPath().c_str());
  // Notify only stores the newest combination in pendingButtons_. This loop runs it, so a test
  // runs inside the loop, which polls again only after the test returns.
  while (!quit_) {
    const unsigned long keys = pendingButtons_;
    if (keys != 0) {
      mKernel.TaskSleep(1);
      ProcessButtonEvent(keys);
      pendingButtons_ = 0;  // what came in meanwhile (a test, the validation script) is dropped
    }
    mKernel.TaskSleep(1);
  }
  // Only the quit combination sets this, and only after a successful sync. A failed poweroff is
  // traced, and Activate returns.
  if (powerOffOnQuit_) {
    mDebug.DebugOut(kDbgLvlVerbose, "Shutting down ...n");
    if (pxos::System("sync") != 0) mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to sync command\n");
    if (pxos::System("poweroff") != 0) mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to shutdown system\n");
  }
}

void CTollgate::Deactivate() { mEvents.UnregisterEventListener(this); }

// Every factory listener lets the event go on: the dispatcher stays registered while a test
// listens to the same keys.
tEventStatus CTollgate::Notify(const IEventMessage& msg) {
  const tEventType type = msg.GetEventType();
  // Recorded for every event before any filtering, even while a test runs.
  lastEventType_ = static_cast<uint32_t>(type);
  // A shutdown request syncs and powers off whether or not a test is running.
  if (type == kPowerStateChanged && static_cast<const CPowerMessage&>(msg).GetPowerState() == kPowerShutdown) {
    pxos::System("sync");
    mDebug.DebugOut(kDbgLvlVerbose, "\n\n\n\nPowerDown event received. \n\n\n\n\n");
    pxos::System("poweroff");
  }
  // Keys pressed during a test are not stored here, so they cannot start a dispatch of their own.
  if (testRunning_) {
    if (type == kEndOfTest) mDebug.DebugOut(kDbgLvlVerbose, "kEndOfTest = 0x%x \n", static_cast<unsigned>(type));
    return kEventStatusOK;
  }
  // Only button events carry keys: a power event read as one would start a test.
  if (type != kButtonStateChanged) return kEventStatusOK;
  const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
  mButtonState = static_cast<uint32_t>(data.buttonState);
  mButtonTransition = static_cast<uint32_t>(data.buttonTransition);
  // Only a press is stored: state 0x21 with transition 0x20 stores 0x21. Releasing that key (state
  // 0x1, transition 0x20) shares no bit and is ignored.
  if ((data.buttonState & data.buttonTransition) != 0)
    pendingButtons_ = static_cast<uint32_t>(data.buttonState & ~0x3000ul);
  return kEventStatusOK;
}

void CTollgate::ProcessButtonEvent(unsigned long combination) {
  // While the validation result is up, only the volume keys return to the menu, and 0xc000 fills
  // the screen with 0xffffffff and powers off. Any other combination does nothing.
  if (validateResultShown_) {
    if (combination == 0x100 || combination == 0x10000) {
      validateResultShown_ = false;
      TerminateTest();
    } else if (combination == 0xc000) {
      CUtil::MakeSolidColor(surface_.width, surface_.height, surface_.pitch, surface_.buffer, 0xffffffff, 0);
      mDisplay.Invalidate(0, nullptr);
      if (pxos::System("sync") != 0) {
        mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to sync command\n");
      } else if (pxos::System("poweroff") != 0) {
        mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to shutdown system\n");
      }
    }
    return;
  }
  const Dispatch* row = nullptr;
  // The loop keeps the last match, but no combination appears in two rows, so at most one row
  // fits.
  for (const Dispatch& d : kTable)
    if (combination == d.keys[0] || combination == d.keys[1]) row = &d;
  if (row == nullptr) return;
  const bool keyNames = gPlatformFamily == 2 || gPlatformFamily == 3;
  switch (row->row) {
    case kGpio:
      // The GPIO row is refused when gSD_Boot is nonzero, except on platform families 2 and 3.
      if (gSD_Boot != 0 && !keyNames) return;
      break;
    case kBacklight:
      if (gVestrimaCIP != 0 || !mfgModeAvailable_) return;
      break;
    case kValidate:
      if (gVestrimaCIP != 0) return;
      ExecValidateBaseROM();
      // Set after the validation returns, so the next combination reaches the result branch above
      // instead of the table.
      validateResultShown_ = true;
      return;
    case kSpecial: mDebug.DebugOut(kDbgLvlVerbose, "****** Special Commands Pressed \n"); break;
    case kNotCipTest:
      if (gVestrimaCIP != 0) return;
      break;
    case kVolume:
      mDebug.DebugOut(kDbgLvlVerbose, "\n\nVolume of current audio %d \n\n", pxos::System("pxd-ctrl get volume"));
      return;
    case kQuit:
      if (pxos::System("sync") == 0) {
        // quit_ ends Activate's loop. A failed sync leaves the menu running.
        quit_ = true;
        powerOffOnQuit_ = true;
      } else {
        mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to run sync command\n");
      }
      return;
    default: break;
  }
  // The tests join here as they are built; until then their combination does nothing.
  if (row->index == 0) {
    // testRunning_ goes up before Activate, so Notify stores no keys for the test's whole run.
    // activeTest_ tells TerminateTest, run once Activate returns, which object to delete, so each
    // run builds a fresh test.
    testRunning_ = true;
    if (mButtonTest == nullptr) mButtonTest = new CButtonTest(displayHandle_, debounce_);
    activeTest_ = 0;
    mButtonTest->Activate();
    TerminateTest();
  } else if (row->index == 1) {
    testRunning_ = true;
    if (mAudioTest == nullptr) mAudioTest = new CAudioTest(displayHandle_, debounce_);
    activeTest_ = 1;
    mAudioTest->Activate();
    TerminateTest();
  } else if (row->index == 3) {
    testRunning_ = true;
    if (mPowerTest == nullptr) mPowerTest = new CPowerTest(displayHandle_, debounce_);
    activeTest_ = 3;
    mPowerTest->Activate();
    TerminateTest();
  } else if (row->index == 4) {
    testRunning_ = true;
    if (mGpioCart == nullptr) mGpioCart = new CGPIOCart(displayHandle_, debounce_);
    activeTest_ = 4;
    mGpioCart->Activate();
    // fb0 is blanked once the GPIO test returns, before TerminateTest redraws the menu.
    pxos::System("fbctrl /dev/fb0 set blank 1");
    TerminateTest();
  } else if (row->index == 2) {
    testRunning_ = true;
    if (mLcdTouch == nullptr) mLcdTouch = new CLCDTouch(displayHandle_, debounce_);
    activeTest_ = 2;
    mLcdTouch->Activate();
    TerminateTest();
  } else if (row->index == 9) {
    testRunning_ = true;
    if (mBacklightCal == nullptr) mBacklightCal = new CBacklightCal(displayHandle_, debounce_);
    activeTest_ = 9;
    mBacklightCal->Activate();
    TerminateTest();
  } else if (row->index == 10) {
    testRunning_ = true;
    if (mSpecialCommands == nullptr) mSpecialCommands = new CSpecialCommands(displayHandle_, debounce_);
    activeTest_ = 10;
    mSpecialCommands->Activate();
    TerminateTest();
  } else if (row->index == 7) {
    testRunning_ = true;
    if (mMicTest == nullptr) mMicTest = new CMicTest(displayHandle_, debounce_);
    activeTest_ = 7;
    mMicTest->Activate();
    TerminateTest();
  } else if (row->index == 6) {
    // One slot, two tests: B + Right calibrates, B + Up tests with the calibration.
    testRunning_ = true;
    // Slot 6 makes TerminateTest delete both accelerometer objects, whichever of them ran.
    activeTest_ = 6;
    if (combination == 0x24 || combination == 0x4004) {
      if (mAccelCalTest == nullptr) mAccelCalTest = new CAccelCalTest(displayHandle_, debounce_);
      mAccelCalTest->Activate();
    } else {
      if (mAccelTest == nullptr) mAccelTest = new CAccelTest(displayHandle_, debounce_);
      mAccelTest->Activate();
    }
    TerminateTest();
  } else if (row->index == 8) {
    testRunning_ = true;
    activeTest_ = 8;
    {
      // The camera test lives only in this block and is destroyed before TerminateTest. Slot 8
      // holds no member, so TerminateTest deletes nothing for it.
      CCameraTest camera(displayHandle_, debounce_);
      camera.Activate();
    }
    TerminateTest();
  }
}

void CTollgate::TerminateTest() {
  // Cleared first so Notify stores keys again once the menu returns.
  testRunning_ = false;
  if (activeTest_ == 0) {
    delete mButtonTest;
    mButtonTest = nullptr;
  } else if (activeTest_ == 1) {
    delete mAudioTest;
    mAudioTest = nullptr;
  } else if (activeTest_ == 3) {
    delete mPowerTest;
    mPowerTest = nullptr;
  } else if (activeTest_ == 4) {
    delete mGpioCart;
    mGpioCart = nullptr;
  } else if (activeTest_ == 2) {
    delete mLcdTouch;
    mLcdTouch = nullptr;
  } else if (activeTest_ == 9) {
    delete mBacklightCal;
    mBacklightCal = nullptr;
  } else if (activeTest_ == 10) {
    delete mSpecialCommands;
    mSpecialCommands = nullptr;
  } else if (activeTest_ == 7) {
    delete mMicTest;
    mMicTest = nullptr;
  } else if (activeTest_ == 6) {
    delete mAccelTest;
    mAccelTest = nullptr;
    delete mAccelCalTest;
    mAccelCalTest = nullptr;
  }
  // 11 marks no test, so a later call deletes nothing, as when the validation result is dismissed.
  activeTest_ = 11;
  ClearDisplay();
  DisplayMainMenu();
  mDisplay.Invalidate(0, nullptr);
}
