// A button listener for titles: one flag per button bit, true while the button is down.
#pragma once
#include <SparvoBase/SparvoBaseExport.h>
#include "Plovix/Tessel/EventMPI.h"

class SPARVOBASE_API TransitionController : public Plovix::Tessel::IEventListener {
 public:
  // Registering it with the event service is the user's task.
  TransitionController();
  // Follows events whose transition is exactly one of the twelve bits; consumes every event.
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  bool mUp;             // 0x1
  bool mDown;           // 0x2
  bool mRight;          // 0x4
  bool mLeft;           // 0x8
  bool mA;              // 0x10
  bool mB;              // 0x20
  bool mLeftShoulder;   // 0x40
  bool mRightShoulder;  // 0x80
  bool mMenu;           // 0x100
  bool mHint;           // 0x200
  bool mPause;          // 0x400
  bool mBrightness;     // 0x800
};
