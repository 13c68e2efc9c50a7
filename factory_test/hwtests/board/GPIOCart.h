// CGPIOCart: the GPIO and cartridge menu. Validates the inserted cartridge with the companion
// script "ValidateCart.sh" (again and again in hwqa mode while it passes); on SLAT boards it
// drives the power LED; when it ends the vibration motor goes off and, but on ZUK, the LED on.
#pragma once
#include <glibmm/ustring.h>

#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CGPIOCart : public Plovix::Tessel::IEventListener {
 public:
  CGPIOCart(void* displayHandle, Cdebounce* debounce);
  ~CGPIOCart() override;  // deletes the shared CGPIOUtil, which closes the device

  int Activate();
  int ProcessButton();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  bool ConfigPowerLED();
  bool PowerLED(int on);
  bool VibrateMotor(int on);
  bool ConfigVibIO();  // not called by the test
  void ExecValidateCart();
  void DisplayTestResult(int status);  // the script's status: 0 passed
  void DisplayMenu();
  void ClearDisplay();
  void DisplayLine(unsigned long color, int line, Glib::ustring text);

  bool hwqaMode() const { return hwqaMode_; }
  bool resultShown() const { return mProto.resultShown; }

 private:
  void EndTest();

  CTestProtocol mProto;
  signed char mBrightness;
  signed char mContrast;
  bool hwqaMode_;
};
