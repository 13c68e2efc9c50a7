// CGPIOUtil: the factory program's access to the SoC's I/O pins through "/dev/gpio": a pin's
// function, output driver, level and pull-up, each one request on the device.
#pragma once
#include <glibmm/ustring.h>

#include "Plovix/Tessel/DebugMPI.h"

// The driver's requests (type 'g', a four-byte size field; the record is two 32-bit words).
const unsigned long kGpioSetLevel = 0x40046700;
const unsigned long kGpioEnableOutput = 0x40046701;
const unsigned long kGpioGetLevel = 0xc0046702;
const unsigned long kGpioSetFunction = 0x40046703;
const unsigned long kGpioSetPullUp = 0x40046707;
const unsigned long kGpioGetPullUp = 0xc0046708;

class CGPIOUtil {
 public:
  CGPIOUtil();
  ~CGPIOUtil();
  CGPIOUtil(const CGPIOUtil&) = delete;
  CGPIOUtil& operator=(const CGPIOUtil&) = delete;

  // 0 when open (already or now), else the negative result of open.
  int OpenGPIODev();
  void CloseGPIODev();

  // Each returns the request's result: 0, or negative (-EBADF while the device is not open).
  int SetIOBitFunc(int port, int pin, int function);
  int SetIOBitFunc(int pinWord, int function);
  int EnableOutput(int port, int pin, int enable);
  int EnableOutput(int pinWord, int enable);
  int SetBitValue(int port, int pin, int level);
  int SetBitValue(int pinWord, int level);
  int SetPullUp(int port, int pin, int enable);
  int SetPullUp(int pinWord, int enable);
  // The level or pull-up state, or the negative result of a failed request.
  int GetBitValue(int port, int pin);
  int GetBitValue(int pinWord);
  int GetPullUp(int port, int pin);
  int GetPullUp(int pinWord);

  // A plain GPIO pin (function 0) with its output driver set to `enable`: 0, or 1 with the
  // reason in `error` (no enable request once the function request failed).
  int ConfigIO(int port, int pin, int enable, Glib::ustring& error);
  int ConfigIO(int pinWord, int enable, Glib::ustring& error);

  // The pin word of a port (two bits) and pin (five bits), in port/pin form.
  static int PinWord(int port, int pin);
  bool IsOpen() const { return mFd >= 0; }

 private:
  // One request; `value` in, and out for the reads.
  int Request(unsigned long request, int pinWord, int* value);

  Plovix::Tessel::CDebugMPI mDebug;
  int mFd;  // -1 while not open: descriptor 0 is standard input
};
