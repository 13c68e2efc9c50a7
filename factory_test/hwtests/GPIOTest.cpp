// The SD interface and write-protect screen: one run of both tests at activation.
#include "hwtests/GPIOTest.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>

#include <new>

#include "Plovix/Tessel/ButtonMPI.h"
#include "globals/Globals.h"
#include "gpio/GPIOUtil.h"
#include "pxgpio/Gpio.h"
#include "pxos/CommandRunner.h"
#include "hwtests/NandWpTest.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// The count 1 passed to IEventListener in the constructor matches this single mask.
const unsigned long kGPIOTestHandledTypes[] = {kAllButtonEvents};
const char kButtonTerminateTest_Name[] = "<Home>";
const char kGPIO_device[] = "/dev/gpio";
const unsigned long kGreen = 0xFF00FF00, kRed = 0xFFFF0000, kWhite = 0xFFFFFFFF;

// Line index -> (port, pin), and the four pairs of lines that must be connected.
const int portArray[8] = {0, 0, 1, 1, 1, 1, 1, 1};
const int bitArray[8] = {19, 20, 2, 3, 4, 5, 1, 0};
const int shortArray[8] = {1, 3, 0, 4, 6, 2, 7, 5};
const int kLines = 8, kPairs = 4;

const int kMaxFailures = 40;
// The failure list lives at file scope, shared by all instances. TestSDCardIF resets the count at
// the start of each run, and AddFailure drops records beyond 40.
CGPIOTest::FailureRecord gFailures[kMaxFailures];
int gFailureCount = 0;

void AddFailure(int pair, int position) {
  if (gFailureCount >= kMaxFailures) return;
  gFailures[gFailureCount++] = CGPIOTest::FailureRecord{pair, position};
}
}  // namespace

// A gpioFd_ of -1 means the device is closed. wpTest_ is created on first use.
CGPIOTest::CGPIOTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kGPIOTestHandledTypes, 1), proto_(displayHandle, debounce), gpioFd_(-1), wpTest_(nullptr) {}

// CloseGPIODev returns at once when the device was never opened.
CGPIOTest::~CGPIOTest() {
  proto_.events.UnregisterEventListener(this);
  CloseGPIODev();
  delete wpTest_;
}

int CGPIOTest::FailureCount() { return gFailureCount; }
// An index outside 0 to FailureCount()-1 returns {-1, -1}.
CGPIOTest::FailureRecord CGPIOTest::Failure(int index) {
  return index >= 0 && index < gFailureCount ? gFailures[index] : FailureRecord{-1, -1};
}

// Runs both tests once, synchronously, after the listener is registered. The result stays on
// screen, and the test ends only when Notify sees Home or Menu.
int CGPIOTest::Activate() {
  proto_.debug.SetDebugLevel(kDbgLvlVerbose);
  proto_.debug.DebugOut(kDbgLvlVerbose, "Activating Test\n");
  proto_.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n",
                        static_cast<int>(proto_.display.GetPitch(proto_.displayHandle)));
  proto_.PrepareScreen(kFontSize);
  proto_.font.SetFontColor(kWhite);
  DisplayGPIOTestMenu();
  proto_.Invalidate();
  proto_.events.RegisterEventListener(this, 0);

  // grep exits 0 when the kernel command line names an SD root device. Any other status, including
  // a grep error, lets the tests run.
  const int sdBoot = pxos::System("grep root=/dev/mmcblk /proc/cmdline > /dev/null");
  proto_.debug.DebugOut(kDbgLvlVerbose, "SD checking return: %d\n", sdBoot);
  if (sdBoot != 0) {
    TestIO();
  } else {
    proto_.debug.DebugOut(kDbgLvlVerbose, "GPIO Test can not run when SD is present\n");
    DisplayTestStatus(false, "GPIO Test can not run when SD is present!", 6);
    DisplayTestResult(false);
  }
  return 0;
}

void CGPIOTest::Deactivate() {
  proto_.events.UnregisterEventListener(this);
  proto_.PostEndOfTest();
}

tEventStatus CGPIOTest::Notify(const IEventMessage& msg) {
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "GPIOTest.cpp", "Notify", __LINE__);
  proto_.debug.DebugOut(kDbgLvlVerbose, "Event type: 0x%x \n", static_cast<unsigned>(msg.GetEventType()));
  if (msg.GetEventType() != kButtonStateChanged) return kEventStatusOK;
  const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
  // Keeps only the bits set in both the state and the transition masks.
  const unsigned long keys = static_cast<uint32_t>(data.buttonState) & static_cast<uint32_t>(data.buttonTransition);
  if (keys == kTollgateMenu || keys == kTollgateHome) {
    // The debounce object, when one was supplied, is set before the test ends.
    if (proto_.debounce != nullptr) proto_.debounce->Set();
    Deactivate();
  } else if (keys == kTollgatePowerOff) {
    proto_.PowerOff();
  }
  return kEventStatusOK;
}

