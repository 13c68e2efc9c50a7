// The GPIO and cartridge test: its menu, the validation script and its result files, the
// hwqa repetition, and the power LED and vibration motor pins.
#include "hwtests/board/GPIOCart.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ShellWord.h"
#include "globals/Globals.h"
#include "gpio/GPIOUtil.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// The listener takes these two event groups. Notify only stores each message, and ProcessButton
// polls what was stored.
const unsigned long kGPIOCartButtonTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
const char kFileName_ValidateCartScript[] = "ValidateCart.sh";
const char kGPIOCartHardwareQAFile[] = "/mfgdata/hwqa";
const char kResultFile[] = "/tmp/ValidateCartResult";
const char kInfoFile[] = "/tmp/ValidateCartInfo";
// A single pin word, used with the one-argument ConfigIO and SetBitValue. The motor uses the
// separate port and pin forms instead.
const int kPowerLEDPin = 38;               // pin word
const int kMotorPort = 0, kMotorPin = 30;  // port and pin
const int kSlat = 2, kZuk = 3;
const unsigned long kGPIOCartWhite = 0xffffffff, kGPIOCartInstruction = 0xff44cc00, kPass = 0xff00ff00,
                    kFail = 0xffff0000;

// Shared by every CGPIOCart in the file. Each constructor deletes whatever an earlier instance
// left and makes a fresh object. The destructor deletes it and resets the pointer, so PowerLED and
// VibrateMotor then return false.
CGPIOUtil* gpioUtil_ = nullptr;  // one per test object: made by its constructor, deleted by its destructor

// Row of the Home prompt: 13 when gScreenSize is 1, otherwise 14. DisplayLine turns a row into a y
// of row times LineHeight.
int HomeLine() { return gScreenSize == 1 ? 13 : 14; }
}  // namespace

CGPIOCart::CGPIOCart(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kGPIOCartButtonTestHandledTypes, 2),
      mProto(displayHandle, debounce),
      mBrightness(mProto.display.GetBrightness(0)),
      mContrast(mProto.display.GetContrast(0)),
      hwqaMode_(false) {
  delete gpioUtil_;
  // With nothrow, a failed allocation gives null instead of throwing. The test then runs without
  // GPIO, and every LED or motor call fails and is traced.
  gpioUtil_ = new (std::nothrow) CGPIOUtil;
  if (gpioUtil_ == nullptr) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "**ERROR! Unable to create new GPIOUtil object-Constructor\n");
  } else if (gPlatformFamily == kSlat) {
    // Only SLAT boards configure the power LED pin, which matches the menu offering the LED keys
    // only there.
    ConfigPowerLED();
  }
}

CGPIOCart::~CGPIOCart() {
  mProto.events.UnregisterEventListener(this);
  delete gpioUtil_;
  gpioUtil_ = nullptr;
}

bool CGPIOCart::ConfigPowerLED() {
  // Opens the device before touching the pin. A missing helper or a failed open both return false.
  if (gpioUtil_ == nullptr || gpioUtil_->OpenGPIODev() != 0) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "***ERROR! Unable to open GPIO Device \n");
    return false;
  }
  Glib::ustring message;
  if (gpioUtil_->ConfigIO(kPowerLEDPin, 1, message) != 0) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "***ERROR! Unable to configure PowerLED GPIO I/O \n");
    return false;
  }
  return true;
}

bool CGPIOCart::PowerLED(int on) {
  if (gpioUtil_ == nullptr || gpioUtil_->SetBitValue(kPowerLEDPin, on) != 0) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "***ERROR! Unable to set Power LED GPIO to %d \n", on);
    return false;
  }
  return true;
}

bool CGPIOCart::VibrateMotor(int on) {
  if (gpioUtil_ == nullptr || gpioUtil_->SetBitValue(kMotorPort, kMotorPin, on) != 0) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "***ERROR! Unable to set Vibrate Motor GPIO to %d \n", on);
    return false;
  }
  return true;
}

bool CGPIOCart::ConfigVibIO() {
  if (gpioUtil_ == nullptr || gpioUtil_->OpenGPIODev() != 0) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "***ERROR! Unable to open GPIO Device \n");
    return false;
  }
  Glib::ustring message;
  if (gpioUtil_->ConfigIO(kMotorPort, kMotorPin, 1, message) != 0) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "***ERROR! Unable to configure Vibrate Motor GPIO I/O \n");
    return false;
  }
  return true;
}

