// The SD interface and write-protect screen: one run of both tests at activation.
#include "hwtests/board/GPIOTest.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>

#include <new>

#include "Plovix/Tessel/ButtonMPI.h"
#include "globals/Globals.h"
#include "gpio/GPIOUtil.h"
#include "hwtests/board/NandWpTest.h"
#include "pxgpio/Gpio.h"
#include "pxos/CommandRunner.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// Only button events reach Notify.
const unsigned long kGPIOTestHandledTypes[] = {kAllButtonEvents};
const char kGPIOButtonTerminateTest_Name[] = "<Home>";
const char kGPIO_device[] = "/dev/gpio";
const unsigned long kGPIOGreen = 0xFF00FF00, kGPIORed = 0xFFFF0000, kGPIOWhite = 0xFFFFFFFF;

// Line index -> (port, pin), and the four pairs of lines that must be connected.
const int portArray[8] = {0, 0, 1, 1, 1, 1, 1, 1};
const int bitArray[8] = {19, 20, 2, 3, 4, 5, 1, 0};
const int shortArray[8] = {1, 3, 0, 4, 6, 2, 7, 5};
const int kLines = 8, kPairs = 4;

// Each TestShort call records at most one failure, and a run makes eight calls, so a run stays
// well below this cap.
const int kMaxFailures = 40;
// Static storage shared by every instance. It is reset at the start of each SD interface test and
// read through the static FailureCount and Failure.
CGPIOTest::FailureRecord gFailures[kMaxFailures];
int gFailureCount = 0;

void AddFailure(int pair, int position) {
  if (gFailureCount >= kMaxFailures) return;
  gFailures[gFailureCount++] = CGPIOTest::FailureRecord{pair, position};
}
}  // namespace

CGPIOTest::CGPIOTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kGPIOTestHandledTypes, 1), mProto(displayHandle, debounce), mGpioFd(-1), mWpTest(nullptr) {}

CGPIOTest::~CGPIOTest() {
  mProto.events.UnregisterEventListener(this);
  CloseGPIODev();
  delete mWpTest;
}

int CGPIOTest::FailureCount() { return gFailureCount; }
CGPIOTest::FailureRecord CGPIOTest::Failure(int index) {
  // An index outside the recorded range gives {-1, -1}.
  return index >= 0 && index < gFailureCount ? gFailures[index] : FailureRecord{-1, -1};
}

int CGPIOTest::Activate() {
  mProto.debug.SetDebugLevel(kDbgLvlVerbose);
  mProto.debug.DebugOut(kDbgLvlVerbose, "Activating Test\n");
  mProto.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n",
                        static_cast<int>(mProto.display.GetPitch(mProto.displayHandle)));
  mProto.PrepareScreen(kFontSize);
  mProto.font.SetFontColor(kGPIOWhite);
  DisplayGPIOTestMenu();
  mProto.Invalidate();
  mProto.events.RegisterEventListener(this, 0);

  // grep exits 0 when the kernel command line names an mmcblk root. Any other status, including a
  // failed grep, lets the tests run.
  const int sdBoot = pxos::System("grep root=/dev/mmcblk /proc/cmdline > /dev/null");
  mProto.debug.DebugOut(kDbgLvlVerbose, "SD checking return: %d\n", sdBoot);
  if (sdBoot != 0) {
    TestIO();
  } else {
    mProto.debug.DebugOut(kDbgLvlVerbose, "GPIO Test can not run when SD is present\n");
    DisplayTestStatus(false, "GPIO Test can not run when SD is present!", 6);
    DisplayTestResult(false);
  }
  // Always returns 0 whatever the verdict; the result is only shown on screen.
  return 0;
}

void CGPIOTest::Deactivate() {
  mProto.events.UnregisterEventListener(this);
  mProto.PostEndOfTest();
}

tEventStatus CGPIOTest::Notify(const IEventMessage& msg) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "GPIOTest.cpp", "Notify", __LINE__);
  mProto.debug.DebugOut(kDbgLvlVerbose, "Event type: 0x%x \n", static_cast<unsigned>(msg.GetEventType()));
  if (msg.GetEventType() != kButtonStateChanged) return kEventStatusOK;
  const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
  // Keeps only buttons that are down and changed in this message. A release has state 0 and so
  // yields 0.
  const unsigned long keys = static_cast<uint32_t>(data.buttonState) & static_cast<uint32_t>(data.buttonTransition);
  if (keys == kTollgateMenu || keys == kTollgateHome) {
    if (mProto.debounce != nullptr) mProto.debounce->Set();
    Deactivate();
  } else if (keys == kTollgatePowerOff) {
    mProto.PowerOff();
  }
  return kEventStatusOK;
}

int CGPIOTest::TestIO() {
  // Both parts always run, write-protect first, and the overall verdict needs both to return 0.
  const int w = TestNandWP();
  const int s = TestSDCardIF();
  DisplayTestResult(s == 0 && w == 0);
  return (s == 0 && w == 0) ? 0 : 1;
}

