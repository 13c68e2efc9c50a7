// CCameraTest: construction, activation and tear-down, the event listener, the button loop
// and the camera control.
#include "hwtests/camera/CameraTest.h"

#include "Plovix/Tessel/ButtonMPI.h"
#include "ShellWord.h"
#include "globals/Globals.h"
#include "hwtests/camera/CameraTestTexts.h"
#include "pxos/CommandRunner.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
const unsigned long kCameraTestEvents = 0x100053FF;
// The constructor passes this table to IEventListener with a count of 3, so that count must follow
// the table's length if entries are added or removed.
const unsigned long kCameraEventHandledTypes[] = {kAllButtonEvents, kCameraTestEvents, kAllTollgateEvents};
// Size of the analysed picture: 1600 x 1200 pixels at 3 bytes each gives 5,760,000 bytes, and each
// row is kImagePitch (4800 = 1600 x 3) bytes.
const unsigned long kPictureBytes = 1600ul * 1200 * 3;
// Twenty-four spaces, drawn over the text area inside the window to blank it after a camera
// switch.
const char kBlank24[] = "                        ";
}  // namespace

// Starts on camera 1, ready for a picture, with no capture handle and no display handles; Activate
// creates the layers later. mImageFolder is the application path plus /Images, or just /Images
// when gAppPath is null.
CCameraTest::CCameraTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kCameraEventHandledTypes, 3),
      mProto(displayHandle, debounce),
      mTestPassed(false),
      mCamera(nullptr),
      surf_YUV(),
      disp_YUV(nullptr),
      surf_RGB_win(),
      disp_RGB_win(nullptr),
      mRgbWinRegistered(false),
      mCaptureHandle(kInvalidVidCapHndl),
      surf_RGB(),
      mCurrentCamera(1),
      readyTakePic_(true),
      mBusy(false),
      mPhotoIndex(0),
      mImageFolder(Glib::ustring(gAppPath != nullptr ? gAppPath : "") + "/Images"),
      mListening(false),
      engMode_(false),
      mRegions(nullptr),
      mRegionCount(0) {
  pxos::System("echo 1 > /sys/devices/platform/vip.0/flip_mask");
  mCamera = new CCameraMPI;
  tCaptureMode* mode = mCamera->GetCurrentFormat();
  mProto.debug.DebugOut(kDbgLvlVerbose, "Capture mode: %d x %d, format %d\n", mode->width, mode->height,
                        static_cast<int>(mode->pixelformat));
  // Copies the reported mode so only width and height change, to 1600 x 1200. The mode is then
  // read again so the log shows the one in effect after the request.
  tCaptureMode wanted = *mode;
  wanted.width = kImageWidth;
  wanted.height = kImageHeight;
  mCamera->SetCurrentFormat(&wanted);
  mode = mCamera->GetCurrentFormat();
  mProto.debug.DebugOut(kDbgLvlVerbose, "Capture mode: %d x %d, format %d\n", mode->width, mode->height,
                        static_cast<int>(mode->pixelformat));
  // The window geometry is global and shared with the screen code. Screen sizes 0 and 1 give a 240
  // x 180 window at 40,63, size 2 the same size at 120,90, and larger sizes 480 x 360 at 240,180.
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
  // Unregisters only if Activate registered and Deactivate has not. CameraStop acts only on
  // handles that are still set, so calling it here after Deactivate does nothing more.
  if (mListening) mProto.events.UnregisterEventListener(this);
  CameraStop();
  // Deactivate sets both pointers to null after freeing them, so here each is either still owned
  // or null.
  mMemory.Free(surf_RGB.buffer);
  mMemory.Free(mRegions);
  delete mCamera;
}

