// SDK accelerometer service: presence, sample rate and mode, the orientation it senses, its
// data and orientation messages, and a listener that queues the samples for a program to poll.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>
#include "Plovix/Tessel/EventMPI.h"

namespace Plovix {
namespace Tessel {

// One sample: counts on three axes and when it was taken (20 bytes, as the device keeps it).
struct tAccelerometerData {
  int32_t accelX;
  int32_t accelY;
  int32_t accelZ;
  uint32_t time;      // seconds
  uint32_t timeUSec;  // remainder
};
static_assert(sizeof(tAccelerometerData) == 20, "five 32-bit words");

// Modes: 0 off, 1 continuous samples, 2 one sample, 3 orientation changes.
typedef uint32_t tAccelerometerMode;
const tAccelerometerMode kAccelerometerModeDisable = 0;
const tAccelerometerMode kAccelerometerModeContinuous = 1;
const tAccelerometerMode kAccelerometerModeOneShot = 2;
const tAccelerometerMode kAccelerometerModeOrientation = 3;

const tEventType kAccelerometerDataChanged = 0x10005401;
const tEventType kOrientationChanged = 0x10005402;
const tEventType kAllAccelerometerEvents = 0x100057FF;

// A sample (kAccelerometerDataChanged) or a new orientation (kOrientationChanged).
class TESSEL_API CAccelerometerMessage : public IEventMessage {
 public:
  explicit CAccelerometerMessage(const tAccelerometerData& data);
  explicit CAccelerometerMessage(int orientation);
  tAccelerometerData GetAccelerometerData() const;
  int GetOrientation() const;
  IEventMessage* Clone() const override;

 private:
  tAccelerometerData mData;
  int mOrientation;
};

class TESSEL_API CAccelerometerMPI {
 public:
  CAccelerometerMPI();
  ~CAccelerometerMPI();

  bool IsAccelerometerPresent();
  uint32_t GetAccelerometerRate();
  // Samples per second, 1 to 1000; kInvalidParamErr otherwise (the rate stays).
  tErrType SetAccelerometerRate(uint32_t rate);
  tAccelerometerMode GetAccelerometerMode();
  // kInvalidParamErr for a mode the service has not (the mode stays).
  tErrType SetAccelerometerMode(tAccelerometerMode mode);
  int GetOrientation();
  // One sample read now, without an event (the polled way of the calibration).
  tAccelerometerData GetAccelerometerData();
  // The listener hears the service's messages through the event service.
  tErrType RegisterEventListener(const IEventListener* listener);
  tErrType UnregisterEventListener(const IEventListener* listener);
};

// Register it to collect samples; orientation messages are not kept.
class TESSEL_API CAccelerometerEventQueue : public IEventListener {
 public:
  CAccelerometerEventQueue();
  ~CAccelerometerEventQueue() override;
  tEventStatus Notify(const IEventMessage& msg) override;
  // Hands over the samples collected so far, oldest first, and empties the queue.
  std::vector<tAccelerometerData> GetQueue();

 private:
  std::mutex mLock;  // Notify runs on the event thread, GetQueue on the program's
  std::vector<tAccelerometerData> mSamples;
};

}  // namespace Tessel
}  // namespace Plovix
