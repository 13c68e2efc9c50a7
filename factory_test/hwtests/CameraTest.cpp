// CCameraTest: construction, activation and tear-down, the event listener, the button loop
// and the camera control.
#include "hwtests/CameraTest.h"

#include "Plovix/Tessel/ButtonMPI.h"
#include "globals/Globals.h"
#include "pxos/CommandRunner.h"
#include "hwtests/CameraTestTexts.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
const unsigned long kAllCameraEvents = 0x100053FF;
// The count 3 passed to IEventListener in the constructor must match the three masks listed here.
const unsigned long kEventHandledTypes[] = {kAllButtonEvents, kAllCameraEvents, kAllTollgateEvents};
// 1600 × 1200 × 3 = 5,760,000 bytes, the fixed size AllocatePicture requests. That is room for a
// 1600 by 1200 picture at three bytes per pixel, as in RGB888.
const unsigned long kPictureBytes = 1600ul * 1200 * 3;
// Twenty-four spaces. SwitchCamera draws them over the text left at the top of the viewfinder
// window.
const char kBlank24[] = "                        ";
}  // namespace

// imageFolder_ is gAppPath plus "/Images", or just "/Images" when gAppPath is null. The camera is
// opened here, so camera_ is non-null for the object's whole life.
CCameraTest::CCameraTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kEventHandledTypes, 3),
      proto_(displayHandle, debounce),
      testPassed_(false),
      camera_(nullptr),
      surf_YUV(),
      disp_YUV(nullptr),
      surf_RGB_win(),
      disp_RGB_win(nullptr),
      rgbWinRegistered_(false),
      captureHandle_(kInvalidVidCapHndl),
      surf_RGB(),
      currentCamera_(1),
      readyTakePic_(true),
      busy_(false),
      photoIndex_(0),
      imageFolder_(Glib::ustring(gAppPath != nullptr ? gAppPath : "") + "/Images"),
      listening_(false),
      engMode_(false),
      regions_(nullptr),
      regionCount_(0) {
  pxos::System("echo 1 > /sys/devices/platform/vip.0/flip_mask");
  camera_ = new CCameraMPI;
  tCaptureMode* mode = camera_->GetCurrentFormat();
  proto_.debug.DebugOut(kDbgLvlVerbose, "Capture mode: %d x %d, format %d\n", mode->width, mode->height,
                        static_cast<int>(mode->pixelformat));
  // The current mode is copied so that only width and height change in the request; the pixel
  // format and the other fields stay as the driver reported them.
  tCaptureMode wanted = *mode;
  wanted.width = kImageWidth;
  wanted.height = kImageHeight;
  camera_->SetCurrentFormat(&wanted);
  // The mode is read back after the request, so the log shows the mode the driver reports, not
  // just the one asked for.
  mode = camera_->GetCurrentFormat();
  proto_.debug.DebugOut(kDbgLvlVerbose, "Capture mode: %d x %d, format %d\n", mode->width, mode->height,
                        static_cast<int>(mode->pixelformat));
  // The window geometry follows the screen size. Below 2 gives 240 × 180 at (40, 63), exactly 2
  // gives 240 × 180 at (120, 90), and anything above gives 480 × 360 at (240, 180).
  if (gScreenSize < 2) {
    kWindowXPos = 40, kWindowYPos = 63, kWindowXWidth = 240, kWindowYHeight = 180;
  } else if (gScreenSize == 2) {
    kWindowXPos = 120, kWindowYPos = 90, kWindowXWidth = 240, kWindowYHeight = 180;
  } else {
    kWindowXPos = 240, kWindowYPos = 180, kWindowXWidth = 480, kWindowYHeight = 360;
  }
}

// Releases whatever an activation that stopped early left behind.
CCameraTest::~CCameraTest() {
  if (listening_) proto_.events.UnregisterEventListener(this);
  CameraStop();
  memory_.Free(surf_RGB.buffer);
  memory_.Free(regions_);
  delete camera_;
}