int CGPIOCart::Activate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Activating GPIOCart Menu\n");
  // Clears keys stored before this menu was drawn, so an earlier press does not act here.
  mProto.pending = 0;
  mProto.debug.DebugOut(kDbgLvlVerbose, "setting alpha to %d%%\n", mProto.alpha);
  mProto.PrepareScreen(kFontSize);
  DisplayMenu();
  mProto.Invalidate();
  // The listener is registered only after the menu is drawn. ProcessButton then loops until Home
  // or Menu, and its 0 is what Activate returns.
  mProto.events.RegisterEventListener(this, 0);
  return ProcessButton();
}

void CGPIOCart::DisplayLine(unsigned long color, int line, Glib::ustring text) {
  mProto.font.SetFontColor(color);
  int x = 0, y = line * mProto.LineHeight();
  mProto.font.DrawString(text, x, y, &mProto.surface);
  mProto.Invalidate();
}

void CGPIOCart::ClearDisplay() { mProto.ClearDisplay(); }

void CGPIOCart::DisplayMenu() {
  DisplayLine(kGPIOCartWhite, 0, "GPIO, Cartridge Tests");
  int line = 2;
  // Rows are packed from 2. Under SD boot on a SLAT board, the LED entries take rows 2 and 3
  // instead of 3 and 4.
  if (gSD_Boot == 0) DisplayLine(kGPIOCartWhite, line++, "<Down>          Validate Cartridge");
  if (gPlatformFamily == kSlat) {
    DisplayLine(kGPIOCartWhite, line++, "<Vol-Up>         Power LED ON");
    DisplayLine(kGPIOCartWhite, line++, "<Vol-Down>     Power LED OFF");
  }
  mProto.FullBacklight();
  DisplayLine(kGPIOCartInstruction, HomeLine(), "Press <Home> to return to MAIN MENU");
  mProto.Invalidate();
}

void CGPIOCart::ExecValidateCart() {
  const Glib::ustring script = SparvoShell::ShellWord(CUtil::GetAppPath() + kFileName_ValidateCartScript);
  ClearDisplay();
  // Marker on row 1 and start message on row 7 of a cleared screen; the verdict later takes row 7.
  if (hwqaMode_) DisplayLine(kGPIOCartWhite, 1, "                               hwqa mode");
  DisplayLine(kGPIOCartWhite, 7, "          Started Validate Cartridge");
  // Blocks until the script exits. Its exit status, 0 for pass, picks the verdict.
  const int status = pxos::System(script.c_str());
  // A failure ends hwqa mode, which is what stops the repetition loop in ProcessButton.
  if (hwqaMode_ && status != 0) hwqaMode_ = false;
  DisplayTestResult(status);
}

namespace {
// The first line (at most 39 characters, newline kept) of a result file; false when the file
// can't be opened or read (traced with its path).
bool FirstCartLine(CDebugMPI& debug, const char* path, char (&line)[40]) {
  // Empty text first, so a failed open still leaves a printable string for the caller.
  line[0] = '\0';
  FILE* f = pxos::Fopen(path, "r");
  if (f == nullptr) {
    debug.DebugOut(kDbgLvlImportant, "Error! Unable to open file %s\n", path);
    return false;
  }
  const bool read = fgets(line, sizeof(line), f) != nullptr;
  fclose(f);
  if (!read) {
    // fgets leaves the buffer undefined after a read error, so it is emptied again.
    line[0] = '\0';
    debug.DebugOut(kDbgLvlImportant, "Error! read file %s\n", path);
  }
  return read;
}
}  // namespace

