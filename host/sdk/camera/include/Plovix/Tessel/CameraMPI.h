// SDK camera service: capture mode, presence, two cameras, the still folder, the live picture
// drawn into a YUV420 layer, and single frames grabbed at full size.
#pragma once
#include "Plovix/Tessel/Export.h"
#include "Plovix/Tessel/TesselTypes.h"
#include "Plovix/Tessel/VideoMPI.h"

namespace Plovix {
namespace Tessel {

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

  bool IsValid() const;
  bool IsCameraPresent() const;
  // The mode kept by the service; never null.
  tCaptureMode* GetCurrentFormat();
  tErrType SetCurrentFormat(tCaptureMode* mode);

  tErrType SetCameraStillPath(const CPath& path);
  CPath GetCameraStillPath() const;  // with a trailing "/"

  // Draws the camera's picture into `surf` (YUV420) until paused or stopped; 0 on failure.
  tVidCapHndl StartVideoCapture(tVideoSurf* surf, IEventListener* listener, const CPath& path,
                                unsigned long seconds, bool audio);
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
