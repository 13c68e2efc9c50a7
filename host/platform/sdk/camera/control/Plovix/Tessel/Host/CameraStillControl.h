// Host only: control of the camera stand-in's captures and still frames, for tests.
// The picture of camera n is the PNG "/host/camera/chart<n>.png" in the device root.
#pragma once
#include <string>
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// Presence and the number of cameras (1 or 2); a fresh process has two present cameras.
TESSEL_API void SetCameraPresent(bool present);
TESSEL_API void SetCameraCount(int count);
// The next `times` calls of the named CCameraMPI operation fail ("GetFrame",
// "StartVideoCapture", "StopVideoCapture", "SetCurrentCamera", "SetCameraStillPath", ...).
TESSEL_API void FailCameraCall(const std::string& operation, int times = 1);
// Captures running now (started and not stopped), and whether they are paused.
TESSEL_API int RunningCaptures();
TESSEL_API bool CapturePaused();
// Logical path of camera n's chart.
TESSEL_API std::string CameraChartPath(int camera);
// Resets presence, count, failures, the selected camera and the still folder.
TESSEL_API void ResetCameraStills();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
