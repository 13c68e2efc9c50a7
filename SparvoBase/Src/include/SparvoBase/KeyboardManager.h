// The process-wide button latches. Another library reads the three masks straight from the
// object, so their order and widths right after the listener base are a contract.
#pragma once
#include <SparvoBase/SparvoBaseExport.h>
#include <cstdint>
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/EventMPI.h"

class SPARVOBASE_API KeyboardManager : public Plovix::Tessel::IEventListener {
 public:
  // Registers with the event service; whoever creates the instance stores it in keyManager.
  KeyboardManager();
  virtual ~KeyboardManager();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;
  // Clears the given bits below 0x1000 and every bit from 0x1000 up that bits does not hold.
  void clearButtonPressedMask(unsigned long bits);
  void clearButtonReleasedMask(unsigned long bits);
  void printKeyboardStuff();

  uint32_t mButtonState;   // buttons down at the last event
  uint32_t mPressedMask;   // latched as pressed since last cleared
  uint32_t mReleasedMask;  // latched as released since last cleared
  Plovix::Tessel::CButtonMPI mButtonMPI;
  Plovix::Tessel::CEventMPI mEventMPI;

  static KeyboardManager* keyManager;
};

// 1 while a KeyboardManager exists.
SPARVOBASE_API extern bool gKeyboardManagerInstantiated;
