// SDK camera service, as far as its microphone goes: microphone parameters, audio captures to
// a file, and the level messages a capture's listener hears while it runs.
#pragma once
#include <cstdint>
#include "Plovix/Tessel/EventMPI.h"

namespace Plovix {
namespace Tessel {

// Capture handles travel in 32-bit words; 0 means no capture.
typedef uint32_t tAudCapHndl;
const tAudCapHndl kInvalidAudCapHndl = 0;

// Microphone parameters.
typedef int tMicrophoneParam;
const tMicrophoneParam kMicrophoneGain = 0;
const tMicrophoneParam kMicrophoneThreshold = 1;
const tMicrophoneParam kMicrophoneSampleRate = 2;

const tEventType kMicrophoneLevel = 0x10005005;  // the captured sound's level
const tEventType kAllCameraEvents = 0x100053FF;

class TESSEL_API CMicrophoneMessage : public IEventMessage {
 public:
  explicit CMicrophoneMessage(unsigned char level);
  unsigned char GetLevel() const;
  IEventMessage* Clone() const override;

 private:
  unsigned char mLevel;
};

class TESSEL_API CCameraMPI {
 public:
  CCameraMPI();
  ~CCameraMPI();

  // kInvalidParamErr for a parameter the microphone has not.
  tErrType SetMicrophoneParam(tMicrophoneParam param, int value);
  // The parameter's value; 0 for a parameter the microphone has not.
  int GetMicrophoneParam(tMicrophoneParam param);

  // Records from the microphone into the file at path (for at most maxSeconds, 0: until
  // stopped); the listener, if any, hears the capture's level messages. 0 on failure.
  tAudCapHndl StartAudioCapture(const CPath& path, IEventListener* listener, unsigned long maxSeconds,
                                unsigned char paused);
  // After it returns the capture's listener hears nothing more. kInvalidParamErr for a handle
  // that is not a running capture.
  tErrType StopAudioCapture(tAudCapHndl handle);
};

}  // namespace Tessel
}  // namespace Plovix
