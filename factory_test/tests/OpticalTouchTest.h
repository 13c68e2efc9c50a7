// COpticalTouchTest: the optical touch controller test, as a stand-in until it is built: it shows its name, waits
// for Home and ends like every test.
#pragma once
#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class COpticalTouchTest : public Plovix::Tessel::IEventListener {
 public:
  COpticalTouchTest(void* displayHandle, Cdebounce* debounce);
  ~COpticalTouchTest() override;
  int Activate();
  void Deactivate();
  void DisplayMenu();
  void OnButtons(unsigned long) {}
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

 private:
  CTestProtocol proto_;
};
