// The optical touch controller test: start-up, the measurement states and the screen.
#include "hwtests/OpticalTouchTest.h"

#include <stdio.h>

#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// The count 2 passed to IEventListener in the constructor matches these two masks.
const unsigned long kButtonTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
// This file holds the sequence number for the next record, as decimal text.
const char kSeqNumFile[] = "/PX/Base/Tollgate/opticalseqnum";
const char kModule[] = "optical_ts";  // the controller's kernel driver
const unsigned long kWhite = 0xFFFFFFFF, kHomeGreen = 0xFF44CC00;
const unsigned long kUp = 0x1, kDown = 0x2, kRight = 0x4, kLeft = 0x8;
}  // namespace

COpticalTouchTest::COpticalTouchTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kButtonTestHandledTypes, 2),
      proto_(displayHandle, debounce),
      brightness_(0),
      contrast_(0),
      saved_(false),
      state_(0),
      openShortFailed_(0),
      continuous_(false),
      masksX_(),
      masksY_(),
      rawCount_(0),
      raw_(),
      levelsX_(),
      levelsY_(),
      signalsX_(),
      signalsY_(),
      nLevelsX_(0),
      nLevelsY_(0),
      nSignalsX_(0),
      nSignalsY_(0) {
  // Brightness and contrast of layer 0 are read at construction.
  brightness_ = proto_.display.GetBrightness(0);
  contrast_ = proto_.display.GetContrast(0);
  proto_.pending = 0;
}

COpticalTouchTest::~COpticalTouchTest() { proto_.events.UnregisterEventListener(this); }

void COpticalTouchTest::SetupDisplay() { proto_.debug.DebugOut(kDbgLvlVerbose, "Activating Camera\n\n\n"); }

// Unloads the touch drivers and powers the controller line, then reads the sequence number. It
// then stays in Process until Home or Menu, and returns 0.
int COpticalTouchTest::Activate() {
  proto_.pending = 0;
  proto_.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n",
                        static_cast<int>(proto_.display.GetPitch(proto_.displayHandle)));
  proto_.debug.DebugOut(kDbgLvlVerbose, "setting alpha to %d%%\n", 50);
  proto_.debug.DebugOut(kDbgLvlVerbose, "setting font attributes ...\n");
  proto_.PrepareScreen(kFontSize);
  proto_.debug.DebugOut(kDbgLvlVerbose, "About to GetFontMetrics\n");
  proto_.debug.DebugOut(kDbgLvlVerbose, "About to display menu\n");
  DisplayMenu();
  proto_.Invalidate();
  proto_.debug.DebugOut(kDbgLvlVerbose, "About to RegisterEventListener\n");
  proto_.events.RegisterEventListener(this, 0);

  proto_.debug.DebugOut(kDbgLvlVerbose, "\n\n\tOPTICAL INIT\n\n");
  pxos::System("modprobe -r px2000_ts");
  pxos::System((std::string("modprobe -r ") + kModule).c_str());
  // The first line only prints the command text. The second exports port 2130 when it is absent,
  // and the third prints an error if it is still absent.
  pxos::System("echo \"[ -d /sys/devices/virtual/gpio/gpio2130 ] || echo 2130 > /sys/class/gpio/export\"");
  pxos::System("[ -d /sys/devices/virtual/gpio/gpio2130 ] || echo 2130 > /sys/class/gpio/export");
  pxos::System("[ -d /sys/devices/virtual/gpio/gpio2130 ] || echo \"Can not create virtual gpio port 2130\"");
  // The exported line is made an output and driven to 1 before the controller is read.
  pxos::System("echo out > /sys/devices/virtual/gpio/gpio2130/direction");
  pxos::System("echo 1 > /sys/devices/virtual/gpio/gpio2130/value");
  ReadI2CResponse(false, 7);

  proto_.debug.DebugOut(kDbgLvlVerbose, "\n\n\tOpenning sequence number: %d\n", gOptRecNum);
  // Defaults to 1000 when the file is missing or holds no number.
  gOptRecNum = 1000;
  FILE* f = pxos::Fopen(kSeqNumFile, "r");
  if (f != nullptr) {
    if (fscanf(f, "%d", &gOptRecNum) != 1) {
      proto_.debug.DebugOut(kDbgLvlImportant, "Error! Can't open/read test sequence number record");
      gOptRecNum = 1000;
    }
    fclose(f);
  }
  proto_.debug.DebugOut(kDbgLvlVerbose, "\n\tTest sequence number: %d\n", gOptRecNum);
  Process();
  return 0;
}

void COpticalTouchTest::Deactivate() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "OpticalTouchTest.cpp", "Deactivate");
  proto_.events.UnregisterEventListener(this);
  proto_.PostEndOfTest();
}

