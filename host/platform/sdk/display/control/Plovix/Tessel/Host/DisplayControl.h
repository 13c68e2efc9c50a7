// Host only: the display service stand-in's screen and layers, for tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Plovix/Tessel/DisplayMPI.h"

namespace Plovix {
namespace Tessel {
namespace Host {

struct Layer {
  tDisplayHandle handle;
  short x;
  short y;
  int z;
  int alpha;  // percent
  tPixelFormat format;
  int width;
  int height;
  short viewX;
  short viewY;
  int viewWidth;
  int viewHeight;
};

// An ARGB8888 picture: pixels row by row, 0xAARRGGBB.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

TESSEL_API void SetScreenSize(int width, int height);  // default 320x240
// The next count CreateHandle calls fail.
TESSEL_API void FailCreateHandle(int count);
// Registered layers, bottom first.
TESSEL_API std::vector<Layer> Layers();
TESSEL_API int LiveSurfaces();
// The screen as shown: layers by z-order (then registration), through their viewports, with
// their opacity, over black.
TESSEL_API Image ComposeScreen();
// One surface as ARGB8888 (formats without alpha are opaque).
TESSEL_API Image SurfaceImage(tDisplayHandle handle);
// Writes a picture as an 8-bit RGBA PNG at a path of this machine; false on failure.
TESSEL_API bool WritePng(const Image& image, const std::string& path);
TESSEL_API int InvalidateCalls();
TESSEL_API std::vector<tDisplayHandle> SwapCalls();
// Every SetAutoRotation and SetOrientation call, in order.
TESSEL_API std::vector<int> AutoRotationCalls();
struct OrientationCall {
  tDisplayHandle handle;
  int orientation;
};
TESSEL_API std::vector<OrientationCall> OrientationCalls();
TESSEL_API void ResetDisplay();

// The next `count` calls of SetWindowPosition fail.
TESSEL_API void FailWindowPositions(int count);

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