// Allocates the picture buffer once; a later call keeps the existing buffer and returns true. It
// returns false only when Malloc gives null, and the buffer then stays null, which capture and
// load both check before use.
bool CCameraTest::AllocatePicture() {
  if (surf_RGB.buffer != nullptr) return true;
  surf_RGB.width = kImageWidth;
  surf_RGB.height = kImageHeight;
  surf_RGB.pitch = kImagePitch;
  surf_RGB.format = kPixelFormatRGB888;
  surf_RGB.buffer = static_cast<unsigned char*>(memory_.Malloc(kPictureBytes));
  return surf_RGB.buffer != nullptr;
}

// Runs the whole test and returns 0 on every path, only after ProcessButton's loop has ended. A
// config error ends the test through Deactivate. The later setup failures return without it, so
// the destructor releases what they built.
int CCameraTest::Activate() {
  proto_.pending = 0;
  currentCamera_ = 1;
  if (ReadConfigurationPrm(false) != 0) {
    LogTestResult(false, "Error reading config. file!\n");
    Deactivate();
    return 0;
  }
  pxos::System(("mkdir -p " + imageFolder_).c_str());
  pxos::System("mkdir -p /mfgdata/camera");
  if (!AllocatePicture()) {
    proto_.debug.DebugOut(kDbgLvlCritical, "Error Allocating RGB Memory\n");
    return 0;
  }
  CDisplayMPI& display = proto_.display;
  disp_RGB_win = display.CreateHandle(kWindowYHeight, kWindowXWidth, kPixelFormatRGB888, nullptr);
  if (disp_RGB_win == nullptr) {
    proto_.debug.DebugOut(kDbgLvlCritical, "Error ... disp_RGB_win == NULL\n");
    return 0;
  }
  surf_RGB_win = tVideoSurf{display.GetWidth(disp_RGB_win), display.GetHeight(disp_RGB_win),
                            display.GetPitch(disp_RGB_win), display.GetBuffer(disp_RGB_win),
                            display.GetPixelFormat(disp_RGB_win)};
  // The RGB window is registered once to prove it can be, then hidden again until a grabbed or
  // loaded picture is shown in it.
  if (!RegisterRGBImageLayer()) return 0;
  UnRegisterRGBImageLayer();
  disp_YUV = display.CreateHandle(kWindowYHeight, kWindowXWidth, kPixelFormatYUV420, nullptr);
  if (disp_YUV == nullptr) {
    proto_.debug.DebugOut(kDbgLvlCritical, "Error ... disp_YUV == NULL\n");
    return 0;
  }
  display.Register(disp_YUV, kWindowXPos, kWindowYPos, kDisplayOnLayer2, 0);
  const tErrType placed = display.SetWindowPosition(disp_YUV, kWindowXPos, kWindowYPos, kWindowXWidth, kWindowYHeight, 1);
  if (placed != kNoErr) {
    proto_.debug.DebugOut(kDbgLvlCritical, "Error! SetWindowPosition (disp_YUV) returned %d\n", placed);
    return 0;
  }
  surf_YUV = tVideoSurf{display.GetWidth(disp_YUV), display.GetHeight(disp_YUV), display.GetPitch(disp_YUV),
                        display.GetBuffer(disp_YUV), display.GetPixelFormat(disp_YUV)};
  // The test's own text surface is moved to the overlay layer, apart from layer 2, where the
  // viewfinder draws.
  display.UnRegister(proto_.displayHandle, 0);
  display.Register(proto_.displayHandle, 0, 0, kDisplayOnOverlay, 0);
  proto_.PrepareScreen(gScreenSize < 2 ? kFontSize_Small : kFontSize_Medium);
  proto_.events.RegisterEventListener(this, 0);
  // This is set right after registration, so Deactivate and the destructor unregister only a
  // listener that really was registered.
  listening_ = true;
  DisplayScreen();
  // Without a camera the screen and the key loop still run, but every key that needs a camera is
  // refused by its present check.
  if (CameraPresentTest()) {
    CameraStart();
    currentCamera_ = camera_->GetCurrentCamera();
    DrawImageAlignmentMarkers();
  }
  ProcessButton();
  return 0;
}

