// The optical touch controller test: start-up, the measurement states and the screen.
#include "hwtests/touch/OpticalTouchTest.h"

#include <stdio.h>

#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// Button and tollgate event classes; the 2 passed to IEventListener in the constructor matches
// this array's length.
const unsigned long kOpticalTouchButtonTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
const char kSeqNumFile[] = "/PX/Base/Tollgate/opticalseqnum";
const char kModule[] = "optical_ts";  // the controller's kernel driver
const unsigned long kOpticalTouchWhite = 0xFFFFFFFF, kOpticalTouchHomeGreen = 0xFF44CC00;
// Process compares each pending value to these codes with ==, so a value with two bits set, such
// as kUp | kLeft = 0x9, matches no key branch and the state machine simply takes its next step.
const unsigned long kUp = 0x1, kDown = 0x2, kRight = 0x4, kLeft = 0x8;
}  // namespace

// Brightness and contrast are read once, at construction; pending is cleared so no stored key is
// acted on before Activate.
COpticalTouchTest::COpticalTouchTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kOpticalTouchButtonTestHandledTypes, 2),
      mProto(displayHandle, debounce),
      mBrightness(0),
      mContrast(0),
      mSaved(false),
      mState(0),
      mOpenShortFailed(0),
      mContinuous(false),
      mMasksX(),
      mMasksY(),
      mRawCount(0),
      mRaw(),
      mLevelsX(),
      mLevelsY(),
      mSignalsX(),
      mSignalsY(),
      mNLevelsX(0),
      mNLevelsY(0),
      mNSignalsX(0),
      mNSignalsY(0) {
  mBrightness = mProto.display.GetBrightness(0);
  mContrast = mProto.display.GetContrast(0);
  mProto.pending = 0;
}

COpticalTouchTest::~COpticalTouchTest() { mProto.events.UnregisterEventListener(this); }

void COpticalTouchTest::SetupDisplay() { mProto.debug.DebugOut(kDbgLvlVerbose, "Activating Camera\n\n\n"); }

// Blocks for the whole test. It draws the menu, registers for events, takes the controller from
// its drivers, loads the record number and runs Process until Process returns.
int COpticalTouchTest::Activate() {
  mProto.pending = 0;
  mProto.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n",
                        static_cast<int>(mProto.display.GetPitch(mProto.displayHandle)));
  mProto.debug.DebugOut(kDbgLvlVerbose, "setting alpha to %d%%\n", 50);
  mProto.debug.DebugOut(kDbgLvlVerbose, "setting font attributes ...\n");
  mProto.PrepareScreen(kFontSize);
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to GetFontMetrics\n");
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to display menu\n");
  DisplayMenu();
  mProto.Invalidate();
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to RegisterEventListener\n");
  mProto.events.RegisterEventListener(this, 0);

  mProto.debug.DebugOut(kDbgLvlVerbose, "\n\n\tOPTICAL INIT\n\n");
  // Both touch modules are unloaded before the test powers the controller itself.
  pxos::System("modprobe -r px2000_ts");
  pxos::System((std::string("modprobe -r ") + kModule).c_str());
  // This line prints the export command's text. The next line exports only when the GPIO directory
  // is missing, and the one after reports if it is still missing.
  pxos::System("echo \"[ -d /sys/devices/virtual/gpio/gpio2130 ] || echo 2130 > /sys/class/gpio/export\"");
  pxos::System("[ -d /sys/devices/virtual/gpio/gpio2130 ] || echo 2130 > /sys/class/gpio/export");
  pxos::System("[ -d /sys/devices/virtual/gpio/gpio2130 ] || echo \"Can not create virtual gpio port 2130\"");
  // GPIO 2130 is driven as an output, high; ReleaseController unexports it again.
  pxos::System("echo out > /sys/devices/virtual/gpio/gpio2130/direction");
  pxos::System("echo 1 > /sys/devices/virtual/gpio/gpio2130/value");
  // Without waiting, one frame for command id 7 is read if one is pending; its status is
  // discarded, so start-up continues either way.
  ReadI2CResponse(false, 7);

  // Logs the number the global still holds from an earlier run, before it is reset.
  mProto.debug.DebugOut(kDbgLvlVerbose, "\n\n\tOpenning sequence number: %d\n", gOptRecNum);
  // 1000 is used when the file is missing or holds no number: a file holding "1042" gives 1042, an
  // empty file gives 1000.
  gOptRecNum = 1000;
  FILE* f = pxos::Fopen(kSeqNumFile, "r");
  if (f != nullptr) {
    if (fscanf(f, "%d", &gOptRecNum) != 1) {
      mProto.debug.DebugOut(kDbgLvlImportant, "Error! Can't open/read test sequence number record");
      gOptRecNum = 1000;
    }
    fclose(f);
  }
  mProto.debug.DebugOut(kDbgLvlVerbose, "\n\tTest sequence number: %d\n", gOptRecNum);
  Process();
  return 0;
}

void COpticalTouchTest::Deactivate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "OpticalTouchTest.cpp", "Deactivate");
  mProto.events.UnregisterEventListener(this);
  mProto.PostEndOfTest();
}

