// Display service stand-in: surfaces in memory, registered as layers.
#include "Plovix/Tessel/DisplayMPI.h"

#include <algorithm>

#include "Surfaces.h"

namespace Plovix {
namespace Tessel {

using Host::Display;
using Host::DisplayState;
using Host::Find;
using Host::Surface;

namespace {
// Bytes from row to row: packed rows, except YUV420, whose rows hold the luma in their left
// half and the chroma planes in their right half.
int PitchFor(tPixelFormat format, int columns) {
  // For example, 320 columns of ARGB8888 give 1280 bytes. YUV420 gets two bytes per column for its
  // luma and chroma halves. An unlisted format gives 0, which makes CreateHandle fail.
  switch (format) {
    case kPixelFormatARGB4444:
    case kPixelFormatRGB565: return columns * 2;
    case kPixelFormatARGB8888: return columns * 4;
    case kPixelFormatRGB888: return columns * 3;
    case kPixelFormatYUV420: return columns * 2;
    default: return 0;
  }
}
}  // namespace

CDisplayMPI::CDisplayMPI() {}
CDisplayMPI::~CDisplayMPI() {}

tDisplayHandle CDisplayMPI::CreateHandle(unsigned short rows, unsigned short columns, tPixelFormat format,
                                         unsigned char* memory) {
  const int pitch = PitchFor(format, columns);
  DisplayState& d = Display();
  std::lock_guard<std::mutex> g(d.lock);
  // Requested failures are used up first, even by calls whose arguments would fail anyway. After
  // FailCreateHandle(2), the next two calls return null whatever they ask for.
  if (d.failCreates > 0) {
    --d.failCreates;
    return nullptr;
  }
  // Zero columns also end here, since they give a pitch of 0.
  if (pitch == 0 || rows == 0) return nullptr;
  auto* s = new Surface;
  s->width = columns;
  s->height = rows;
  s->pitch = pitch;
  s->format = format;
  // Caller memory is not owned: it must hold at least pitch x rows bytes and outlive the surface.
  // Service memory starts zeroed and is freed with the Surface.
  if (memory != nullptr) {
    s->memory = memory;
  } else {
    s->owned.assign(static_cast<size_t>(pitch) * rows, 0);
    s->memory = s->owned.data();
  }
  // The viewport starts as the whole surface. The surface is not shown until Register.
  s->viewWidth = columns;
  s->viewHeight = rows;
  // The handle is the Surface pointer, and Find accepts it only while it is in this set.
  d.surfaces.insert(s);
  return s;
}

// The screen argument is ignored. Registering again renews the order: if A (order 1) and B (order
// 2) share a z, registering A again gives it order 3, and it then shows over B.
tErrType CDisplayMPI::Register(tDisplayHandle handle, short x, short y, tDisplayZOrder z, unsigned long) {
  DisplayState& d = Display();
  std::lock_guard<std::mutex> g(d.lock);
  Surface* s = Find(handle);
  if (s == nullptr) return kInvalidParamErr;
  s->registered = true;
  s->x = x;
  s->y = y;
  s->z = z;
  s->order = d.nextOrder++;
  return kNoErr;
}

tErrType CDisplayMPI::UnRegister(tDisplayHandle handle, unsigned long) {
  DisplayState& d = Display();
  std::lock_guard<std::mutex> g(d.lock);
  Surface* s = Find(handle);
  if (s == nullptr) return kInvalidParamErr;
  // Position, z, viewport and opacity are kept. A later Register sets the position and z again.
  s->registered = false;
  return kNoErr;
}

tErrType CDisplayMPI::DestroyHandle(tDisplayHandle handle, unsigned char) {
  DisplayState& d = Display();
  std::lock_guard<std::mutex> g(d.lock);
  Surface* s = Find(handle);
  if (s == nullptr) return kInvalidParamErr;
  // The pointer leaves the set before it is deleted, so Find never returns freed memory. The
  // destroyMemory flag is ignored.
  d.surfaces.erase(s);
  delete s;
  return kNoErr;
}

namespace {
// One fact of a surface, or none for an unknown handle.
template <typename T, typename Get>
T Ask(tDisplayHandle handle, T none, Get get) {
  // The getter runs under the lock, so the surface cannot be destroyed while it is read.
  std::lock_guard<std::mutex> g(Display().lock);
  Surface* s = Find(handle);
  return s != nullptr ? get(*s) : none;
}
}  // namespace

unsigned char* CDisplayMPI::GetBuffer(tDisplayHandle handle) const {
  // The pointer stays usable only until DestroyHandle or ResetDisplay; for service memory it
  // points into the owned vector.
  return Ask<unsigned char*>(handle, nullptr, [](Surface& s) { return s.memory; });
}
unsigned short CDisplayMPI::GetWidth(tDisplayHandle handle) const {
  return Ask<unsigned short>(handle, 0, [](Surface& s) { return static_cast<unsigned short>(s.width); });
}
unsigned short CDisplayMPI::GetHeight(tDisplayHandle handle) const {
  return Ask<unsigned short>(handle, 0, [](Surface& s) { return static_cast<unsigned short>(s.height); });
}
unsigned short CDisplayMPI::GetPitch(tDisplayHandle handle) const {
  return Ask<unsigned short>(handle, 0, [](Surface& s) { return static_cast<unsigned short>(s.pitch); });
}
tPixelFormat CDisplayMPI::GetPixelFormat(tDisplayHandle handle) const {
  return Ask<tPixelFormat>(handle, kPixelFormatError, [](Surface& s) { return s.format; });
}

namespace {
// Picks the highest z, and among equal z the latest registration, which is the layer SortedLayers
// places last. When anyFormat is true the format argument is not compared.
tDisplayHandle Topmost(bool anyFormat, tPixelFormat format) {
  DisplayState& d = Display();
  std::lock_guard<std::mutex> g(d.lock);
  Surface* top = nullptr;
  for (Surface* s : d.surfaces) {
    if (!s->registered || (!anyFormat && s->format != format)) continue;
    if (top == nullptr || s->z > top->z || (s->z == top->z && s->order > top->order)) top = s;
  }
  return top;
}
}  // namespace

tDisplayHandle CDisplayMPI::GetCurrentDisplayHandle() { return Topmost(true, kPixelFormatError); }
tDisplayHandle CDisplayMPI::GetCurrentDisplayHandle(tPixelFormat format) { return Topmost(false, format); }

const tDisplayScreenStats* CDisplayMPI::GetScreenStats(unsigned long) const {
  DisplayState& d = Display();
  std::lock_guard<std::mutex> g(d.lock);
  // Rebuilt on every call into one shared struct, so the returned pointer always shows the latest
  // call. The screen argument is ignored, and the pitch is the width times 4, for example 320
  // gives 1280.
  d.stats = tDisplayScreenStats{static_cast<unsigned short>(d.screenHeight), static_cast<unsigned short>(d.screenWidth),
                                kPixelFormatARGB8888, static_cast<unsigned long>(d.screenWidth) * 4};
  return &d.stats;
}

tErrType CDisplayMPI::GetViewport(tDisplayHandle handle, short& x, short& y, unsigned short& width,
                                  unsigned short& height) {
  std::lock_guard<std::mutex> g(Display().lock);
  Surface* s = Find(handle);
  if (s == nullptr) return kInvalidParamErr;
  x = s->viewX;
  y = s->viewY;
  width = static_cast<unsigned short>(s->viewWidth);
  height = static_cast<unsigned short>(s->viewHeight);
  return kNoErr;
}

tErrType CDisplayMPI::SetViewport(tDisplayHandle handle, tDisplayViewport mode) {
  DisplayState& d = Display();
  std::lock_guard<std::mutex> g(d.lock);
  Surface* s = Find(handle);
  if (s == nullptr) return kInvalidParamErr;
  // For example, a 640 x 480 surface on a 320 x 240 screen gets a 320 x 240 window at (160, 120).
  // A surface no larger than the screen gets its whole area at (0, 0).
  if (mode == kDisplayViewportCentered) {
    s->viewWidth = std::min(s->width, d.screenWidth);
    s->viewHeight = std::min(s->height, d.screenHeight);
    s->viewX = static_cast<short>((s->width - s->viewWidth) / 2);
    s->viewY = static_cast<short>((s->height - s->viewHeight) / 2);
  } else {
    s->viewX = s->viewY = 0;
    s->viewWidth = s->width;
    s->viewHeight = s->height;
  }
  return kNoErr;
}

tErrType CDisplayMPI::SetViewport(tDisplayHandle handle, short x, short y, unsigned short width,
                                  unsigned short height) {
  std::lock_guard<std::mutex> g(Display().lock);
  // x + width is added in int, so it cannot wrap. On a 320-wide surface, x = 10 with width 311
  // gives 321 and is refused.
  Surface* s = Find(handle);
  // The window must lie on the surface.
  if (s == nullptr || x < 0 || y < 0 || x + width > s->width || y + height > s->height) return kInvalidParamErr;
  s->viewX = x;
  s->viewY = y;
  s->viewWidth = width;
  s->viewHeight = height;
  return kNoErr;
}

tErrType CDisplayMPI::SetAlpha(tDisplayHandle handle, unsigned char alpha, unsigned char enable) {
  std::lock_guard<std::mutex> g(Display().lock);
  Surface* s = Find(handle);
  if (s == nullptr) return kInvalidParamErr;
  // Opacity is capped at 100, so 150 becomes 100. Disabling always restores 100, whatever alpha is
  // passed.
  s->alpha = enable != 0 ? std::min<int>(alpha, 100) : 100;
  return kNoErr;
}

tErrType CDisplayMPI::Invalidate(unsigned long, tRect*) {
  std::lock_guard<std::mutex> g(Display().lock);
  // Only the count changes. ComposeScreen reads surface memory directly, so nothing is redrawn
  // here.
  ++Display().invalidates;
  return kNoErr;
}

tErrType CDisplayMPI::SwapBuffers(tDisplayHandle handle, unsigned char) {
  std::lock_guard<std::mutex> g(Display().lock);
  if (Find(handle) == nullptr) return kInvalidParamErr;
  // An unknown handle is refused and not recorded. waitVSync is ignored.
  Display().swaps.push_back(handle);
  return kNoErr;
}

tErrType CDisplayMPI::SetAutoRotation(unsigned char enable) {
  std::lock_guard<std::mutex> g(Display().lock);
  // The enable byte is kept as given, so any non-zero value appears as itself and not as 1.
  Display().autoRotations.push_back(enable);
  return kNoErr;
}

// Recorded also when refused: the screen's picture itself is not turned on the host.
tErrType CDisplayMPI::SetOrientation(tDisplayHandle handle, int orientation) {
  std::lock_guard<std::mutex> g(Display().lock);
  Display().orientations.push_back(Host::OrientationCall{handle, orientation});
  // For example, orientation 4 is recorded and then refused, as is any orientation for an unknown
  // handle.
  if (Find(handle) == nullptr || orientation < 0 || orientation > 3) return kInvalidParamErr;
  return kNoErr;
}

}  // namespace Tessel
}  // namespace Plovix
