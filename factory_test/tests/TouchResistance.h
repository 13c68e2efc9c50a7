// CTouchResistance: the touch resistance test, as a stand-in until it is built: it shows its name, waits
// for Home and ends like every test.
#pragma once
#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CTouchResistance : public Plovix::Tessel::IEventListener {
 public:
  CTouchResistance(void* displayHandle, Cdebounce* debounce);
  ~CTouchResistance() override;
  int Activate();
  void Deactivate();
  void DisplayMenu();
  void OnButtons(unsigned long) {}
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

 private:
  CTestProtocol proto_;
};