void CGPIOCart::DisplayTestResult(int status) {
  // The whole surface is painted opaque black before the verdict is drawn.
  CUtil::MakeSolidColor(mProto.surface.width, mProto.surface.height, mProto.surface.pitch, mProto.surface.buffer,
                        0xff000000, 0);
  const unsigned long color = status == 0 ? kPass : kFail;
  DisplayLine(color, 7, status == 0 ? "      PASSED" : "      FAILED");
  char line[40];
  const bool resultRead = FirstCartLine(mProto.debug, kResultFile, line);
  // When the file could not be read, this traces and draws an empty line.
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s\n", line);
  DisplayLine(color, 8, line);
  // Extra detail is shown only for a failure whose result file was readable: the version string on
  // row 0 and the info file's first line on row 9.
  if (status != 0 && resultRead) {
    DisplayLine(kGPIOCartWhite, 0, gVersionStr);
    FirstCartLine(mProto.debug, kInfoFile, line);
    DisplayLine(color, 9, line);
  }
  DisplayLine(kPass, HomeLine(), "Press <Home> to return to PREVIOUS MENU");
}

void CGPIOCart::EndTest() {
  if (!VibrateMotor(0))
    mProto.debug.DebugOut(kDbgLvlVerbose, "***ERROR! Unable to turn Vibrate Motor Off-kButtonTerminateTest\n");
  // Every family but ZUK turns the power LED on at the end. This includes boards that never
  // configured the pin, whose failure is only traced.
  if (gPlatformFamily != kZuk && !PowerLED(1))
    mProto.debug.DebugOut(kDbgLvlVerbose, "***ERROR! Unable to turn Power LED On-kVolumeUp\n");
  mProto.debug.DebugOut(kDbgLvlVerbose, "### Terminating Cart\n");
  mProto.pending = 0;
  Deactivate();
}

// Each pass sleeps one tick, takes the stored keys and compares them with exact values, so a value
// matching no branch is simply dropped.
int CGPIOCart::ProcessButton() {
  for (;;) {
    mProto.kernel.TaskSleep(1);
    const unsigned long keys = mProto.TakePending();
    // This continue skips the reset at the bottom of the loop, since nothing was stored.
    if (keys == 0) continue;
    if (keys == kTollgatePowerOff) {
      mProto.PowerOff();
    } else if (mProto.resultShown) {
      if (keys == kTollgateHome || keys == kTollgateMenu) {
        ClearDisplay();
        DisplayMenu();
        mProto.resultShown = false;
      }
    } else if (keys == kTollgateHome || keys == kTollgateMenu) {
      EndTest();
      return 0;
    } else if (keys == 0x2) {
      // Under SD boot the validation entry is not in the menu, so this key does nothing.
      if (gSD_Boot != 0) continue;
      FILE* marker = pxos::Fopen(kGPIOCartHardwareQAFile, "r");
      // The hwqa marker file only needs to open; its content is not read.
      hwqaMode_ = marker != nullptr;
      if (marker != nullptr) fclose(marker);
      if (hwqaMode_) mProto.debug.DebugOut(kDbgLvlVerbose, "Starting Cartridge test in hwqa mode\n");
      // Runs at least once. In hwqa mode it repeats for as long as the script keeps passing.
      do { ExecValidateCart(); } while (hwqaMode_);
      pxos::System("fbctrl /dev/fb0 set blank 1");
      // Setting resultShown makes the next Home or Menu redraw the menu rather than end the test.
      mProto.resultShown = true;
    } else if (keys == 0x8000 && gPlatformFamily == kSlat) {
      // The LED keys act only on SLAT boards. Elsewhere they match no branch and are discarded.
      if (!PowerLED(1)) mProto.debug.DebugOut(kDbgLvlVerbose, "***ERROR! Unable to turn Power LED On-kVolumeUp\n");
    } else if (keys == 0x4000 && gPlatformFamily == kSlat) {
      if (!PowerLED(0))
        mProto.debug.DebugOut(kDbgLvlVerbose, "***ERROR! Unable to turn Power LED Off-kButtonVolumeDown\n");
    }
    // Drops keys that arrived while this pass ran, for example during a long script run.
    mProto.pending = 0;
  }
}

void CGPIOCart::Deactivate() {
  // Unregisters before posting the end of test, so no further events are stored for this object.
  mProto.events.UnregisterEventListener(this);
  mProto.PostEndOfTest("Test Complete Event posted \n");
}

tEventStatus CGPIOCart::Notify(const IEventMessage& msg) {
  // Only stores the message and always answers OK, leaving all handling to ProcessButton.
  mProto.StoreEvent(msg);
  return kEventStatusOK;
}