// Each resource is freed and then nulled or reset, so a later call or the destructor finds nothing
// left to release. The end-of-test event is posted last.
void CCameraTest::Deactivate() {
  // The standard font, white colour and metrics are restored only when the shared surface exists,
  // before the screen is cleared.
  if (proto_.surface.buffer != nullptr) {
    proto_.font.LoadFont("Verdana.ttf", static_cast<unsigned char>(kFontSize));
    tFontAttr attr = {};
    proto_.font.GetFontAttr(attr);
    attr.color = 0xffffffff;
    proto_.font.SetFontAttr(attr);
    proto_.font.SetFontRotation(0);
    proto_.font.GetFontMetrics(&proto_.metrics);
    proto_.ClearDisplay();
  }
  CameraStop();
  memory_.Free(surf_RGB.buffer);
  surf_RGB.buffer = nullptr;
  memory_.Free(regions_);
  regions_ = nullptr;
  regionCount_ = 0;
  if (listening_) proto_.events.UnregisterEventListener(this);
  listening_ = false;
  proto_.PostEndOfTest("Camera Test Complete Event posted \n");
}

// Only stores the event. ProcessButton collects the keys with TakePending in its own polling loop.
tEventStatus CCameraTest::Notify(const IEventMessage& msg) {
  proto_.StoreEvent(msg);
  return kEventStatusOK;
}

void CCameraTest::PowerOff() { proto_.PowerOff(); }

// Polls every 1 ms. Each branch compares the whole key value, so two buttons pressed together
// match none of them. readyTakePic_ true means the live viewfinder runs; false means a picture is
// frozen on screen. busy_ keeps a second action from starting while one runs.
void CCameraTest::ProcessButton() {
  for (;;) {
    proto_.kernel.TaskSleep(1);
    const unsigned long keys = proto_.TakePending();
    if (keys == 0) continue;
    const bool present = CameraPresentTest();
    // Grabs a frame from the live viewfinder, analyses it and shows the verdict.
    if (keys == 0x10 || keys == 0x8000) {
      if (present && readyTakePic_ && !busy_) {
        CaptureAndAnalyzeImage(1);
        DisplayResult(testPassed_);
      }
    } else if (keys == 0x20 || keys == 0x4000) {
      if (present && !readyTakePic_ && !busy_) {
        UnRegisterRGBImageLayer();
        Resume();
      }
    } else if (keys == 0x4) {
      if (present && readyTakePic_ && !busy_) {
        LoadAndAnalyzeImage(1);
        // A missing test picture leaves the viewfinder running and the screen as it was.
        if (!readyTakePic_) DisplayResult(testPassed_);
      }
    } else if (keys == 0x8) {
      // Saves the frozen picture. No present check is made here, but readyTakePic_ is false only
      // after a pause.
      if (!readyTakePic_ && !busy_) SaveImage();
    } else if (keys == 0x1) {
      if (present && (gPlatformFamily == 2 || gPlatformFamily == 3)) SwitchCamera();
    } else if (keys == 0x2) {
      if (present && readyTakePic_ && !busy_) {
        busy_ = true;
        proto_.debug.DebugOut(kDbgLvlVerbose, "\nReloading Camera test parameters from the configuration file\n");
        ReadConfigurationPrm(true);
        proto_.debug.DebugOut(kDbgLvlVerbose, "Operation complete!\n");
        busy_ = false;
      }
    } else if (keys == kTollgateMenu || keys == kTollgateHome) {
      proto_.debug.DebugOut(kDbgLvlVerbose, "### Terminating Camera Test\n");
      break;
    } else if (keys == kTollgatePowerOff) {
      // The loop keeps running after the power-off request.
      PowerOff();
    }
  }
  Deactivate();
}