int CGPIOTest::TestNandWP() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s()\n", "TestNandWP");
  Glib::ustring text = "NAND_nWP Signal Test: ";
  // Created on first use and kept for later activations; the destructor deletes it.
  if (mWpTest == nullptr) mWpTest = new (std::nothrow) CNandWpTest(mProto.displayHandle);
  if (mWpTest == nullptr) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Unable to instantiate 'CNandWpTest'\n");
    DisplayTestStatus(false, text + "Error! Out of memory", 9);
    return 1;
  }
  const bool pass = mWpTest->TestWpSignal() == 0;
  DisplayTestStatus(pass, text + (pass ? "Test PASSED!" : "Test FAILED!"), 9);
  return 0;
}

int CGPIOTest::TestSDCardIF() {
  // Failure records from an earlier run are dropped here, before the device is even opened.
  gFailureCount = 0;
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s()\n", "TestSDCardIF");
  char text[80];
  if (OpenGPIODev() != 0) {
    snprintf(text, sizeof(text), "error: failed to open %s", kGPIO_device);
    DisplayTestStatus(false, text, 5);
    return 1;
  }
  // Port 0 pin 8 is set to function 0 with output off for the test. ReleaseLines turns its output
  // on and sets function 1 afterwards.
  SetIOBitFunc(0, 8, 0);
  EnableOutput(0, 8, 0);
  for (int line = 0; line < kLines; ++line) {
    // Every test line goes to function 0 with its pull-up on, so a line that nothing drives reads
    // 1.
    SetIOBitFunc(portArray[line], bitArray[line], 0);
    SetPullUp(portArray[line], bitArray[line], 1);
  }
  bool failed[kPairs] = {false, false, false, false};
  // Each pair is tested twice, driven once from each end. Position 0 drives the first line of the
  // pair.
  for (int pair = 0; pair < kPairs; ++pair) {
    for (int position = 0; position < 2; ++position) {
      const int line = shortArray[2 * pair + position];
      // A line that cannot be made the only output aborts the whole test at once.
      if (SetOneOutput(line) != 0) {
        snprintf(text, sizeof(text), "failed to set %d as output", line);
        // Lines are released before the message is shown, so none is left driving.
        ReleaseLines();
        DisplayTestStatus(false, text, 5);
        return 1;
      }
      // A pair is marked failed if either direction fails; the remaining pairs still run.
      if (TestShort(pair, position) != 0) failed[pair] = true;
    }
  }
  ReleaseLines();
  Glib::ustring report = "failed on test of short";
  bool any = false;
  for (int pair = 0; pair < kPairs; ++pair) {
    if (!failed[pair]) continue;
    // The first number gets a space and later ones a comma. For example, failed pairs 0 and 2 give
    // "failed on test of short 0, 2".
    snprintf(text, sizeof(text), any ? ", %d" : " %d", pair);
    report += text;
    any = true;
  }
  if (!any) {
    DisplayTestStatus(true, "SD Card I/F Test Passed!", 5);
    return 0;
  }
  DisplayTestStatus(false, report, 5);
  mProto.debug.DebugOut(kDbgLvlVerbose, "*** temp = 0x%x\n", 0u);
  for (int i = 0; i < gFailureCount; ++i)
    mProto.debug.DebugOut(kDbgLvlVerbose, "*** j = %d    k = %d\n", gFailures[i].pair, gFailures[i].position);
  return 1;
}

void CGPIOTest::ReleaseLines() {
  // Undoes the set-up: pin 8 gets output on and then function 1, and each test line gets its
  // pull-up and output turned off.
  EnableOutput(0, 8, 1);
  SetIOBitFunc(0, 8, 1);
  for (int line = 0; line < kLines; ++line) {
    SetPullUp(portArray[line], bitArray[line], 0);
    EnableOutput(portArray[line], bitArray[line], 0);
  }
}

int CGPIOTest::SetOneOutput(int line) {
  // Out-of-range indexes fail without touching the device.
  if (line < 0 || line >= kLines) return 1;
  // A line that can't drive can't be tested: the caller reports it.
  if (EnableOutput(portArray[line], bitArray[line], 1) != 0) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Cannot set %d as output\n", line);
    return 1;
  }
  // Every other line is made an input, so only the line under test drives.
  for (int other = 0; other < kLines; ++other) {
    if (other == line) continue;
    if (EnableOutput(portArray[other], bitArray[other], 0) != 0) {
      mProto.debug.DebugOut(kDbgLvlImportant, "Error! Cannot set %d as input\n", other);
      return 1;
    }
  }
  return 0;
}