// Allocates only once: while the buffer exists, a call returns true and leaves the surface alone.
// The fields are set before the Malloc, so a failed allocation leaves a described surface with a
// null buffer and returns false.
bool CCameraTest::AllocatePicture() {
  if (surf_RGB.buffer != nullptr) return true;
  surf_RGB.width = kImageWidth;
  surf_RGB.height = kImageHeight;
  surf_RGB.pitch = kImagePitch;
  surf_RGB.format = kPixelFormatRGB888;
  surf_RGB.buffer = static_cast<unsigned char*>(mMemory.Malloc(kPictureBytes));
  return surf_RGB.buffer != nullptr;
}

// Reads the configuration, creates the folders, allocates the picture, builds the RGB and YUV
// layers and registers for events, then blocks in ProcessButton until the test ends. It returns 0
// on every path. Only a configuration failure calls Deactivate here; the other early returns leave
// their partial state to the destructor.
int CCameraTest::Activate() {
  mProto.pending = 0;
  mCurrentCamera = 1;
  if (ReadConfigurationPrm(false) != 0) {
    LogTestResult(false, "Error reading config. file!\n");
    Deactivate();
    return 0;
  }
  // The folder path goes through ShellWord before it is placed in the shell command.
  pxos::System(("mkdir -p " + SparvoShell::ShellWord(mImageFolder.raw())).c_str());
  pxos::System("mkdir -p /mfgdata/camera");
  if (!AllocatePicture()) {
    mProto.debug.DebugOut(kDbgLvlCritical, "Error Allocating RGB Memory\n");
    return 0;
  }
  CDisplayMPI& display = mProto.display;
  disp_RGB_win = display.CreateHandle(kWindowYHeight, kWindowXWidth, kPixelFormatRGB888, nullptr);
  if (disp_RGB_win == nullptr) {
    mProto.debug.DebugOut(kDbgLvlCritical, "Error ... disp_RGB_win == NULL\n");
    return 0;
  }
  surf_RGB_win =
      tVideoSurf{display.GetWidth(disp_RGB_win), display.GetHeight(disp_RGB_win), display.GetPitch(disp_RGB_win),
                 display.GetBuffer(disp_RGB_win), display.GetPixelFormat(disp_RGB_win)};
  // Registering and at once unregistering checks that the RGB window can be placed. The layer then
  // stays hidden until a loaded picture is shown.
  if (!RegisterRGBImageLayer()) return 0;
  UnRegisterRGBImageLayer();
  disp_YUV = display.CreateHandle(kWindowYHeight, kWindowXWidth, kPixelFormatYUV420, nullptr);
  if (disp_YUV == nullptr) {
    mProto.debug.DebugOut(kDbgLvlCritical, "Error ... disp_YUV == NULL\n");
    return 0;
  }
  // The YUV handle is the viewfinder on layer 2, the surface that CameraStart hands to
  // StartVideoCapture.
  display.Register(disp_YUV, kWindowXPos, kWindowYPos, kDisplayOnLayer2, 0);
  const tErrType placed =
      display.SetWindowPosition(disp_YUV, kWindowXPos, kWindowYPos, kWindowXWidth, kWindowYHeight, 1);
  if (placed != kNoErr) {
    mProto.debug.DebugOut(kDbgLvlCritical, "Error! SetWindowPosition (disp_YUV) returned %d\n", placed);
    return 0;
  }
  surf_YUV = tVideoSurf{display.GetWidth(disp_YUV), display.GetHeight(disp_YUV), display.GetPitch(disp_YUV),
                        display.GetBuffer(disp_YUV), display.GetPixelFormat(disp_YUV)};
  // Moves the protocol's own drawing surface to the overlay, so texts and markers sit above both
  // picture layers.
  display.UnRegister(mProto.displayHandle, 0);
  display.Register(mProto.displayHandle, 0, 0, kDisplayOnOverlay, 0);
  mProto.PrepareScreen(gScreenSize < 2 ? kFontSize_Small : kFontSize_Medium);
  // Events are registered only after the layers exist. mListening tells Deactivate and the
  // destructor to unregister.
  mProto.events.RegisterEventListener(this, 0);
  mListening = true;
  DisplayScreen();
  // Without a camera the screen shows its notice, and the loop still runs so the menu keys can end
  // the test.
  if (CameraPresentTest()) {
    CameraStart();
    mCurrentCamera = mCamera->GetCurrentCamera();
    DrawImageAlignmentMarkers();
  }
  ProcessButton();
  return 0;
}

