// CCameraTest's pictures: grab and analyse, load the stored test picture and analyse it,
// save the last grabbed picture, and the names they go by.
#include <SparvoJSON/BaseUtils.h>
#include "ImageIO.h"
#include "hwtests/camera/CameraTest.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

// imageType 1 gives tga, 2 gives jpg, and any other value gives png.
Glib::ustring CCameraTest::ImageFileExt() const {
  return mCfg.imageType == 1 ? ".tga" : mCfg.imageType == 2 ? ".jpg" : ".png";
}

void CCameraTest::SetNextImageFileName() {
  // Indices cycle 0..9: an index of 10 wraps to 0 before use, so the eleventh picture from camera
  // 1 reuses the name PXCameraPic0.
  if (mPhotoIndex > 9) mPhotoIndex = 0;
  mImageFileName = Glib::ustring(mCurrentCamera == 2 ? "PXCameraPicFF" : "PXCameraPic") +
                   BaseUtils::Instance()->itoa(mPhotoIndex) + ImageFileExt();
  ++mPhotoIndex;
}

void CCameraTest::wait(int seconds) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Waiting %d seconds\n", seconds);
  // One TaskSleep(1000) per requested second; zero or a negative count skips the wait.
  for (int i = 0; i < seconds; ++i) mMemory.TaskSleep(1000);
}

// Pauses first, so even a failed grab leaves the viewfinder paused and waiting for the resume key.
// The hold wait comes after the grab, and the logged time includes it. reload_ false selects the
// multiply-then-divide scaling, and newChart picks ExecTest or the old chart analysis.
void CCameraTest::CaptureAndAnalyzeImage(int newChart) {
  const unsigned long start = mProto.kernel.GetElapsedTimeAsMSecs();
  CameraPause();
  if (surf_RGB.buffer == nullptr || !mCamera->GetFrame(mCaptureHandle, &surf_RGB, 0)) {
    mProto.debug.DebugOut(kDbgLvlCritical, "%s RGB GetFrame FAILED!\n", "[CameraTestApp]");
    return;
  }
  wait(mCfg.imageHoldTime);
  SetNextImageFileName();
  mProto.debug.DebugOut(kDbgLvlVerbose, "Image capture / process time: %d (mSec) \n",
                        static_cast<int>(mProto.kernel.GetElapsedTimeAsMSecs() - start));
  reload_ = false;
  swapRGB_ = true;
  if (newChart != 0)
    ExecTest(mImageFileName.c_str());
  else
    ExecRGBTest_old(mImageFileName.c_str());
}

// Checks that the test picture exists before pausing, so a missing file leaves the viewfinder
// running. The loaded picture is shrunk into the RGB window layer and shown; reload_ true switches
// the highlight scaling to whole divisors.
void CCameraTest::LoadAndAnalyzeImage(int newChart) {
  const Glib::ustring name = "PXCameraPic_T" + ImageFileExt();
  const Glib::ustring path = mCamera->GetCameraStillPath() + name;
  FILE* probe = pxos::Fopen(path.c_str(), "r");
  if (probe == nullptr) {
    mProto.debug.DebugOut(kDbgLvlCritical, "[%s] %s does not exist\n", "CCameraTest", path.c_str());
    return;
  }
  fclose(probe);
  CameraPause();
  CImageIO io;
  if (surf_RGB.buffer == nullptr || !io.Load(path, surf_RGB)) {
    mProto.debug.DebugOut(kDbgLvlCritical, "[%s] imgIO.Load Failed! -- image name: %s\n", "CCameraTest", path.c_str());
    return;
  }
  ResizeNearestNeighbor(surf_RGB, surf_RGB_win, 3, false);
  if (!RegisterRGBImageLayer()) return;
  mProto.display.Invalidate(0, nullptr);
  reload_ = true;
  swapRGB_ = true;
  if (newChart != 0)
    ExecTest(name.c_str());
  else
    ExecRGBTest_old(name.c_str());
}

bool CCameraTest::SaveImage() {
  // mBusy blocks the other keys during the write. The target file is removed first, so the save
  // creates a fresh file.
  mBusy = true;
  const unsigned long start = mProto.kernel.GetElapsedTimeAsMSecs();
  bool saved = false;
  // Without a grabbed picture there is nothing to save and no file to replace.
  if (mImageFileName.empty()) {
    mProto.debug.DebugOut(kDbgLvlCritical, "imgIO.Save Failed! -- image name: %s\n", "");
  } else {
    const Glib::ustring path = mCamera->GetCameraStillPath() + mImageFileName;
    RemoveFile(path);
    CImageIO io;
    saved = io.Save(path, surf_RGB);
    if (!saved)
      mProto.debug.DebugOut(kDbgLvlCritical, "imgIO.Save Failed! -- image name: %s\n", mImageFileName.c_str());
  }
  mProto.debug.DebugOut(kDbgLvlVerbose, "Capture & save image process time: %d (mSec) \n",
                        static_cast<int>(mProto.kernel.GetElapsedTimeAsMSecs() - start));
  mBusy = false;
  return saved;
}
