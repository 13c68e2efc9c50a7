// PX.Accelerometer: presence, a polled queue of samples, rate and mode, the screen's
// orientation, and the one script object whose "OnOrientation" hears orientation changes.
#pragma once
#include <boost/shared_ptr.hpp>

#include "Plovix/Tessel/AccelerometerMPI.h"
#include "PluginInterface.h"

// Holds the accelerometer in orientation mode while it lives and calls "OnOrientation" with
// each new orientation.
class OrientationListener : public Plovix::Tessel::IEventListener {
 public:
  OrientationListener(ExtensionInterface* ext, void* object);
  ~OrientationListener() override;
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

 private:
  ExtensionInterface* mExtension;
  void* mObject;  // retained while the listener lives
  Plovix::Tessel::CAccelerometerMPI mAccelerometer;
};

extern Plovix::Tessel::CAccelerometerMPI accelerometerMPI_;
extern Plovix::Tessel::CAccelerometerEventQueue gAccelerometerEventQueue;
extern unsigned char listenerStarted;  // 1 from StartAccelerometerListener to Stop
extern boost::shared_ptr<OrientationListener> gOrientationListener;

void isAccelerometerPresent(FnInfo* fn);
void startAccelerometerListener(FnInfo* fn);
void getAccelerometerEventQueue(FnInfo* fn);  // [{_accelX, _accelY, _accelZ}...] once started
void stopAccelerometerListener(FnInfo* fn);
void getAccelerometerRate(FnInfo* fn);
void setAccelerometerRate(FnInfo* fn);  // (rate)
void getAccelerometerMode(FnInfo* fn);
void setAccelerometerMode(FnInfo* fn);    // (mode)
void allowOrientationChange(FnInfo* fn);  // (allow)
void getOrientation(FnInfo* fn);
void setOrientation(FnInfo* fn);             // (orientation)
void addOrientationListener(FnInfo* fn);     // (object)
void removeOrientationListener(FnInfo* fn);  // (anything)