// Restores the font and clears the screen only when the overlay surface has a buffer. It then
// stops capture, destroys the layers, frees the picture and regions, unregisters and posts the
// end-of-test event. Pointers are set to null and the count to zero, so the destructor repeats
// none of this.
void CCameraTest::Deactivate() {
  if (mProto.surface.buffer != nullptr) {
    mProto.font.LoadFont("Verdana.ttf", static_cast<unsigned char>(kFontSize));
    tFontAttr attr = {};
    mProto.font.GetFontAttr(attr);
    attr.color = 0xffffffff;
    mProto.font.SetFontAttr(attr);
    mProto.font.SetFontRotation(0);
    mProto.font.GetFontMetrics(&mProto.metrics);
    mProto.ClearDisplay();
  }
  CameraStop();
  mMemory.Free(surf_RGB.buffer);
  surf_RGB.buffer = nullptr;
  mMemory.Free(mRegions);
  mRegions = nullptr;
  mRegionCount = 0;
  if (mListening) mProto.events.UnregisterEventListener(this);
  mListening = false;
  mProto.PostEndOfTest("Camera Test Complete Event posted \n");
}

// Only stores the event; ProcessButton collects it later through TakePending.
tEventStatus CCameraTest::Notify(const IEventMessage& msg) {
  mProto.StoreEvent(msg);
  return kEventStatusOK;
}

void CCameraTest::PowerOff() { mProto.PowerOff(); }

// Polls the pending keys after each TaskSleep(1), and a value that is not exactly one of the
// listed codes is dropped. Capture, load and reload need the viewfinder running (readyTakePic_)
// and mBusy clear, while resume and save need it paused. Menu or home leaves the loop and calls
// Deactivate.
void CCameraTest::ProcessButton() {
  for (;;) {
    mProto.kernel.TaskSleep(1);
    const unsigned long keys = mProto.TakePending();
    if (keys == 0) continue;
    // Presence is checked on every key, so a camera that disappears between presses turns the
    // camera actions off.
    const bool present = CameraPresentTest();
    if (keys == 0x10 || keys == 0x8000) {
      if (present && readyTakePic_ && !mBusy) {
        CaptureAndAnalyzeImage(1);
        DisplayResult(mTestPassed);
      }
    } else if (keys == 0x20 || keys == 0x4000) {
      if (present && !readyTakePic_ && !mBusy) {
        // The still layer is hidden before the viewfinder resumes beneath it.
        UnRegisterRGBImageLayer();
        Resume();
      }
    } else if (keys == 0x4) {
      if (present && readyTakePic_ && !mBusy) {
        LoadAndAnalyzeImage(1);
        // A missing test picture leaves the viewfinder running and the screen as it was.
        if (!readyTakePic_) DisplayResult(mTestPassed);
      }
    } else if (keys == 0x8) {
      // Save has no presence check: it writes the last grabbed picture, which is already in
      // memory.
      if (!readyTakePic_ && !mBusy) SaveImage();
    } else if (keys == 0x1) {
      // Switching is offered only on platform families 2 and 3, the same families whose screen
      // lists the switch key.
      if (present && (gPlatformFamily == 2 || gPlatformFamily == 3)) SwitchCamera();
    } else if (keys == 0x2) {
      if (present && readyTakePic_ && !mBusy) {
        // mBusy is set around the reload so no other key acts while the configuration is being
        // read.
        mBusy = true;
        mProto.debug.DebugOut(kDbgLvlVerbose, "\nReloading Camera test parameters from the configuration file\n");
        ReadConfigurationPrm(true);
        mProto.debug.DebugOut(kDbgLvlVerbose, "Operation complete!\n");
        mBusy = false;
      }
    } else if (keys == kTollgateMenu || keys == kTollgateHome) {
      mProto.debug.DebugOut(kDbgLvlVerbose, "### Terminating Camera Test\n");
      break;
    } else if (keys == kTollgatePowerOff) {
      // Power-off does not leave the loop.
      PowerOff();
    }
  }
  Deactivate();
}

