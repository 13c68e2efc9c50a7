// CGPIOTest: the SD-card interface lines, which must follow each other in four pairs and touch no
// line of another pair, and the cartridge NAND write-protect test; both run once at activation.
// Activate returns after the tests: the operator's Home arrives later in Notify, so whoever starts
// it keeps the object until Deactivate has run.
#pragma once
#include <glibmm/ustring.h>

#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CNandWpTest;

class CGPIOTest : public Plovix::Tessel::IEventListener {
 public:
  CGPIOTest(void* displayHandle, Cdebounce* debounce);
  ~CGPIOTest() override;
  CGPIOTest(const CGPIOTest&) = delete;
  CGPIOTest& operator=(const CGPIOTest&) = delete;

  int Activate();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  // 0 when both parts could run and the SD lines passed.
  int TestIO();
  // 0 when the write-protect test ran (whatever its verdict), 1 when it could not be made.
  int TestNandWP();
  int TestSDCardIF();
  int SetOneOutput(int line);
  int TestShort(int pair, int position);
  int TestBattTerm() { return 1; }
  void DisplayGPIOTestMenu();
  void DisplayTestStatus(bool pass, const Glib::ustring& text, int line);
  void DisplayTestResult(bool pass);
  int OpenGPIODev();
  void CloseGPIODev();

  // The device's requests on this test's own descriptor; a closed device answers -EBADF.
  int SetBitValue(int port, int pin, int value);
  int EnableOutput(int port, int pin, int on);
  int GetBitValue(int port, int pin);
  int SetIOBitFunc(int port, int pin, int function);
  int SetPullUp(int port, int pin, int on);
  int GetPullUp(int port, int pin);

  // The failure records of the last SD interface test: {pair, line position in the pair}.
  struct FailureRecord {
    int pair;
    int position;
  };
  static int FailureCount();
  static FailureRecord Failure(int index);

 private:
  int Request(unsigned long request, int port, int pin, int* value);
  void ReleaseLines();

  CTestProtocol mProto;
  int mGpioFd;  // -1 while closed: descriptor 0 is standard input
  CNandWpTest* mWpTest;
};
