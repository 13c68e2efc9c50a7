// CGPIOUtil: "/dev/gpio" through the GPIO seam, one request per operation.
#include "gpio/GPIOUtil.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>

#include "pxgpio/Gpio.h"

using namespace Plovix::Tessel;

namespace {
const char kGpioDevice[] = "/dev/gpio";
}  // namespace

// mFd starts at -1, so every request returns -EBADF until OpenGPIODev succeeds.
CGPIOUtil::CGPIOUtil() : mDebug(0x400), mFd(-1) { mDebug.SetDebugLevel(kDbgLvlVerbose); }

CGPIOUtil::~CGPIOUtil() { CloseGPIODev(); }

int CGPIOUtil::OpenGPIODev() {
  // Opening again keeps the existing descriptor and opens nothing new.
  if (mFd >= 0) return 0;
  const int fd = pxgpio::Open(kGpioDevice, O_RDWR);
  if (fd < 0) {
    perror("gpio open error");
    // On failure the negative result is returned and mFd stays -1.
    return fd;
  }
  mFd = fd;
  return 0;
}

void CGPIOUtil::CloseGPIODev() {
  if (mFd < 0) return;
  pxgpio::Close(mFd);
  mFd = -1;
}

// The pin keeps five bits and the port two bits at positions 5 and 6, and bit 11 is always set.
// Port 2, pin 5 gives 5 | 64 | 0x800 = 0x845. Port 4 wraps to port 0.
int CGPIOUtil::PinWord(int port, int pin) { return (pin & 0x1f) | ((port * 32) & 0x60) | 0x800; }

int CGPIOUtil::Request(unsigned long request, int pinWord, int* value) {
  // A closed device answers like the driver would a bad descriptor, without asking anyone.
  if (mFd < 0) return -EBADF;
  // The second word carries the value in and, for the reads, the driver's answer out. It is copied
  // back after every request.
  uint32_t record[2] = {static_cast<uint32_t>(pinWord), static_cast<uint32_t>(*value)};
  const int result = pxgpio::Ioctl(mFd, request, record);
  *value = static_cast<int>(record[1]);
  return result;
}

int CGPIOUtil::SetIOBitFunc(int pinWord, int function) { return Request(kGpioSetFunction, pinWord, &function); }
int CGPIOUtil::SetIOBitFunc(int port, int pin, int function) { return SetIOBitFunc(PinWord(port, pin), function); }
int CGPIOUtil::EnableOutput(int pinWord, int enable) { return Request(kGpioEnableOutput, pinWord, &enable); }
int CGPIOUtil::EnableOutput(int port, int pin, int enable) { return EnableOutput(PinWord(port, pin), enable); }
int CGPIOUtil::SetBitValue(int pinWord, int level) { return Request(kGpioSetLevel, pinWord, &level); }
int CGPIOUtil::SetBitValue(int port, int pin, int level) { return SetBitValue(PinWord(port, pin), level); }
int CGPIOUtil::SetPullUp(int pinWord, int enable) { return Request(kGpioSetPullUp, pinWord, &enable); }
int CGPIOUtil::SetPullUp(int port, int pin, int enable) { return SetPullUp(PinWord(port, pin), enable); }

int CGPIOUtil::GetBitValue(int pinWord) {
  int value = 0;
  const int result = Request(kGpioGetLevel, pinWord, &value);
  // A negative request result is passed through unchanged, so callers tell a failure from a level
  // only by its sign.
  return result < 0 ? result : value;
}
int CGPIOUtil::GetBitValue(int port, int pin) { return GetBitValue(PinWord(port, pin)); }

int CGPIOUtil::GetPullUp(int pinWord) {
  int value = 0;
  const int result = Request(kGpioGetPullUp, pinWord, &value);
  return result < 0 ? result : value;
}
int CGPIOUtil::GetPullUp(int port, int pin) { return GetPullUp(PinWord(port, pin)); }

int CGPIOUtil::ConfigIO(int pinWord, int enable, Glib::ustring& error) {
  // The function is set before the output driver. The error text is both traced and left in
  // `error` for the caller.
  if (SetIOBitFunc(pinWord, 0) != 0) {
    error = "Unable to set function";
  } else if (EnableOutput(pinWord, enable) != 0) {
    error = "Error! can't enable I/O";
  } else {
    return 0;
  }
  mDebug.DebugOut(kDbgLvlVerbose, "%s\n", error.c_str());
  return 1;
}

int CGPIOUtil::ConfigIO(int port, int pin, int enable, Glib::ustring& error) {
  return ConfigIO(PinWord(port, pin), enable, error);
}