// The write-protect test runs before the SD test. The overall verdict needs both calls to return
// 0.
int CGPIOTest::TestIO() {
  const int w = TestNandWP();
  const int s = TestSDCardIF();
  DisplayTestResult(s == 0 && w == 0);
  return (s == 0 && w == 0) ? 0 : 1;
}

int CGPIOTest::TestNandWP() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s()\n", "TestNandWP");
  Glib::ustring text = "NAND_nWP Signal Test: ";
  // Created on the first run and reused after that. With nothrow, an allocation failure shows on
  // screen instead of throwing.
  if (wpTest_ == nullptr) wpTest_ = new (std::nothrow) CNandWpTest(proto_.displayHandle);
  if (wpTest_ == nullptr) {
    proto_.debug.DebugOut(kDbgLvlImportant, "Unable to instantiate 'CNandWpTest'\n");
    DisplayTestStatus(false, text + "Error! Out of memory", 9);
    return 1;
  }
  const bool pass = wpTest_->TestWpSignal() == 0;
  DisplayTestStatus(pass, text + (pass ? "Test PASSED!" : "Test FAILED!"), 9);
  return 0;
}

int CGPIOTest::TestSDCardIF() {
  gFailureCount = 0;
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s()\n", "TestSDCardIF");
  char text[80];
  if (OpenGPIODev() != 0) {
    snprintf(text, sizeof(text), "error: failed to open %s", kGPIO_device);
    DisplayTestStatus(false, text, 5);
    return 1;
  }
  // Port 0 pin 8, which is not in the line table, goes to function 0 with output off for the test.
  // ReleaseLines sets it back to function 1 with output on.
  SetIOBitFunc(0, 8, 0);
  EnableOutput(0, 8, 0);
  // Every line gets function 0 and a pull-up, so an undriven line that is not shorted reads 1.
  for (int line = 0; line < kLines; ++line) {
    SetIOBitFunc(portArray[line], bitArray[line], 0);
    SetPullUp(portArray[line], bitArray[line], 1);
  }
  bool failed[kPairs] = {false, false, false, false};
  // Each pair is driven from each end in turn, and a failure at the first end does not skip the
  // second. A line that cannot be set up aborts the whole test, after the lines are released.
  for (int pair = 0; pair < kPairs; ++pair) {
    for (int position = 0; position < 2; ++position) {
      const int line = shortArray[2 * pair + position];
      if (SetOneOutput(line) != 0) {
        snprintf(text, sizeof(text), "failed to set %d as output", line);
        ReleaseLines();
        DisplayTestStatus(false, text, 5);
        return 1;
      }
      if (TestShort(pair, position) != 0) failed[pair] = true;
    }
  }
  ReleaseLines();
  // For example, failing pairs 0 and 2 give "failed on test of short 0, 2".
  Glib::ustring report = "failed on test of short";
  bool any = false;
  for (int pair = 0; pair < kPairs; ++pair) {
    if (!failed[pair]) continue;
    snprintf(text, sizeof(text), any ? ", %d" : " %d", pair);
    report += text;
    any = true;
  }
  if (!any) {
    DisplayTestStatus(true, "SD Card I/F Test Passed!", 5);
    return 0;
  }
  DisplayTestStatus(false, report, 5);
  proto_.debug.DebugOut(kDbgLvlVerbose, "*** temp = 0x%x\n", 0u);
  for (int i = 0; i < gFailureCount; ++i)
    proto_.debug.DebugOut(kDbgLvlVerbose, "*** j = %d    k = %d\n", gFailures[i].pair, gFailures[i].position);
  return 1;
}

void CGPIOTest::ReleaseLines() {
  EnableOutput(0, 8, 1);
  SetIOBitFunc(0, 8, 1);
  for (int line = 0; line < kLines; ++line) {
    SetPullUp(portArray[line], bitArray[line], 0);
    EnableOutput(portArray[line], bitArray[line], 0);
  }
}

