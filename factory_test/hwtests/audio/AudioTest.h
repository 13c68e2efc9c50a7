// CAudioTest: four test sounds (noise, a 1 kHz sine, left, right), one at a time, at full
// volume, and the headphone jack's state, which the event thread draws as it changes.
#pragma once
#include <glibmm/ustring.h>

#include <cstdint>
#include <mutex>

#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CAudioTest : public Plovix::Tessel::IEventListener {
 public:
  CAudioTest(void* displayHandle, Cdebounce* debounce);
  ~CAudioTest() override;

  int Activate();
  int ProcessButton();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  void PlayAudio(int key);  // a key mask; any other value does nothing
  void StopAudio();
  void DisplayAudioMenu();
  void DisplayHeadsetStat(unsigned long buttonState);
  void DisplayLine(Glib::ustring& text, int line, unsigned long color);
  void EraseLine(int line);  // not called by the test
  void ClearDisplay();       // not called by the test

  bool Playing(int sound) const { return playing_[sound]; }

 private:
  CTestProtocol mProto;
  Plovix::Tessel::CAudioMPI mAudio;
  Plovix::Tessel::CButtonMPI mButtons;
  std::mutex mDrawLock;  // one line at a time: the event thread draws the headset line
  bool playing_[4];
  Plovix::Tessel::tAudioID audioId_[4];
};
