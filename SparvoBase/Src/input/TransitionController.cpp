// The transition controller: per-button flags from single-button transitions.
#include <SparvoBase/TransitionController.h>

#include "Plovix/Tessel/ButtonMPI.h"

using namespace Plovix::Tessel;

namespace {
// One entry, all button events, matching the count of 1 given to the listener.
unsigned long kMyControllerTypes[] = {kAllButtonEvents};

// The flag of each button bit, from 0x1 up.
bool TransitionController::*const kFlags[12] = {
    &TransitionController::mUp,
    &TransitionController::mDown,
    &TransitionController::mRight,
    &TransitionController::mLeft,
    &TransitionController::mA,
    &TransitionController::mB,
    &TransitionController::mLeftShoulder,
    &TransitionController::mRightShoulder,
    &TransitionController::mMenu,
    &TransitionController::mHint,
    &TransitionController::mPause,
    &TransitionController::mBrightness,
};
}  // namespace

TransitionController::TransitionController()
    : IEventListener(kMyControllerTypes, 1),
      mUp(false),
      mDown(false),
      mRight(false),
      mLeft(false),
      mA(false),
      mB(false),
      mLeftShoulder(false),
      mRightShoulder(false),
      mMenu(false),
      mHint(false),
      mPause(false),
      mBrightness(false) {}

tEventStatus TransitionController::Notify(const IEventMessage& msg) {
  const auto* button = dynamic_cast<const CButtonMessage*>(&msg);
  // Other messages are consumed as well and leave every flag as it was.
  if (button == nullptr) return kEventStatusOKConsumed;
  const tButtonData data = button->GetButtonState();
  // Bit i maps to kFlags[i], from mUp at 0x1 to mBrightness at 0x800.
  for (int bit = 0; bit < 12; ++bit) {
    // A transition of several bits, such as 0x30, equals no single bit and changes nothing.
    // Transition 0x4 with state 0x5 gives a nonzero AND, so mRight becomes true; with state 0x1 it
    // becomes false.
    if (data.buttonTransition == (1ul << bit)) this->*kFlags[bit] = (data.buttonState & data.buttonTransition) != 0;
  }
  return kEventStatusOKConsumed;
}
