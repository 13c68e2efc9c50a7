// CMicTest: records a few seconds from the microphone with "arecord" into the program's folder
// and plays the recording back with "aplay", so the operator can hear both paths.
#pragma once
#include <glibmm/ustring.h>

#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CMicTest : public Plovix::Tessel::IEventListener {
 public:
  CMicTest(void* displayHandle, Cdebounce* debounce);
  ~CMicTest() override;

  int Activate();
  int ProcessButton();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  void DisplayScreen();
  void Record();
  void Playback();
  void ClearDisplay();

  int RecordSeconds() const { return recordSeconds_; }
  // The button loop's hooks.
  void DisplayMenu() { DisplayScreen(); }
  void OnButtons(unsigned long keys);

 private:
  void ShowProgress(const char* text);  // lines 7 and 8 black, then `text` on line 7

  CTestProtocol mProto;
  int recordSeconds_;
};
