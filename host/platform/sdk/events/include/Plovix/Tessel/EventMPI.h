// SDK event service: messages, listeners with their type lists, and the event thread.
#pragma once
#include <vector>
#include "Plovix/Tessel/Export.h"
#include "Plovix/Tessel/TesselTypes.h"

namespace Plovix {
namespace Tessel {

typedef unsigned long tEventType;
typedef int tEventStatus;
const tEventStatus kEventStatusOK = 0;          // the event goes on to other listeners
const tEventStatus kEventStatusOKConsumed = 1;  // the event stops here

typedef unsigned long tEventPriority;
const tEventPriority kPriorityNormal = 0;
const tEventPriority kPriorityFirst = 1;  // notified before every normal listener

// Event types.
const tEventType kButtonStateChanged = 0x10000C01;
const tEventType kTouchStateChanged = 0x10004801;
const tEventType kPowerStateChanged = 0x10003801;
const tEventType kUSBDeviceStateChange = 0x10004001;
const tEventType kCartridgeStateChanged = 0x10004C01;
const tEventType kAudioCompleted = 0x10000401;

// Listener groups: each selects every event of one service (the low ten bits are free).
const tEventType kAllButtonEvents = 0x10000FFF;
const tEventType kAllTouchEvents = 0x10004BFF;
const tEventType kAllPowerEvents = 0x10003BFF;
const tEventType kAllUSBDeviceEvents = 0x100043FF;
const tEventType kAllCartridgeEvents = 0x10004FFF;
const tEventType kAllAudioEvents = 0x100007FF;

class TESSEL_API IEventMessage {
 public:
  explicit IEventMessage(tEventType type);
  virtual ~IEventMessage();
  tEventType GetEventType() const { return mType; }
  // The event thread delivers its own copy of a posted message.
  virtual IEventMessage* Clone() const = 0;

 private:
  tEventType mType;
};

class TESSEL_API IEventListener {
 public:
  // Keeps a copy of the list of types or groups the listener wants.
  IEventListener(const unsigned long* types, unsigned long count);
  IEventListener(const IEventListener& other);
  IEventListener& operator=(const IEventListener& other);
  // A listener that is still registered is taken off first.
  virtual ~IEventListener();
  // Called on the event thread, for each event of the listener's types.
  virtual tEventStatus Notify(const IEventMessage& msg) = 0;
  // True when type is in the list, itself or through its group.
  bool WantsType(tEventType type) const;

 private:
  std::vector<unsigned long> mTypes;
};

class TESSEL_API CEventMPI {
 public:
  CEventMPI();
  ~CEventMPI();
  bool IsValid() const;
  // Priority kPriorityFirst puts the listener ahead of every normal one.
  tErrType RegisterEventListener(const IEventListener* listener, tEventPriority priority = kPriorityNormal);
  // After this returns the listener is not notified again (a Notify in progress is waited for).
  tErrType UnregisterEventListener(const IEventListener* listener);
  // Queues the message for the event thread and returns; never delivers inside the call.
  // With a listener, only that listener receives it.
  tErrType PostEvent(const IEventMessage& msg, unsigned char priority, const IEventListener* listener = nullptr) const;
};

}  // namespace Tessel
}  // namespace Plovix