bool CCameraTest::CameraPresentTest() { return mCamera != nullptr && mCamera->IsCameraPresent(); }

// A failed still path is only logged and capture still starts into surf_YUV. An invalid handle is
// stored, so CameraStop skips stopping it.
void CCameraTest::CameraStart() {
  if (mCamera->SetCameraStillPath(mImageFolder) != kNoErr)
    mProto.debug.DebugOut(kDbgLvlCritical, "ERROR - Not able to set Camera Path\n");
  mCaptureHandle = mCamera->StartVideoCapture(&surf_YUV, nullptr, "", 0, false);
  if (mCaptureHandle == kInvalidVidCapHndl) mProto.debug.DebugOut(kDbgLvlCritical, "ERROR - Not able to start video\n");
}

void CCameraTest::CameraStop() {
  // Stops capture only with a valid handle, and clears the handle whatever the result. Each layer
  // is destroyed once and its pointer set to null, so repeated calls do nothing more.
  if (mCaptureHandle != kInvalidVidCapHndl && !mCamera->StopVideoCapture(mCaptureHandle))
    mProto.debug.DebugOut(kDbgLvlCritical, "***ERROR - Unable to Stop Video Capture\n");
  mCaptureHandle = kInvalidVidCapHndl;
  CDisplayMPI& display = mProto.display;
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

// Freezes the viewfinder. readyTakePic_ false lets resume and save act and blocks capture and
// load.
void CCameraTest::CameraPause() {
  mCamera->PauseVideoCapture(mCaptureHandle, true);
  readyTakePic_ = false;
}

// readyTakePic_ follows the resume's result, so a failed resume leaves the viewfinder counted as
// paused.
void CCameraTest::CameraResume() { readyTakePic_ = mCamera->ResumeVideoCapture(mCaptureHandle); }

// Stops capture, toggles between cameras 1 and 2 and restarts; if the selection fails it returns
// with capture stopped. On success it blanks the verdict, redraws the markers, reads back the
// camera in use and resets the photo index to 0. Names then start over, with the PXCameraPicFF
// prefix for camera 2.
void CCameraTest::SwitchCamera() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "             Switching camera \n");
  if (mCamera->StopVideoCapture(mCaptureHandle))
    mCaptureHandle = kInvalidVidCapHndl;
  else
    mProto.debug.DebugOut(kDbgLvlCritical, "***ERROR - Unable to Stop Video Capture\n");
  const tErrType result = mCamera->SetCurrentCamera(mCurrentCamera == 1 ? 2 : 1);
  if (result != kNoErr) {
    mProto.debug.DebugOut(kDbgLvlCritical, "Failed switching camera, error code 0x%X \n",
                          static_cast<unsigned>(result));
    return;
  }
  CameraStart();
  int x = kWindowXPos + 40, y = kWindowYPos + 15;
  mProto.font.DrawString(kBlank24, x, y, &mProto.surface);
  mTestPassed = false;
  DrawImageAlignmentMarkers();
  mCurrentCamera = mCamera->GetCurrentCamera();
  mPhotoIndex = 0;
  readyTakePic_ = true;
}

// Selects camera 2 and then waits with TaskSleep(5000); it does nothing when the camera object
// reports itself not valid.
void CCameraTest::test() {
  if (!mCamera->IsValid()) return;
  mCamera->SetCurrentCamera(2);
  mCurrentCamera = mCamera->GetCurrentCamera();
  mProto.kernel.TaskSleep(5000);
}