tEventStatus COpticalTouchTest::Notify(const IEventMessage& msg) {
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "OpticalTouchTest.cpp", "Notify", 424);
  proto_.StoreEvent(msg);
  proto_.debug.DebugOut(kDbgLvlVerbose, "COpticalTouchTest --- Event Type = 0x%x, ",
                        static_cast<unsigned>(proto_.lastEventType));
  proto_.debug.DebugOut(kDbgLvlVerbose, "COpticalTouchTest -- buttonState: 0x%x, buttonTransition: 0x%x\n",
                        static_cast<unsigned>(proto_.buttonState), static_cast<unsigned>(proto_.buttonTransition));
  return kEventStatusOK;
}

// The controller back to its driver: the power line released, the module loaded, the report
// screen blanked.
void COpticalTouchTest::ReleaseController() {
  // The reverse of the start-up steps, in the same three-line pattern: print the command,
  // unexport, and report if the port remains.
  pxos::System("echo \"[ -d /sys/devices/virtual/gpio/gpio2130 ] && echo 2130 > /sys/class/gpio/unexport\"");
  pxos::System("[ -d /sys/devices/virtual/gpio/gpio2130 ] && echo 2130 > /sys/class/gpio/unexport");
  pxos::System("[ -d /sys/devices/virtual/gpio/gpio2130 ] && echo \"Can not release virtual gpio port 2130\"");
  pxos::System((std::string("modprobe ") + kModule).c_str());
  pxos::System("fbctrl /dev/fb0 set blank 1");
}

// Ends continuous mode and leaves the state at 5, where Process waits for a key.
void COpticalTouchTest::Idle() {
  continuous_ = false;
  state_ = 4;
  proto_.pending = 0;
  state_ = 5;
}

// The record is saved under the current number, which is then raised and written back; saving 1000
// leaves 1001 in the file. saved_ blocks a second save until a new measurement starts.
void COpticalTouchTest::SaveRecord() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "\n\n\tSaving test record %d\n", gOptRecNum);
  SaveLEDLevel();
  ++gOptRecNum;
  FILE* f = pxos::Fopen(kSeqNumFile, "w");
  if (f == nullptr) {
    proto_.debug.DebugOut(kDbgLvlImportant, "Error! Can't open test sequence number record");
  } else {
    fprintf(f, "%d\n", gOptRecNum);
    fclose(f);
  }
  saved_ = true;
}

void COpticalTouchTest::PowerOffGesture() { proto_.PowerOff(); }

// Polls every 30 ms. A handled key sets the state and skips one step. Otherwise the state
// advances: 1 → 2 → 3, then back to 2 in continuous mode or on to 4, then 5. States 0 and 5 stay
// put.
void COpticalTouchTest::Process() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "**** Starting Touch Resistance\n");
  if (StartTouch() != 0) {
    // Without a status the test ends, and the touch hardware goes back to its driver.
    ReleaseController();
    Deactivate();
    return;
  }
  for (;;) {
    proto_.kernel.TaskSleep(30);
    const unsigned long keys = proto_.TakePending();
    bool advance = true;
    if (keys == kUp) {
      if (!saved_) {
        SaveRecord();
        Idle();
      }
      advance = false;
    } else if (keys == kLeft) {
      Idle();
      advance = false;
    } else if (keys == kDown) {
      proto_.debug.DebugOut(kDbgLvlVerbose, "\n\n\tRefresh received, test %d state %d\n", gOptRecNum, state_);
      if (state_ == 5) {
        continuous_ = false;
        saved_ = false;
        QueryOpenShort();
        state_ = 2;
        advance = false;
      }
    } else if (keys == kRight) {
      continuous_ = true;
      saved_ = false;
      QueryOpenShort();
      state_ = 2;
      advance = false;
    } else if (keys == kTollgateHome || keys == kTollgateMenu) {
      Deactivate();
      ReleaseController();
      return;
    } else if (keys == kTollgatePowerOff) {
      PowerOffGesture();
    }
    if (!advance) continue;
    switch (state_) {
      case 1:
        QueryOpenShort();
        state_ = 2;
        break;
      case 2:
        QueryLEDLevel();
        state_ = 3;
        break;
      case 3:
        DisplayLEDLevel();
        state_ = continuous_ ? 2 : 4;
        break;
      case 4:
        state_ = 5;
        break;
      default:
        break;
    }
  }
}

void COpticalTouchTest::DisplayMenu() {
  proto_.font.SetFontColor(kWhite);
  proto_.FullBacklight();
  DisplayLine(kHomeGreen, 14, "Press <Home> to return to MAIN MENU");
  proto_.Invalidate();
  DisplayLine(kWhite, 7, "Acquiring Optical Open/Short and LEDLevels...");
}

void COpticalTouchTest::DisplayLine(unsigned long color, int line, const char* text) {
  proto_.font.SetFontColor(color);
  int x = 0, y = line * proto_.LineHeight();
  proto_.font.DrawString(text, x, y, &proto_.surface);
  proto_.Invalidate();
}

void COpticalTouchTest::ClearDisplay() { proto_.ClearDisplay(); }
