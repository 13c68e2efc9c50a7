// SDK button and touch service: button and touch messages, the service object and the two
// event queues.
#pragma once
#include <mutex>
#include <vector>
#include "Plovix/Tessel/EventMPI.h"

namespace Plovix {
namespace Tessel {

// Button masks.
const unsigned long kButtonUp = 0x1;
const unsigned long kButtonDown = 0x2;
const unsigned long kButtonRight = 0x4;
const unsigned long kButtonLeft = 0x8;
const unsigned long kButtonA = 0x10;
const unsigned long kButtonB = 0x20;
const unsigned long kButtonLeftShoulder = 0x40;
const unsigned long kButtonRightShoulder = 0x80;
const unsigned long kButtonMenu = 0x100;
const unsigned long kButtonHint = 0x200;
const unsigned long kButtonPause = 0x400;
const unsigned long kButtonBrightness = 0x800;
const unsigned long kHeadphoneJackDetect = 0x1000;  // a state, not a key
const unsigned long kButtonVolumeDown = 0x4000;
const unsigned long kButtonVolumeUp = 0x8000;
const unsigned long kButtonHome = 0x10000;

struct tButtonData {
  unsigned long buttonState;       // buttons down
  unsigned long buttonTransition;  // buttons that changed
};

struct tButtonData2 {
  unsigned long buttonState;
  unsigned long buttonTransition;
  unsigned long time;
};

struct tTouchData {
  unsigned short touchState;  // 1 while touched
  short x;
  short y;
  unsigned long time;
};

enum tTouchMode { kTouchModeDefault = 0, kTouchModeDrawing = 1 };
enum tDpadOrientation { kDpadPortrait = 0, kDpadLandscape = 1 };

class TESSEL_API CButtonMessage : public IEventMessage {
 public:
  explicit CButtonMessage(const tButtonData2& data);
  tButtonData GetButtonState() const;
  tButtonData2 GetButtonState2() const;
  IEventMessage* Clone() const override;

 private:
  tButtonData2 mData;
};

class TESSEL_API CTouchMessage : public IEventMessage {
 public:
  explicit CTouchMessage(const tTouchData& data);
  tTouchData GetTouchState() const;
  IEventMessage* Clone() const override;

 private:
  tTouchData mData;
};

class TESSEL_API CButtonMPI {
 public:
  CButtonMPI();
  ~CButtonMPI();
  // Button and touch messages (by the listener's own types) reach the listener.
  tErrType RegisterEventListener(const IEventListener* listener);
  tErrType UnregisterEventListener(const IEventListener* listener);
  // The buttons down and the headphone state (0x1000) as the last button event left them.
  tButtonData GetButtonState() const;
  // Touch samples per second.
  unsigned long GetTouchRate() const;
  tErrType SetTouchRate(unsigned long rate);
  tErrType SetTouchMode(tTouchMode mode);
  tDpadOrientation GetDpadOrientation();
  tErrType SetDpadOrientation(tDpadOrientation orientation);
};

// Collects the records of the button messages it is notified of, and consumes them.
class TESSEL_API CButtonEventQueue : public IEventListener {
 public:
  CButtonEventQueue();
  tEventStatus Notify(const IEventMessage& msg) override;
  // The records since the last call, in arrival order; the queue is empty afterwards.
  std::vector<tButtonData2> GetQueue();

 private:
  std::mutex mLock;
  std::vector<tButtonData2> mQueue;
};

// The same for touch messages.
class TESSEL_API CTouchEventQueue : public IEventListener {
 public:
  CTouchEventQueue();
  tEventStatus Notify(const IEventMessage& msg) override;
  std::vector<tTouchData> GetQueue();

 private:
  std::mutex mLock;
  std::vector<tTouchData> mQueue;
};

}  // namespace Tessel
}  // namespace Plovix
