// Host only: scripting and watching the video service stand-in, for tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Plovix/Tessel/VideoMPI.h"

namespace Plovix {
namespace Tessel {
namespace Host {

struct VideoStart {
  tVideoHndl id;
  std::string path;
  std::string audioPath;  // empty for the overload without sound
  tVideoSurf surf;
  bool loop;
  IEventListener* listener;
};

// Size and length (virtual ms; 0 plays until stopped) of the video at that path.
// Unknown paths are 320x240 and play until stopped.
TESSEL_API void SetVideoInfo(const std::string& path, unsigned long width, unsigned long height, uint64_t msecs);
// Every start into a surface, in order.
TESSEL_API std::vector<VideoStart> VideoStarts();
TESSEL_API void ResetVideo();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
