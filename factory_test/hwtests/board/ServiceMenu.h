// CSpecialCommands: the service menu. Resets the unit, toggles the factory program at boot,
// removes it (after a two-second hold), makes a factory cartridge, flashes the SPI boot code,
// starts companion programs and, on ZUK platforms, the board identity screen. Two-key
// commands: hold the first key, press the second.
#pragma once
#include <glibmm/ustring.h>
#include <atomic>
#include <cstdint>

#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CBIDTest;

class CSpecialCommands : public Plovix::Tessel::IEventListener {
 public:
  CSpecialCommands(void* displayHandle, Cdebounce* debounce);
  ~CSpecialCommands() override;

  int Activate();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;
  int ProcessButton();
  void DisplayMenu();
  void ClearDisplay();
  void DisplayLine(unsigned long color, int line, Glib::ustring text);
  void DisplayTestResult(bool failed);

  void ExecResetUnit();
  void ExecDisableMfgBoot();
  void ExecDeleteMfg();
  void ExecMakeMfgCart();
  void ExecFlashSPIBoot();
  void ExecTestWiFi();
  void ExecButtonSensitivity();
  void ExecAccelerometerTest();  // no key starts it

  bool removalPending() const { return mRemovalPending; }

 private:
  // Banner, a second's wait, the command, and the result screen by its status.
  void RunWithResult(const char* command, const char* banner, const char* resultFile, bool inProgramFolder);
  void Banner(const char* banner);
  bool Dispatch(unsigned long keys);  // false for a combination the menu does not name

  CTestProtocol mProto;
  std::atomic<uint32_t> mHeldKeys;
  std::atomic<bool> mRemovalPending;
  unsigned long mRemovalStart;  // milliseconds of the SDK clock
  Glib::ustring mResultFile;
  CBIDTest* setBid_;
};
