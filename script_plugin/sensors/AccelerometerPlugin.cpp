// PX.Accelerometer over the SDK's accelerometer, event and display services; the player hears
// of orientation changes through its library. Handlers run on the player's thread, Notify on
// the event thread.
#include "sensors/AccelerometerPlugin.h"

#include <vector>

#include "FlashKobi.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "entry/PluginDebug.h"
#include "sensors/ScriptCall.h"

using namespace Plovix::Tessel;

// One SDK accelerometer object serves every handler below, so a mode or rate set through one
// handler is what the getters report afterwards.
CAccelerometerMPI accelerometerMPI_;
CAccelerometerEventQueue gAccelerometerEventQueue;
// Gates getAccelerometerEventQueue: while it is 0, a poll returns without setting any result.
unsigned char listenerStarted = 0;
// Holds at most one orientation listener; replacing or resetting it destroys the previous one,
// which takes the accelerometer out of orientation mode.
boost::shared_ptr<OrientationListener> gOrientationListener;

namespace {
// The single event type the orientation listener subscribes to; the constructor passes its count
// as 1.
const unsigned long kOrientationListenerTypes[] = {kOrientationChanged};

// Reads argument 0 as an int, starting from 0; callers check the argument count before calling it.
int IntArgument(FnInfo* fn) {
  int number = 0;
  fn->mExtension->GetInt(fn->mExtension, fn->mArgs[0], &number);
  return number;
}

void SetIntResult(FnInfo* fn, int number) { fn->mExtension->SetInt(fn->mExtension, fn->mResult, number); }

// One sample on its way to the script: its numbers, the element value, the object's values.
struct AccelerometerInfo {
  int32_t x, y, z;
  void* element;
  void* values[3];  // x, y, z
  CallRecord call;
  void* object;
};
}  // namespace

// Retains the script object so it stays alive as long as Notify may call into it, then switches
// this listener's own accelerometer object to orientation mode.
OrientationListener::OrientationListener(ExtensionInterface* ext, void* object)
    : IEventListener(kOrientationListenerTypes, 1), mExtension(ext), mObject(object) {
  mExtension->RetainObject(mExtension, mObject);
  mAccelerometer.SetAccelerometerMode(kAccelerometerModeOrientation);
}

// Undoes the constructor in reverse order: orientation mode is turned off first, then the script
// object is released.
OrientationListener::~OrientationListener() {
  mAccelerometer.SetAccelerometerMode(kAccelerometerModeDisable);
  mExtension->ReleaseObject(mExtension, mObject);
}

// Only kOrientationChanged messages that are CAccelerometerMessage reach the script, as
// OnOrientation(orientation) with the orientation converted to a double; every message is answered
// with kEventStatusOK.
tEventStatus OrientationListener::Notify(const IEventMessage& msg) {
  return CallOnEvent<CAccelerometerMessage>(msg, kOrientationChanged, mExtension, mObject, "OnOrientation",
                                            [](const CAccelerometerMessage& m) { return m.GetOrientation(); });
}

void isAccelerometerPresent(FnInfo* fn) {
  const bool present = accelerometerMPI_.IsAccelerometerPresent();
  debugMPI_.DebugOut(kPluginTrace, "AccelerometerPlugin::IsAccelerometerPresent(): %s\n", present ? "true" : "false");
  fn->mExtension->SetBool(fn->mExtension, fn->mResult, present);
}

void startAccelerometerListener(FnInfo*) {
  debugMPI_.DebugOut(kPluginTrace, "AccelerometerPlugin::StartAccelerometerListener\n");
  // Draining the queue here drops stale samples so the first poll sees only samples recorded after
  // the start.
  gAccelerometerEventQueue.GetQueue();  // what came before the start is dropped
  accelerometerMPI_.SetAccelerometerMode(kAccelerometerModeContinuous);
  accelerometerMPI_.RegisterEventListener(&gAccelerometerEventQueue);
  listenerStarted = 1;
}

void getAccelerometerEventQueue(FnInfo* fn) {
  // Before a start, or after a stop, the script gets no result value at all.
  if (listenerStarted == 0) return;
  ExtensionInterface* ext = fn->mExtension;
  const std::vector<tAccelerometerData> samples = gAccelerometerEventQueue.GetQueue();
  // The samples are first copied into infos, then turned into player values in a second pass; each
  // element's handles are kept so they can be released after the array is built.
  std::vector<AccelerometerInfo> infos(samples.size());
  std::vector<void*> elements(samples.size(), nullptr);
  for (size_t i = 0; i < samples.size(); ++i) {
    infos[i].x = samples[i].accelX;
    infos[i].y = samples[i].accelY;
    infos[i].z = samples[i].accelZ;
  }
  for (size_t i = 0; i < infos.size(); ++i) {
    AccelerometerInfo& info = infos[i];
    // Two samples, for example, create 2 element values, 6 number values, 2 objects and 1 array,
    // and all of them are released at the end.
    ext->NewValue(ext, &info.element, 0);
    const int32_t numbers[3] = {info.x, info.y, info.z};
    for (int k = 0; k < 3; ++k) {
      ext->NewValue(ext, &info.values[k], 0);
      ext->SetInt(ext, info.values[k], numbers[k]);
    }
    // A plain object: the three values are not constructor arguments.
    info.call = CallRecord{"Object", info.values, 0, 0};
    // The properties are set only after construction because the Object call passes no arguments.
    ext->ConstructObject(ext, &info.call, &info.object);
    ext->SetProperty(ext, info.object, "_accelZ", info.values[2]);
    ext->SetProperty(ext, info.object, "_accelY", info.values[1]);
    ext->SetProperty(ext, info.object, "_accelX", info.values[0]);
    ext->SetObject(ext, info.element, info.object);
    elements[i] = info.element;
  }
  // The elements are the Array's constructor arguments; with no queued samples the result is an
  // empty array.
  CallRecord arrayCall{"Array", elements.data(), static_cast<int32_t>(elements.size()), 0};
  void* array = nullptr;
  ext->ConstructObject(ext, &arrayCall, &array);
  ext->SetObject(ext, fn->mResult, array);
  ext->ReleaseObject(ext, array);
  // The result keeps the array, so the local handles are released in reverse order of creation:
  // object, z, y, x, then element.
  for (AccelerometerInfo& info : infos) {
    ext->ReleaseObject(ext, info.object);
    for (int k = 2; k >= 0; --k) ext->ReleaseValue(ext, info.values[k]);
    ext->ReleaseValue(ext, info.element);
  }
}