int CGPIOTest::TestShort(int pair, int position) {
  if (pair < 0 || pair >= kPairs || position < 0 || position > 1) return 1;
  // d is the driven line and p its partner. For example, pair 2 at position 0 gives d =
  // shortArray[4] = 6 (port 1 pin 1) and p = shortArray[5] = 2 (port 1 pin 2).
  const int d = shortArray[2 * pair + position];
  const int p = shortArray[2 * pair + (1 - position)];
  // The driven line is set low, then high, and the partner must read both levels. A mismatch fails
  // the call without a failure record.
  for (int v = 0; v <= 1; ++v) {
    if (SetBitValue(portArray[d], bitArray[d], v) != 0) return 1;
    for (int q = 0; q < kPairs; ++q) {
      if (q == pair) {
        if (GetBitValue(portArray[p], bitArray[p]) != v) return 1;
        continue;
      }
      // Other pairs are checked only while the drive is 0. A line held by its pull-up reads 1
      // either way, so only a low drive reveals a short to it.
      if (v != 0) continue;
      // Floating lines read 1 through their pull-ups; the second line of pair 1 is left out.
      const int floating = q == 1 ? 1 : 2;
      for (int k = 0; k < floating; ++k) {
        const int line = shortArray[2 * q + k];
        const int level = GetBitValue(portArray[line], bitArray[line]);
        // A read error (a negative result) fails the call without a record.
        if (level < 0) return 1;
        if (level == 0) {
          // Records which other pair and which of its lines read low, then stops at the first such
          // line.
          AddFailure(q, k);
          return 1;
        }
      }
    }
  }
  return 0;
}

void CGPIOTest::DisplayGPIOTestMenu() {
  const int h = mProto.LineHeight();
  int x = 0, y = 0;
  mProto.font.SetFontColor(kGPIOWhite);
  mProto.font.DrawString("GPIO Test", x, y, &mProto.surface);
  const Glib::ustring home = Glib::ustring("Press ") + kGPIOButtonTerminateTest_Name + " to return to PREVIOUS MENU";
  mProto.font.SetFontColor(0xFF44CC00);
  x = 0;
  // Row 13 on screen size 1, otherwise 14: the same row the cartridge menu uses.
  y = (gScreenSize == 1 ? 13 : 14) * h;
  mProto.font.DrawString(home, x, y, &mProto.surface);
  mProto.font.SetFontColor(kGPIOWhite);
}

void CGPIOTest::DisplayTestStatus(bool pass, const Glib::ustring& text, int line) {
  mProto.font.SetFontColor(pass ? kGPIOGreen : kGPIORed);
  int x = 0, y = line * mProto.LineHeight();
  mProto.font.DrawString(text, x, y, &mProto.surface);
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s\n", text.c_str());
  mProto.Invalidate();
}

void CGPIOTest::DisplayTestResult(bool pass) {
  mProto.font.SetFontColor(pass ? kGPIOGreen : kGPIORed);
  // The overall verdict goes a third of the way across on row 3, apart from the per-test rows 5
  // and 9.
  int x = gWidth / 3, y = 3 * mProto.LineHeight();
  mProto.font.DrawString(pass ? "TEST PASSED" : "TEST FAILED", x, y, &mProto.surface);
  mProto.Invalidate();
}

int CGPIOTest::OpenGPIODev() {
  // An open descriptor is reused, so repeated tests open the device once. CloseGPIODev in the
  // destructor releases it.
  if (mGpioFd >= 0) return 0;
  const int fd = pxgpio::Open(kGPIO_device, O_RDWR);
  if (fd < 0) return -1;
  mGpioFd = fd;
  return 0;
}

void CGPIOTest::CloseGPIODev() {
  if (mGpioFd < 0) return;
  pxgpio::Close(mGpioFd);
  mGpioFd = -1;
}

int CGPIOTest::Request(unsigned long request, int port, int pin, int* value) {
  if (mGpioFd < 0) return -EBADF;
  // The request carries a two-word record: the pin word and a value. After the ioctl, the second
  // word is copied back to *value.
  uint32_t record[2] = {static_cast<uint32_t>(CGPIOUtil::PinWord(port, pin)), static_cast<uint32_t>(*value)};
  const int result = pxgpio::Ioctl(mGpioFd, request, record);
  *value = static_cast<int>(record[1]);
  return result;
}

int CGPIOTest::SetBitValue(int port, int pin, int value) { return Request(kGpioSetLevel, port, pin, &value); }
int CGPIOTest::EnableOutput(int port, int pin, int on) { return Request(kGpioEnableOutput, port, pin, &on); }
int CGPIOTest::SetIOBitFunc(int port, int pin, int f) { return Request(kGpioSetFunction, port, pin, &f); }
int CGPIOTest::SetPullUp(int port, int pin, int on) { return Request(kGpioSetPullUp, port, pin, &on); }

int CGPIOTest::GetBitValue(int port, int pin) {
  int value = 0;
  const int result = Request(kGpioGetLevel, port, pin, &value);
  // Negative results pass through unchanged, so callers can tell an error from a level of 0 or 1.
  return result < 0 ? result : value;
}

int CGPIOTest::GetPullUp(int port, int pin) {
  int value = 0;
  const int result = Request(kGpioGetPullUp, port, pin, &value);
  return result < 0 ? result : value;
}
