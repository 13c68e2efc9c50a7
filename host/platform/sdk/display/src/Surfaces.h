// The surfaces and layers of the display service stand-in.
#pragma once
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>
#include "Plovix/Tessel/Host/DisplayControl.h"

namespace Plovix {
namespace Tessel {
namespace Host {

struct Surface {
  int width = 0;
  int height = 0;
  int pitch = 0;
  tPixelFormat format = kPixelFormatError;
  std::vector<uint8_t> owned;
  uint8_t* memory = nullptr;
  bool registered = false;
  short x = 0;
  short y = 0;
  int z = 0;
  uint64_t order = 0;  // registration order among equal z
  int alpha = 100;
  short viewX = 0;
  short viewY = 0;
  int viewWidth = 0;
  int viewHeight = 0;
};

struct DisplayState {
  std::mutex lock;
  std::set<Surface*> surfaces;
  int screenWidth = 320;
  int screenHeight = 240;
  int failCreates = 0;
  uint64_t nextOrder = 1;
  int invalidates = 0;
  std::vector<tDisplayHandle> swaps;
  std::vector<int> autoRotations;
  std::vector<OrientationCall> orientations;
  tDisplayScreenStats stats{};
};
DisplayState& Display();
// The surface behind a handle, or null (call under the lock).
Surface* Find(tDisplayHandle handle);
// One pixel as 0xAARRGGBB.
uint32_t PixelArgb(const Surface& s, int x, int y);

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