void stopAccelerometerListener(FnInfo*) {
  debugMPI_.DebugOut(kPluginTrace, "AccelerometerPlugin::StopAccelerometerListener\n");
  // Unregistering comes before disabling, so the queue receives nothing after the mode is turned
  // off; clearing the flag makes later polls return nothing.
  accelerometerMPI_.UnregisterEventListener(&gAccelerometerEventQueue);
  accelerometerMPI_.SetAccelerometerMode(kAccelerometerModeDisable);
  listenerStarted = 0;
}

void getAccelerometerRate(FnInfo* fn) {
  const int rate = static_cast<int>(accelerometerMPI_.GetAccelerometerRate());
  debugMPI_.DebugOut(kPluginTrace, "AccelerometerPlugin::GetAccelerometerRate(): %d\n", rate);
  SetIntResult(fn, rate);
}

void setAccelerometerRate(FnInfo* fn) {
  // With no argument the call does nothing and sets no result; the same holds for the other
  // setters below.
  if (fn->mArgCount < 1) return;
  const int rate = IntArgument(fn);
  debugMPI_.DebugOut(kPluginInfo, "AccelerometerPlugin::setAccelerometerRate, rate = %d\n", rate);
  accelerometerMPI_.SetAccelerometerRate(static_cast<uint32_t>(rate));
}

void getAccelerometerMode(FnInfo* fn) {
  const int mode = static_cast<int>(accelerometerMPI_.GetAccelerometerMode());
  debugMPI_.DebugOut(kPluginTrace, "AccelerometerPlugin::getAccelerometerMode(): %d\n", mode);
  SetIntResult(fn, mode);
}

void setAccelerometerMode(FnInfo* fn) {
  if (fn->mArgCount < 1) return;
  const int mode = IntArgument(fn);
  debugMPI_.DebugOut(kPluginInfo, "AccelerometerPlugin::setAccelerometerMode, mode = %d\n", mode);
  accelerometerMPI_.SetAccelerometerMode(static_cast<tAccelerometerMode>(mode));
}

void allowOrientationChange(FnInfo* fn) {
  if (fn->mArgCount < 1) return;
  int allow = 0;
  fn->mExtension->GetBool(fn->mExtension, fn->mArgs[0], &allow);
  // Only the low byte of the boolean reaches SetAutoRotation.
  const unsigned char enable = static_cast<unsigned char>(allow & 0xFF);
  CDisplayMPI().SetAutoRotation(enable);
  debugMPI_.DebugOut(kPluginInfo, "AccelerometerPlugin::allowOrientationChange, orient = %d\n", enable);
  // Tells the player that orientation handling has changed, both here and after setOrientation.
  FlashKobi::NotifyOnOrientation();
}

void getOrientation(FnInfo* fn) {
  const int orientation = accelerometerMPI_.GetOrientation();
  debugMPI_.DebugOut(kPluginTrace, "AccelerometerPlugin::getOrientation(): %d\n", orientation);
  SetIntResult(fn, orientation);
}

void setOrientation(FnInfo* fn) {
  if (fn->mArgCount < 1) return;
  const int orientation = IntArgument(fn);
  CDisplayMPI display;
  // Applies to the display handle that is current at the time of the call.
  display.SetOrientation(display.GetCurrentDisplayHandle(), orientation);
  debugMPI_.DebugOut(kPluginInfo, "AccelerometerPlugin::setOrientation, orientation = %d\n", orientation);
  FlashKobi::NotifyOnOrientation();
}

// The listener replaced is taken off and dropped before the new one starts: no event reaches
// it once it is gone, and its leaving orientation mode does not undo the new one's.
void addOrientationListener(FnInfo* fn) {
  void* object = ObjectArgument(fn);
  if (object == nullptr) return;
  CEventMPI events;
  // If no listener is held, registration goes straight ahead.
  if (gOrientationListener) {
    events.UnregisterEventListener(gOrientationListener.get());
    gOrientationListener.reset();
  }
  gOrientationListener.reset(new OrientationListener(fn->mExtension, object));
  events.RegisterEventListener(gOrientationListener.get(), 0);
}

void removeOrientationListener(FnInfo* fn) {
  if (fn->mArgCount < 1) return;
  // Any argument will do, because its value is never read; disabling here and in the listener's
  // destructor leaves the mode off. If no listener is held, get() passes null to
  // UnregisterEventListener.
  CAccelerometerMPI().SetAccelerometerMode(kAccelerometerModeDisable);
  CEventMPI().UnregisterEventListener(gOrientationListener.get());
  gOrientationListener.reset();
}
