// CBIDTest: shows the board identity (BID) that the manufacturing-data tool keeps and stores
// one of the four display sizes and board builds of the ZUK family.
#pragma once
#include <glibmm/ustring.h>

#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CBIDTest : public Plovix::Tessel::IEventListener {
 public:
  CBIDTest(void* displayHandle, Cdebounce* debounce);
  ~CBIDTest() override;

  int Activate();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;
  int ProcessButton();
  void DisplayBIDMenu();
  void DisplayBID();
  void SetBID(unsigned long keys);
  void DisplayLine(Glib::ustring text, int line, unsigned long color);
  void EraseLine(int line);
  void ClearDisplay();

 private:
  CTestProtocol mProto;
  Plovix::Tessel::CAudioMPI mAudio;
};