// Leaves exactly one line as an output and all the others as inputs, so only the line under test
// drives. An index outside 0 to 7 returns 1.
int CGPIOTest::SetOneOutput(int line) {
  if (line < 0 || line >= kLines) return 1;
  // A line that can't drive can't be tested: the caller reports it.
  if (EnableOutput(portArray[line], bitArray[line], 1) != 0) {
    proto_.debug.DebugOut(kDbgLvlImportant, "Error! Cannot set %d as output\n", line);
    return 1;
  }
  for (int other = 0; other < kLines; ++other) {
    if (other == line) continue;
    if (EnableOutput(portArray[other], bitArray[other], 0) != 0) {
      proto_.debug.DebugOut(kDbgLvlImportant, "Error! Cannot set %d as input\n", other);
      return 1;
    }
  }
  return 0;
}

int CGPIOTest::TestShort(int pair, int position) {
  if (pair < 0 || pair >= kPairs || position < 0 || position > 1) return 1;
  const int d = shortArray[2 * pair + position];
  const int p = shortArray[2 * pair + (1 - position)];
  for (int v = 0; v <= 1; ++v) {
    if (SetBitValue(portArray[d], bitArray[d], v) != 0) return 1;
    for (int q = 0; q < kPairs; ++q) {
      if (q == pair) {
        if (GetBitValue(portArray[p], bitArray[p]) != v) return 1;
        continue;
      }
      if (v != 0) continue;
      // Floating lines read 1 through their pull-ups; the second line of pair 1 is left out.
      const int floating = q == 1 ? 1 : 2;
      for (int k = 0; k < floating; ++k) {
        const int line = shortArray[2 * q + k];
        const int level = GetBitValue(portArray[line], bitArray[line]);
        if (level < 0) return 1;
        if (level == 0) {
          AddFailure(q, k);
          return 1;
        }
      }
    }
  }
  return 0;
}

void CGPIOTest::DisplayGPIOTestMenu() {
  const int h = proto_.LineHeight();
  int x = 0, y = 0;
  proto_.font.SetFontColor(kWhite);
  proto_.font.DrawString("GPIO Test", x, y, &proto_.surface);
  const Glib::ustring home = Glib::ustring("Press ") + kButtonTerminateTest_Name + " to return to PREVIOUS MENU";
  proto_.font.SetFontColor(0xFF44CC00);
  x = 0;
  y = (gScreenSize == 1 ? 13 : 14) * h;
  proto_.font.DrawString(home, x, y, &proto_.surface);
  proto_.font.SetFontColor(kWhite);
}

void CGPIOTest::DisplayTestStatus(bool pass, const Glib::ustring& text, int line) {
  proto_.font.SetFontColor(pass ? kGreen : kRed);
  int x = 0, y = line * proto_.LineHeight();
  proto_.font.DrawString(text, x, y, &proto_.surface);
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s\n", text.c_str());
  proto_.Invalidate();
}

void CGPIOTest::DisplayTestResult(bool pass) {
  proto_.font.SetFontColor(pass ? kGreen : kRed);
  int x = gWidth / 3, y = 3 * proto_.LineHeight();
  proto_.font.DrawString(pass ? "TEST PASSED" : "TEST FAILED", x, y, &proto_.surface);
  proto_.Invalidate();
}

int CGPIOTest::OpenGPIODev() {
  // An open device is reused, so repeated runs open it only once.
  if (gpioFd_ >= 0) return 0;
  const int fd = pxgpio::Open(kGPIO_device, O_RDWR);
  if (fd < 0) return -1;
  gpioFd_ = fd;
  return 0;
}

void CGPIOTest::CloseGPIODev() {
  if (gpioFd_ < 0) return;
  pxgpio::Close(gpioFd_);
  gpioFd_ = -1;
}

// Packs the pin word and the value into two 32-bit words for the ioctl, then copies the second
// word back into *value; that is how the get requests return their reading. Returns -EBADF when
// the device is closed, and otherwise the ioctl's result.
int CGPIOTest::Request(unsigned long request, int port, int pin, int* value) {
  if (gpioFd_ < 0) return -EBADF;
  uint32_t record[2] = {static_cast<uint32_t>(CGPIOUtil::PinWord(port, pin)), static_cast<uint32_t>(*value)};
  const int result = pxgpio::Ioctl(gpioFd_, request, record);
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
  // Gives either a negative error or the value the driver wrote back, and callers tell the two
  // apart by sign.
  return result < 0 ? result : value;
}

int CGPIOTest::GetPullUp(int port, int pin) {
  int value = 0;
  const int result = Request(kGpioGetPullUp, port, pin, &value);
  return result < 0 ? result : value;
}
