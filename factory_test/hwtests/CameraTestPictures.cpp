// CCameraTest's pictures: grab and analyse, load the stored test picture and analyse it,
// save the last grabbed picture, and the names they go by.
#include <SparvoJSON/BaseUtils.h>
#include "ImageIO.h"
#include "hwtests/CameraTest.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

// imageType 1 gives ".tga", 2 gives ".jpg", and any other value gives ".png".
Glib::ustring CCameraTest::ImageFileExt() const {
  return cfg_.imageType == 1 ? ".tga" : cfg_.imageType == 2 ? ".jpg" : ".png";
}

// Names cycle through indices 0 to 9, so each prefix reuses ten file names. For example, camera 2
// at index 3 with imageType 2 gives "PXCameraPicFF3.jpg" and leaves index 4. An index of 10 wraps
// to 0 before use.
void CCameraTest::SetNextImageFileName() {
  if (photoIndex_ > 9) photoIndex_ = 0;
  imageFileName_ = Glib::ustring(currentCamera_ == 2 ? "PXCameraPicFF" : "PXCameraPic") +
                   BaseUtils::Instance()->itoa(photoIndex_) + ImageFileExt();
  ++photoIndex_;
}

void CCameraTest::wait(int seconds) {
  proto_.debug.DebugOut(kDbgLvlVerbose, "Waiting %d seconds\n", seconds);
  // Sleeps in 1000 ms steps; zero or a negative count sleeps not at all.
  for (int i = 0; i < seconds; ++i) memory_.TaskSleep(1000);
}

void CCameraTest::CaptureAndAnalyzeImage(int newChart) {
  const unsigned long start = proto_.kernel.GetElapsedTimeAsMSecs();
  // The viewfinder is paused first, so the grabbed frame is the one frozen on screen. A failed
  // GetFrame returns with the capture still paused.
  CameraPause();
  if (surf_RGB.buffer == nullptr || !camera_->GetFrame(captureHandle_, &surf_RGB, 0)) {
    proto_.debug.DebugOut(kDbgLvlCritical, "%s RGB GetFrame FAILED!\n", "[CameraTestApp]");
    return;
  }
  wait(cfg_.imageHoldTime);
  SetNextImageFileName();
  // The logged time includes the hold wait.
  proto_.debug.DebugOut(kDbgLvlVerbose, "Image capture / process time: %d (mSec) \n",
                        static_cast<int>(proto_.kernel.GetElapsedTimeAsMSecs() - start));
  // reload_ is false for a camera picture; LoadAndAnalyzeImage sets it true for the stored file.
  // Both paths pass only the file name, not the path.
  reload_ = false;
  swapRGB_ = true;
  if (newChart != 0)
    ExecTest(imageFileName_.c_str());
  else
    ExecRGBTest_old(imageFileName_.c_str());
}

void CCameraTest::LoadAndAnalyzeImage(int newChart) {
  // The stored test picture has a fixed name in the camera's still path, e.g. "PXCameraPic_T.png"
  // when imageType is 0.
  const Glib::ustring name = "PXCameraPic_T" + ImageFileExt();
  const Glib::ustring path = camera_->GetCameraStillPath() + name;
  FILE* probe = pxos::Fopen(path.c_str(), "r");
  if (probe == nullptr) {
    proto_.debug.DebugOut(kDbgLvlCritical, "[%s] %s does not exist\n", "CCameraTest", path.c_str());
    return;
  }
  fclose(probe);
  CameraPause();
  CImageIO io;
  if (surf_RGB.buffer == nullptr || !io.Load(path, surf_RGB)) {
    proto_.debug.DebugOut(kDbgLvlCritical, "[%s] imgIO.Load Failed! -- image name: %s\n", "CCameraTest", path.c_str());
    return;
  }
  // The full-size picture is scaled into the window surface and then shown on its layer.
  ResizeNearestNeighbor(surf_RGB, surf_RGB_win, 3, false);
  if (!RegisterRGBImageLayer()) return;
  proto_.display.Invalidate(0, nullptr);
  reload_ = true;
  swapRGB_ = true;
  if (newChart != 0)
    ExecTest(name.c_str());
  else
    ExecRGBTest_old(name.c_str());
}

bool CCameraTest::SaveImage() {
  busy_ = true;
  const unsigned long start = proto_.kernel.GetElapsedTimeAsMSecs();
  bool saved = false;
  // Without a grabbed picture there is nothing to save and no file to replace.
  if (imageFileName_.empty()) {
    proto_.debug.DebugOut(kDbgLvlCritical, "imgIO.Save Failed! -- image name: %s\n", "");
  } else {
    const Glib::ustring path = camera_->GetCameraStillPath() + imageFileName_;
    // Any old file of that name is removed first. surf_RGB holds the last grabbed or loaded
    // picture.
    RemoveFile(path);
    CImageIO io;
    saved = io.Save(path, surf_RGB);
    if (!saved) proto_.debug.DebugOut(kDbgLvlCritical, "imgIO.Save Failed! -- image name: %s\n", imageFileName_.c_str());
  }
  proto_.debug.DebugOut(kDbgLvlVerbose, "Capture & save image process time: %d (mSec) \n",
                        static_cast<int>(proto_.kernel.GetElapsedTimeAsMSecs() - start));
  busy_ = false;
  return saved;
}
