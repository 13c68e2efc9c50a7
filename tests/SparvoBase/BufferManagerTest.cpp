// The flip chain of full-screen surfaces: opaque white surfaces, registration on first show,
// one surface always the next, and no surfaces after clean-up (nothing to divide by).
#include <gtest/gtest.h>

#include <cstdlib>

#include <SparvoBase/2DBufferManager.h>
#include "AloneInProcess.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"

using namespace Plovix::Tessel;

namespace {
bool AllWhite(tDisplayHandle handle) {
  const Host::Image image = Host::SurfaceImage(handle);
  if (image.width != 320 || image.height != 240) return false;
  for (uint32_t p : image.pixels) {
    if (p != 0xFFFFFFFFu) return false;
  }
  return true;
}
}  // namespace

TEST(BufferManager, TwoSurfacesShownInTurn) {
  C2DBufferManager* m = C2DBufferManager::Instance();
  const int before = Host::LiveSurfaces();
  ASSERT_EQ(0, m->init2D(kDisplayOnLayer1, 5));
  EXPECT_EQ(before + 2, Host::LiveSurfaces());
  tDisplayHandle one = m->getNextHandle();
  ASSERT_TRUE(AllWhite(one));
  m->swapBuffers();  // surface 1 shown and registered first
  ASSERT_EQ(1u, Host::Layers().size());
  EXPECT_EQ(one, Host::Layers()[0].handle);
  EXPECT_EQ(kDisplayOnLayer1, Host::Layers()[0].z);
  tDisplayHandle zero = m->getNextHandle();
  EXPECT_NE(one, zero);
  EXPECT_TRUE(AllWhite(zero));
  m->swapBuffers();
  EXPECT_EQ(2u, Host::Layers().size());
  EXPECT_EQ((std::vector<tDisplayHandle>{one, zero}), Host::SwapCalls());
  EXPECT_EQ(one, m->getNextHandle());
  EXPECT_EQ(0, m->cleanup2D());
  EXPECT_EQ(before, Host::LiveSurfaces());
  EXPECT_TRUE(Host::Layers().empty());
}

TEST(BufferManager, OneSurfaceIsAlwaysTheNext) {
  C2DBufferManager* m = C2DBufferManager::Instance();
  ASSERT_EQ(0, m->init2D(kDisplayOnBottom, 1));
  tDisplayHandle only = m->getNextHandle();
  m->swapBuffers();
  m->swapBuffers();
  EXPECT_EQ(only, m->getNextHandle());
  EXPECT_EQ((std::vector<tDisplayHandle>{only, only}), Host::SwapCalls());
  EXPECT_EQ(0, m->cleanup2D());
}

TEST(BufferManager, FailuresAreReported) {
  PX_TEST_ALONE_IN_PROCESS();  // the buffer manager is made once for the process: this one was never set up
  C2DBufferManager* m = C2DBufferManager::Instance();
  Host::ClearCapturedAsserts();
  EXPECT_EQ(1, m->init2D(kDisplayOnBottom, 0));
  ASSERT_EQ(1u, Host::CapturedAsserts().size());
  EXPECT_EQ(0u, Host::CapturedAsserts()[0].find(
                    "C2DBufferManager::init2D - Must init with at least one buffer.  Asked for 0, max is 2.\n"));
  Host::FailCreateHandle(1);
  EXPECT_EQ(1, m->init2D(kDisplayOnBottom, 2));
  EXPECT_EQ(0u, Host::CapturedAsserts()[1].find("C2DBufferManager::init2D - DrawMPI::CreateHandle failed on #0/2.\n"));
  // Never set up: two buffers without surfaces.
  EXPECT_EQ(1, m->cleanup2D());
  EXPECT_EQ(0u, Host::CapturedAsserts()[2].find(
                    "C2DBufferManager::cleanup2D - tried to clean up buffer #0/2, which was already empty.\n"));
}

// After clean-up there are no surfaces: no handle, no swap, a second clean-up is reported.
TEST(BufferManager, NothingAfterCleanUp) {
  C2DBufferManager* m = C2DBufferManager::Instance();
  ASSERT_EQ(0, m->init2D(kDisplayOnBottom, 2));
  ASSERT_EQ(0, m->cleanup2D());
  Host::ClearCapturedAsserts();
  EXPECT_EQ(nullptr, m->getNextHandle());
  m->swapBuffers();
  EXPECT_TRUE(Host::SwapCalls().empty());
  EXPECT_EQ(1, m->cleanup2D());
  ASSERT_EQ(3u, Host::CapturedAsserts().size());
  EXPECT_EQ(0u, Host::CapturedAsserts()[2].find("C2DBufferManager::cleanup2D - Init appears to not have been called "
                                                "before cleanup.  Current buffer count is zero.\n"));
}

// At process exit the manager cleans up and names every surface left: a manager never set up
// has two buffers without surfaces; one set up for two and then for one keeps the second.
TEST(BufferManagerDeathTest, ExitTracesWhatWasLeft) {
  PX_TEST_ALONE_IN_PROCESS();  // the buffer manager is made once for the process: this one was never set up
  struct Case {
    int first, second;  // init2D counts; 0: none
    const char* trace;
  } cases[] = {
      {0, 0, "tried to clean up buffer #0/2, which was already empty"},
      {2, 1, "Buffer 1 hasn't been cleaned up yet.  Call Cleanup2D\\(\\)"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          setenv("PX_DEBUG_QUIET", "0", 1);
          C2DBufferManager* m = C2DBufferManager::Instance();
          if (c.first > 0) m->init2D(kDisplayOnBottom, c.first);
          if (c.second > 0) m->init2D(kDisplayOnBottom, c.second);
          exit(0);
        },
        testing::ExitedWithCode(0), c.trace);
  }
}