tEventStatus COpticalTouchTest::Notify(const IEventMessage& msg) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "OpticalTouchTest.cpp", "Notify", 424);
  mProto.StoreEvent(msg);
  mProto.debug.DebugOut(kDbgLvlVerbose, "COpticalTouchTest --- Event Type = 0x%x, ",
                        static_cast<unsigned>(mProto.lastEventType));
  mProto.debug.DebugOut(kDbgLvlVerbose, "COpticalTouchTest -- buttonState: 0x%x, buttonTransition: 0x%x\n",
                        static_cast<unsigned>(mProto.buttonState), static_cast<unsigned>(mProto.buttonTransition));
  return kEventStatusOK;
}

// The controller back to its driver: the power line released, the module loaded, the report
// screen blanked.
void COpticalTouchTest::ReleaseController() {
  // Unexport runs only when the GPIO directory exists; the third command reports if the directory
  // is still there afterwards.
  pxos::System("echo \"[ -d /sys/devices/virtual/gpio/gpio2130 ] && echo 2130 > /sys/class/gpio/unexport\"");
  pxos::System("[ -d /sys/devices/virtual/gpio/gpio2130 ] && echo 2130 > /sys/class/gpio/unexport");
  pxos::System("[ -d /sys/devices/virtual/gpio/gpio2130 ] && echo \"Can not release virtual gpio port 2130\"");
  pxos::System((std::string("modprobe ") + kModule).c_str());
  pxos::System("fbctrl /dev/fb0 set blank 1");
}

// Leaves continuous mode and ends in state 5, where Process only waits for a key; clearing pending
// drops any key pressed meanwhile.
void COpticalTouchTest::Idle() {
  mContinuous = false;
  mState = 4;
  mProto.pending = 0;
  mState = 5;
}

// Saves the LED levels under the current number, then stores the next one: a file holding 1000
// gives record 1000 and then holds 1001. When the file can't be written the number still rises in
// memory, so this run keeps counting but the next Activate reads the old value.
void COpticalTouchTest::SaveRecord() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "\n\n\tSaving test record %d\n", gOptRecNum);
  SaveLEDLevel();
  ++gOptRecNum;
  FILE* f = pxos::FopenWritable(kSeqNumFile, "w");
  if (f == nullptr) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Can't open test sequence number record");
  } else {
    fprintf(f, "%d\n", gOptRecNum);
    fclose(f);
  }
  // Stops a second Up from saving the same run again; Down and Right clear it when they start a
  // new measurement.
  mSaved = true;
}

void COpticalTouchTest::PowerOffGesture() { mProto.PowerOff(); }

void COpticalTouchTest::Process() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "**** Starting Touch Resistance\n");
  if (StartTouch() != 0) {
    // Without a status the test ends, and the touch hardware goes back to its driver.
    ReleaseController();
    // Here the controller is released before Deactivate, the reverse of the Home path below.
    Deactivate();
    return;
  }
  // One turn per 30 ms sleep: the key is handled first, and the state step runs only when the key
  // didn't start, stop or save a run.
  for (;;) {
    mProto.kernel.TaskSleep(30);
    const unsigned long keys = mProto.TakePending();
    bool advance = true;
    if (keys == kUp) {
      if (!mSaved) {
        SaveRecord();
        Idle();
      }
      advance = false;
    } else if (keys == kLeft) {
      Idle();
      advance = false;
    } else if (keys == kDown) {
      mProto.debug.DebugOut(kDbgLvlVerbose, "\n\n\tRefresh received, test %d state %d\n", gOptRecNum, mState);
      // Down acts only in idle state 5; in any other state it falls through and the current run
      // takes its next step.
      if (mState == 5) {
        mContinuous = false;
        mSaved = false;
        QueryOpenShort();
        mState = 2;
        advance = false;
      }
    } else if (keys == kRight) {
      // Right starts continuous mode from any state; the loop then cycles 2 → 3 → 2 until Up or
      // Left calls Idle, because Down acts only at state 5.
      mContinuous = true;
      mSaved = false;
      QueryOpenShort();
      mState = 2;
      advance = false;
    } else if (keys == kTollgateHome || keys == kTollgateMenu) {
      // The listener is removed and the end posted before the controller goes back to its driver.
      Deactivate();
      ReleaseController();
      return;
    } else if (keys == kTollgatePowerOff) {
      // The power-off gesture doesn't end the loop; the state step still runs on this turn.
      PowerOffGesture();
    }
    if (!advance) continue;
    // 1 reads open/short, 2 reads LED levels, 3 shows them and returns to 2 in continuous mode or
    // moves to 4 and then 5; any other value, such as 0 or 5, just waits for a key.
    switch (mState) {
      case 1:
        QueryOpenShort();
        mState = 2;
        break;
      case 2:
        QueryLEDLevel();
        mState = 3;
        break;
      case 3:
        DisplayLEDLevel();
        mState = mContinuous ? 2 : 4;
        break;
      case 4: mState = 5; break;
      default: break;
    }
  }
}

void COpticalTouchTest::DisplayMenu() {
  mProto.font.SetFontColor(kOpticalTouchWhite);
  mProto.FullBacklight();
  DisplayLine(kOpticalTouchHomeGreen, 14, "Press <Home> to return to MAIN MENU");
  mProto.Invalidate();
  DisplayLine(kOpticalTouchWhite, 7, "Acquiring Optical Open/Short and LEDLevels...");
}

void COpticalTouchTest::DisplayLine(unsigned long color, int line, const char* text) {
  mProto.font.SetFontColor(color);
  int x = 0, y = line * mProto.LineHeight();
  mProto.font.DrawString(text, x, y, &mProto.surface);
  mProto.Invalidate();
}

void COpticalTouchTest::ClearDisplay() { mProto.ClearDisplay(); }