bool CCameraTest::CameraPresentTest() { return camera_ != nullptr && camera_->IsCameraPresent(); }

// Capture draws into surf_YUV, so this must follow Activate's surface setup. Failures are only
// logged; captureHandle_ then holds kInvalidVidCapHndl.
void CCameraTest::CameraStart() {
  if (camera_->SetCameraStillPath(imageFolder_) != kNoErr)
    proto_.debug.DebugOut(kDbgLvlCritical, "ERROR - Not able to set Camera Path\n");
  captureHandle_ = camera_->StartVideoCapture(&surf_YUV, nullptr, "", 0, false);
  if (captureHandle_ == kInvalidVidCapHndl) proto_.debug.DebugOut(kDbgLvlCritical, "ERROR - Not able to start video\n");
}

// Can run any number of times. The handle is reset, and each display handle is nulled after it is
// destroyed, so a later call skips them. The RGB layer is unregistered before its handle is
// destroyed.
void CCameraTest::CameraStop() {
  if (captureHandle_ != kInvalidVidCapHndl && !camera_->StopVideoCapture(captureHandle_))
    proto_.debug.DebugOut(kDbgLvlCritical, "***ERROR - Unable to Stop Video Capture\n");
  captureHandle_ = kInvalidVidCapHndl;
  CDisplayMPI& display = proto_.display;
  if (disp_YUV != nullptr) {
    display.UnRegister(disp_YUV, 0);
    display.DestroyHandle(disp_YUV, 1);
    disp_YUV = nullptr;
  }
  if (disp_RGB_win != nullptr) {
    UnRegisterRGBImageLayer();
    display.UnRegister(disp_RGB_win, 0);
    display.DestroyHandle(disp_RGB_win, 1);
    disp_RGB_win = nullptr;
  }
}

// readyTakePic_ goes false whatever the pause call does.
void CCameraTest::CameraPause() {
  camera_->PauseVideoCapture(captureHandle_, true);
  readyTakePic_ = false;
}

// readyTakePic_ follows the resume result, so after a failed resume the keys still treat the
// picture as frozen.
void CCameraTest::CameraResume() { readyTakePic_ = camera_->ResumeVideoCapture(captureHandle_); }

// Toggles the camera: from 1 it asks for 2, and from any other number it asks for 1.
// currentCamera_ is then read back from the driver rather than assumed.
void CCameraTest::SwitchCamera() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "             Switching camera \n");
  // When the stop fails, the old handle is kept.
  if (camera_->StopVideoCapture(captureHandle_))
    captureHandle_ = kInvalidVidCapHndl;
  else
    proto_.debug.DebugOut(kDbgLvlCritical, "***ERROR - Unable to Stop Video Capture\n");
  const tErrType result = camera_->SetCurrentCamera(currentCamera_ == 1 ? 2 : 1);
  if (result != kNoErr) {
    proto_.debug.DebugOut(kDbgLvlCritical, "Failed switching camera, error code 0x%X \n", static_cast<unsigned>(result));
    return;
  }
  CameraStart();
  // The blank text goes 40 right and 15 down from the window corner, e.g. at (160, 105) when
  // gScreenSize is 2.
  int x = kWindowXPos + 40, y = kWindowYPos + 15;
  proto_.font.DrawString(kBlank24, x, y, &proto_.surface);
  testPassed_ = false;
  DrawImageAlignmentMarkers();
  currentCamera_ = camera_->GetCurrentCamera();
  // Picture names restart at index 0 for the newly selected camera.
  photoIndex_ = 0;
  readyTakePic_ = true;
}

// Selects camera 2 and then sleeps 5000 ms; it does nothing when the camera is not valid.
void CCameraTest::test() {
  if (!camera_->IsValid()) return;
  camera_->SetCurrentCamera(2);
  currentCamera_ = camera_->GetCurrentCamera();
  proto_.kernel.TaskSleep(5000);
}
