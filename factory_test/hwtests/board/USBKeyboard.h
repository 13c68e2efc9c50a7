// CUSBKeyboard: finds a keyboard on the USB host port among the input event devices by its name
// and shows the name of each key pressed, the screen changing colour with each new key. In
// hardware-QA mode ("/mfgdata/hwqa" exists) it expects a stream of keypad-3 presses instead and
// fails on any other key or when the presses stop.
#pragma once
#include <glibmm/ustring.h>
#include <sys/time.h>

#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CUSBKeyboard : public Plovix::Tessel::IEventListener {
 public:
  CUSBKeyboard(void* displayHandle, Cdebounce* debounce);
  ~CUSBKeyboard() override;
  CUSBKeyboard(const CUSBKeyboard&) = delete;
  CUSBKeyboard& operator=(const CUSBKeyboard&) = delete;

  int Activate();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  // 0 found (the device stays open), 1 not found.
  int StartKeyboard();
  // -1 an accepted key in hardware-QA mode, 0 nothing to report, 1 failure.
  int CheckKeyboard();
  int Process();
  // 0 when `word` occurs in `text`, else 1.
  int LookForString(const char* text, const char* word);
  void DisplayScreen(unsigned long background, unsigned long color, const Glib::ustring& text);
  void DisplayLine(unsigned long color, int line, const Glib::ustring& text);
  void ClearDisplay(unsigned long color);

  // The name shown for a key code: its name, or the code's number where there is none.
  static Glib::ustring KeyName(int code);
  void SetHardwareQAMode(bool on) { hwqaMode_ = on; }

 private:
  long Now();  // microseconds, as clock() counts them

  CTestProtocol mProto;
  int mLastKeyCode;
  bool mColorToggle;
  struct timeval mTimeout;
  int mEventFd;  // -1 while no keyboard is open
  bool hwqaMode_;
};
