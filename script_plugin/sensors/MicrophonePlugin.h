// PX.Microphone: script objects whose "OnMicrophoneEvent" hears the microphone's level while
// their own capture runs, the microphone's parameters, and one capture to a file.
#pragma once
#include <cstdint>
#include <map>

#include <boost/shared_ptr.hpp>

#include "Plovix/Tessel/CameraMPI.h"
#include "PluginInterface.h"

// Runs a capture of its own while it lives and calls "OnMicrophoneEvent" with each level.
class MicrophoneListener : public Plovix::Tessel::IEventListener {
 public:
  MicrophoneListener(ExtensionInterface* ext, void* object);
  ~MicrophoneListener() override;
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

 private:
  ExtensionInterface* mExtension;
  void* mObject;  // retained while the listener lives
  Plovix::Tessel::tAudCapHndl mCapture;
  Plovix::Tessel::CCameraMPI mCamera;
};

extern std::map<uintptr_t, boost::shared_ptr<MicrophoneListener>> gMicrophoneListeners;
extern Plovix::Tessel::tAudCapHndl ghMicCapture;  // StartMicrophoneCapture's, 0 = none
extern Plovix::Tessel::CCameraMPI* gpCameraMPI;   // made when first needed

class PX_Microphone {
 public:
  // The hooks make no native instance.
  static void Constructor(FnInfo* fn);
  static void Destructor(FnInfo* fn);
  static void AddMicrophoneListener(FnInfo* fn);     // (object)
  static void RemoveMicrophoneListener(FnInfo* fn);  // (object)
  static void SetMicrophoneParameter(FnInfo* fn);    // (parameter, value)
  static void GetMicrophoneParameter(FnInfo* fn);    // (parameter)
  static void StartMicrophoneCapture(FnInfo* fn);    // (path): 1 when it started, else 0
  static void StopMicrophoneCapture(FnInfo* fn);     // ()
};
