// SDK camera service: the microphone (parameters, audio captures to a file, and the level
// messages a capture's listener hears while it runs); capture mode, presence, two cameras, the
// still folder, the live picture drawn into a YUV420 layer, and single frames grabbed at full size.
#pragma once
#include <cstdint>
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/Export.h"
#include "Plovix/Tessel/TesselTypes.h"
#include "Plovix/Tessel/VideoMPI.h"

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

typedef unsigned long tVidCapHndl;
const tVidCapHndl kInvalidVidCapHndl = 0;

struct tCaptureMode {
  tPixelFormat pixelformat;
  unsigned int width;
  unsigned int height;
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

  bool IsValid() const;
  bool IsCameraPresent() const;
  // The mode kept by the service; never null.
  tCaptureMode* GetCurrentFormat();
  tErrType SetCurrentFormat(tCaptureMode* mode);

  tErrType SetCameraStillPath(const CPath& path);
  CPath GetCameraStillPath() const;  // with a trailing "/"

  // Draws the camera's picture into `surf` (YUV420) until paused or stopped; 0 on failure.
  tVidCapHndl StartVideoCapture(tVideoSurf* surf, IEventListener* listener, const CPath& path, unsigned long seconds,
                                bool audio);
  bool PauseVideoCapture(tVidCapHndl handle, bool display);
  bool ResumeVideoCapture(tVidCapHndl handle);
  bool StopVideoCapture(tVidCapHndl handle);
  // Fills an RGB888 surface of the capture mode's size, red in byte 0.
  bool GetFrame(tVidCapHndl handle, tVideoSurf* surf, int flags);

  tErrType SetCurrentCamera(int camera);  // 1 or 2
  int GetCurrentCamera() const;
};

}  // namespace Tessel
}  // namespace Plovix
