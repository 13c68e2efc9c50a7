// The flip chain of full-screen surfaces (see 2DBufferManager.h).
#include <SparvoBase/2DBufferManager.h>

#include <cstring>

#include <SparvoJSON/BaseUtils.h>
#include "Plovix/Tessel/DebugMPI.h"

using namespace Plovix::Tessel;

namespace {
// The handle and registration arrays have this many slots, and init2D clamps its count to it.
const int kMaxBuffers = 2;
// The source name passed to each Assert report.
const char kBufferManagerSource[] = "SparvoBase/Src/2DBufferManager.cpp";
}  // namespace

// The one manager is a function-local static, built on the first call and destroyed at program
// exit.
C2DBufferManager* C2DBufferManager::Instance() {
  static C2DBufferManager manager;
  return &manager;
}

C2DBufferManager::C2DBufferManager()
    : mOrder(kDisplayOnBottom),
      mBufferCount(kMaxBuffers),
      mCurrent(0),
      mHandles{nullptr, nullptr},
      mRegistered{false, false} {}

// Cleans up when any buffers are counted, then reports every handle still set.
C2DBufferManager::~C2DBufferManager() {
  if (mBufferCount > 0) cleanup2D();
  CDebugMPI debug(0x280);
  for (int i = 0; i < kMaxBuffers; ++i) {
    if (mHandles[i] == nullptr) continue;
    debug.DebugOut(kDbgLvlCritical,
                   "C2DBufferManager::~C2DBufferManager - Buffer %i hasn't been cleaned up yet.  Call Cleanup2D().\n",
                   i);
  }
}

// The count is clamped to two, so 5 gives 2. Zero or less is asserted and returns 1. Each surface
// is 240 high and 320 wide (height comes first, as in CreateOwnLayer). A failed create returns 1
// at once.
int C2DBufferManager::init2D(tDisplayZOrder order, int count) {
  const int n = count < kMaxBuffers ? count : kMaxBuffers;
  BaseUtils* utils = BaseUtils::Instance();
  if (n <= 0) {
    utils->Assert(false, kBufferManagerSource, __LINE__,
                  "C2DBufferManager::init2D - Must init with at least one buffer.  Asked for %d, max is %d.\n", n,
                  kMaxBuffers);
    return 1;
  }
  CDisplayMPI display;
  for (int i = 0; i < n; ++i) {
    mHandles[i] = display.CreateHandle(240, 320, kPixelFormatARGB8888, nullptr);
    if (mHandles[i] == nullptr) {
      utils->Assert(false, kBufferManagerSource, __LINE__,
                    "C2DBufferManager::init2D - DrawMPI::CreateHandle failed on #%d/%d.\n", i, kMaxBuffers);
      return 1;
    }
    // Opaque white to start with: the whole surface, whatever its row length.
    memset(display.GetBuffer(mHandles[i]), 0xFF,
           static_cast<size_t>(display.GetPitch(mHandles[i])) * display.GetHeight(mHandles[i]));
    // Surfaces start unregistered; swapBuffers registers each one when it is first shown.
    mRegistered[i] = false;
  }
  mCurrent = 0;
  mOrder = order;
  mBufferCount = n;
  return 0;
}

// The surface after the current one is the one to draw into next. With two buffers and current 0
// this gives handle 1. With one buffer it gives the shown surface itself.
tDisplayHandle C2DBufferManager::getNextHandle() {
  // No surfaces (never initialised or cleaned up): nothing to draw into.
  if (mBufferCount <= 0) {
    BaseUtils::Instance()->Assert(false, kBufferManagerSource, __LINE__,
                                  "C2DBufferManager::getNextHandle - no buffers.\n");
    return nullptr;
  }
  return mHandles[(mCurrent + 1) % mBufferCount];
}

// Makes the surface from getNextHandle current, registers it on first show with init2D's z-order,
// and swaps it in. Draw first, then call this.
void C2DBufferManager::swapBuffers() {
  if (mBufferCount <= 0) {
    BaseUtils::Instance()->Assert(false, kBufferManagerSource, __LINE__,
                                  "C2DBufferManager::swapBuffers - no buffers.\n");
    return;
  }
  mCurrent = (mCurrent + 1) % mBufferCount;
  if (mHandles[mCurrent] == nullptr) return;  // a surface that failed at init2D
  CDisplayMPI display;
  if (!mRegistered[mCurrent]) {
    display.Register(mHandles[mCurrent], 0, 0, mOrder, 0xFFFFFFFFul);
    mRegistered[mCurrent] = true;
  }
  display.SwapBuffers(mHandles[mCurrent], true);
}

// Returns 1 with an Assert when the count is zero, and stops at the first empty handle.
int C2DBufferManager::cleanup2D() {
  BaseUtils* utils = BaseUtils::Instance();
  if (mBufferCount == 0) {
    utils->Assert(false, kBufferManagerSource, __LINE__,
                  "C2DBufferManager::cleanup2D - Init appears to not have been called before cleanup.  Current buffer "
                  "count is zero.\n");
    return 1;
  }
  CDisplayMPI display;
  for (int i = 0; i < mBufferCount; ++i) {
    if (mHandles[i] == nullptr) {
      utils->Assert(false, kBufferManagerSource, __LINE__,
                    "C2DBufferManager::cleanup2D - tried to clean up buffer #%d/%d, which was already empty.\n", i,
                    kMaxBuffers);
      return 1;
    }
    // Only registered surfaces are unregistered; all of them are destroyed without freeing the
    // buffer.
    if (mRegistered[i]) display.UnRegister(mHandles[i], 0);
    display.DestroyHandle(mHandles[i], false);
    mHandles[i] = nullptr;
  }
  // A zero count makes getNextHandle and swapBuffers assert until init2D runs again.
  mBufferCount = 0;
  return 0;
}
