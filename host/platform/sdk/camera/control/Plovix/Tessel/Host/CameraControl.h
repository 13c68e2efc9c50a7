// Host only: scripting the camera service stand-in's microphone, for tests.
#pragma once
#include <string>
#include <vector>
#include "Plovix/Tessel/CameraMPI.h"
#include "Plovix/Tessel/Host/EventsControl.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// The handle the next StartAudioCapture returns (0: it fails and opens nothing); later ones
// count on from it.
TESSEL_API void SetNextCaptureHandle(tAudCapHndl handle);
// Paths of the captures running now, oldest first.
TESSEL_API std::vector<std::string> OpenCaptures();
// Sends the level to the listener of every running capture that has one.
TESSEL_API void InjectMicrophoneLevel(unsigned char level);
TESSEL_API void ResetCamera();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
