// The keyboard manager: button state and the pressed and released latches, fed on the event
// thread and read and cleared by the main loop without a lock (single word stores).
#include <SparvoBase/KeyboardManager.h>

#include "internal/LibraryDebug.h"

using namespace Plovix::Tessel;

namespace {
// The listener is built from this one-entry list of all button events, with a count of 1.
unsigned long kMyControllerTypesKeyMan[] = {kAllButtonEvents};
}  // namespace

KeyboardManager* KeyboardManager::keyManager = nullptr;
// True from the end of a KeyboardManager's construction until its destruction.
bool gKeyboardManagerInstantiated = false;

KeyboardManager::KeyboardManager()
    : IEventListener(kMyControllerTypesKeyMan, 1), mButtonState(0), mPressedMask(0), mReleasedMask(0) {
  // Registering here makes Notify live as soon as the object exists, and the destructor undoes it.
  mEventMPI.RegisterEventListener(this, 0);
  gKeyboardManagerInstantiated = true;
}

KeyboardManager::~KeyboardManager() {
  mEventMPI.UnregisterEventListener(this);  // a failure changes nothing here
  gKeyboardManagerInstantiated = false;
}

tEventStatus KeyboardManager::Notify(const IEventMessage& msg) {
  const auto* button = dynamic_cast<const CButtonMessage*>(&msg);
  if (button == nullptr) return kEventStatusOK;
  const tButtonData data = button->GetButtonState();
  mButtonState = static_cast<uint32_t>(data.buttonState);
  // The whole transition word goes to one latch: pressed when any changed bit is now down.
  // Transition 0x10 with state 0x11 adds 0x10 to pressed; with state 0x01 it adds 0x10 to
  // released.
  if ((data.buttonTransition & data.buttonState) != 0) {
    mPressedMask |= static_cast<uint32_t>(data.buttonTransition);
  } else {
    mReleasedMask |= static_cast<uint32_t>(data.buttonTransition);
  }
  return kEventStatusOK;
}

void KeyboardManager::clearButtonPressedMask(unsigned long bits) {
  // XOR with 0xFFF flips the twelve button bits, so the AND clears only the named ones: bits 0x30
  // give 0xFCF, which drops 0x10 and 0x20.
  mPressedMask &= static_cast<uint32_t>(bits ^ 0xFFF);
}

void KeyboardManager::clearButtonReleasedMask(unsigned long bits) {
  mReleasedMask &= static_cast<uint32_t>(bits ^ 0xFFF);
}

void KeyboardManager::printKeyboardStuff() {
  LibraryDebug().DebugOut(kDbgLvlNoteable, "buttons currently pressed: %lx\n",
                          static_cast<unsigned long>(mButtonState));
  LibraryDebug().DebugOut(kDbgLvlNoteable, "buttons pressed right now: %lx\n",
                          static_cast<unsigned long>(mPressedMask));
  LibraryDebug().DebugOut(kDbgLvlNoteable, "buttons released rightnow: %lx\n",
                          static_cast<unsigned long>(mReleasedMask));
}
