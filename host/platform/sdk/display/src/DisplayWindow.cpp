// Display service stand-in: window positions of layers, with failures a test can ask for.
#include <atomic>

#include "Plovix/Tessel/DisplayMPI.h"
#include "Surfaces.h"

namespace Plovix {
namespace Tessel {

namespace {
std::atomic<int> gFailWindowPositions{0};
}

tErrType CDisplayMPI::SetWindowPosition(tDisplayHandle handle, short x, short y, unsigned short width,
                                        unsigned short height, unsigned char) {
  int pending = gFailWindowPositions.load();
  while (pending > 0)
    if (gFailWindowPositions.compare_exchange_weak(pending, pending - 1)) return kInvalidParamErr;
  std::lock_guard<std::mutex> g(Host::Display().lock);
  Host::Surface* s = Host::Find(handle);
  if (s == nullptr || width > s->width || height > s->height) return kInvalidParamErr;
  s->x = x;
  s->y = y;
  s->viewX = 0;
  s->viewY = 0;
  s->viewWidth = width;
  s->viewHeight = height;
  return kNoErr;
}

namespace Host {
void FailWindowPositions(int count) { gFailWindowPositions = count; }
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
