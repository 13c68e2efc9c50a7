// PX.Microphone over the SDK's camera service. Handlers run on the player's thread, Notify on
// the event thread; a listener's level messages end when its capture is stopped.
#include "sensors/MicrophonePlugin.h"

#include "entry/PluginDebug.h"
#include "sensors/ScriptCall.h"

using namespace Plovix::Tessel;

// Keyed by the script object's address, so each object has at most one listener; erasing or
// replacing an entry destroys its listener, which stops that listener's own capture.
std::map<uintptr_t, boost::shared_ptr<MicrophoneListener>> gMicrophoneListeners;
tAudCapHndl ghMicCapture = 0;
CCameraMPI* gpCameraMPI = nullptr;

namespace {
const unsigned long kMicrophoneListenerTypes[] = {kMicrophoneLevel};

// Creates the shared camera object on first use; StopMicrophoneCapture deletes it, and the next
// call here makes a new one.
CCameraMPI& Camera() {
  if (gpCameraMPI == nullptr) gpCameraMPI = new CCameraMPI();
  return *gpCameraMPI;
}

// Turns a capture handle into a pointer so the logs can print it with %p.
void* HandleText(tAudCapHndl handle) { return reinterpret_cast<void*>(static_cast<uintptr_t>(handle)); }

int IntArgumentAt(FnInfo* fn, int index) {
  int number = 0;
  fn->mExtension->GetInt(fn->mExtension, fn->mArgs[index], &number);
  return number;
}
}  // namespace

MicrophoneListener::MicrophoneListener(ExtensionInterface* ext, void* object)
    : IEventListener(kMicrophoneListenerTypes, 1), mExtension(ext), mObject(object), mCapture(0) {
  mExtension->RetainObject(mExtension, mObject);
  // The capture records to no path and reports to this listener; a 0 handle is treated as no
  // capture, so the destructor has nothing to stop.
  mCapture = mCamera.StartAudioCapture("", this, 0, 0);
}

MicrophoneListener::~MicrophoneListener() {
  if (mCapture != 0) mCamera.StopAudioCapture(mCapture);
  mExtension->ReleaseObject(mExtension, mObject);
}

tEventStatus MicrophoneListener::Notify(const IEventMessage& msg) {
  return CallOnEvent<CMicrophoneMessage>(msg, kMicrophoneLevel, mExtension, mObject, "OnMicrophoneEvent",
                                         [](const CMicrophoneMessage& m) { return m.GetLevel(); });
}

void PX_Microphone::Constructor(FnInfo*) {}
void PX_Microphone::Destructor(FnInfo*) {}

void PX_Microphone::AddMicrophoneListener(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_Microphone::AddMicrophoneListener\n");
  void* object = ObjectArgument(fn);
  if (object == nullptr) return;
  // reset builds the new listener before it destroys the old one, so for a moment the same object
  // has two captures running.
  gMicrophoneListeners[reinterpret_cast<uintptr_t>(object)].reset(new MicrophoneListener(fn->mExtension, object));
}

void PX_Microphone::RemoveMicrophoneListener(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_Microphone::RemoveMicrophoneListener\n");
  void* object = ObjectArgument(fn);
  if (object == nullptr) return;
  // Erasing an object that has no listener does nothing.
  gMicrophoneListeners.erase(reinterpret_cast<uintptr_t>(object));
}

void PX_Microphone::SetMicrophoneParameter(FnInfo* fn) {
  if (fn->mArgCount < 2) return;
  CCameraMPI& camera = Camera();
  const int parameter = IntArgumentAt(fn, 0);
  const int value = IntArgumentAt(fn, 1);
  // The SDK's return value is handed to the script unchanged as an int.
  const int result = camera.SetMicrophoneParam(parameter, value);
  fn->mExtension->SetInt(fn->mExtension, fn->mResult, result);
  debugMPI_.DebugOut(kPluginTrace, "PX_Microphone::SetMicrophoneParameter %d, %d: =%d\n", parameter, value, result);
}

void PX_Microphone::GetMicrophoneParameter(FnInfo* fn) {
  if (fn->mArgCount < 1) return;
  CCameraMPI& camera = Camera();
  const int parameter = IntArgumentAt(fn, 0);
  const int result = camera.GetMicrophoneParam(parameter);
  fn->mExtension->SetInt(fn->mExtension, fn->mResult, result);
  debugMPI_.DebugOut(kPluginTrace, "PX_Microphone::GetMicrophoneParameter %d: =%d\n", parameter, result);
}

void PX_Microphone::StartMicrophoneCapture(FnInfo* fn) {
  // While a capture is running, a second start is ignored and sets no result, so only one file
  // capture exists at a time.
  if (fn->mArgCount < 1 || ghMicCapture != 0) return;
  ExtensionInterface* ext = fn->mExtension;
  char* text = nullptr;
  ext->GetString(ext, fn->mArgs[0], &text);
  // A missing string becomes an empty path.
  const char* path = text != nullptr ? text : "";
  ghMicCapture = Camera().StartAudioCapture(path, nullptr, 0, 0);
  const int started = ghMicCapture != 0 ? 1 : 0;
  ext->SetInt(ext, fn->mResult, started);
  debugMPI_.DebugOut(kPluginTrace, "PX_Microphone::StartMicrophoneCapture %s: =%d (%p)\n", path, started,
                     HandleText(ghMicCapture));
  // The string is freed only after logging, because path points into it.
  if (text != nullptr) ext->FreeString(ext, text);
}

void PX_Microphone::StopMicrophoneCapture(FnInfo* fn) {
  // Requires exactly zero arguments and a running capture; otherwise nothing is stopped and no
  // result is set.
  if (fn->mArgCount != 0 || ghMicCapture == 0) return;
  const int result = Camera().StopAudioCapture(ghMicCapture);
  fn->mExtension->SetInt(fn->mExtension, fn->mResult, result);
  debugMPI_.DebugOut(kPluginTrace, "PX_Microphone::StopMicrophoneCapture: =%d (%p)\n", result,
                     HandleText(ghMicCapture));
  // The camera object is deleted and the handle cleared, so a later start builds a fresh camera
  // object and is not rejected.
  delete gpCameraMPI;
  gpCameraMPI = nullptr;
  ghMicCapture = 0;
}
