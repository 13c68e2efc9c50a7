// Arbitrary camera configuration files through CCameraTest's reader; every accepted one runs
// the whole analysis on a fixed chart (AddressSanitizer watches the picture and the regions).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "TollgateRoot.h"
#include "globals/Globals.h"
#include "hwtests/camera/CameraTest.h"
#include "pxos/host/CommandControl.h"

namespace {
// Path of the configuration file inside the fuzz root; SetUpRoot sets it once and every run
// overwrites it.
std::string gFile;

bool SetUpRoot() {
  if (!tollgatefuzz::MakeRoot("tgcam", {"/tmp", "/mfgdata", "/mfgdata/camera", "/PX", "/PX/Base", "/PX/Base/Tollgate"}))
    return false;
  gFile = tollgatefuzz::Root() + "/PX/Base/Tollgate/CameraAppConfig.txt";
  gAppPath = const_cast<char*>("/PX/Base/Tollgate");
  gPlatform = 1;
  gScreenSize = 1;
  gWidth = 320;
  gHeight = 240;
  // Commands beginning with "echo " go to a fake that returns 0.
  pxos::commands::InstallFake("echo ", [](const std::string&) { return 0; });
  return true;
}

// Bars and three coloured squares, as the production chart lays them out.
void DrawChart(Plovix::Tessel::tVideoSurf& picture) {
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      // Three bytes per pixel, rows packed one after another; for example, x=2, y=1 at width 320
      // starts at (320+2)*3 = 966.
      unsigned char* p = picture.buffer + (static_cast<size_t>(y) * picture.width + x) * 3;
      unsigned char r = 255, g = 255, b = 255;
      // Black regions: the rows 160–179, a square at x 100–199, and bars from y 700 where
      // (x/40)%5<2 gives 80 black columns in every 200 (x 200–279, 400–479, and so on).
      if ((y >= 160 && y < 180) || (y >= 200 && y < 400 && x >= 100 && x < 200) ||
          (y >= 700 && y < 900 && x >= 200 && x < 1200 && (x / 40) % 5 < 2))
        r = g = b = 0;
      else if (y >= 200 && y < 400 && x >= 200 && x < 400)
        r = g = 0;
      else if (y >= 200 && y < 400 && x >= 600 && x < 800)
        r = b = 0;
      else if (y >= 200 && y < 400 && x >= 1000 && x < 1200)
        g = b = 0;
      p[0] = r;
      p[1] = g;
      p[2] = b;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initialiser runs the setup once per process, before the first input.
  static const bool ready = SetUpRoot();
  if (!ready) abort();
  // The fuzz input becomes the configuration file that ReadConfigurationPrm reads.
  tollgatefuzz::PutFile(gFile, data, size);
  Plovix::Tessel::CDisplayMPI display;
  void* overlay = display.CreateHandle(240, 320, Plovix::Tessel::kPixelFormatARGB8888, nullptr);
  {
    // Scoped so the test is destroyed before DestroyHandle releases the overlay it was given.
    CCameraTest test(overlay, nullptr);
    // The low bit of the size sets reload_, so both values get exercised.
    reload_ = (size & 1) != 0;
    if (test.ReadConfigurationPrm(false) == 0 && test.AllocatePicture()) {
      DrawChart(test.picture());
      test.ExecTest("PXCameraPic0.png");
      test.ReadConfigurationPrm(true);  // a reload over the accepted values
      test.ExecTest("PXCameraPic1.png");
    }
  }
  display.DestroyHandle(overlay, 1);
  // The captured debug text and the command record would otherwise grow run after run.
  Plovix::Tessel::Host::ClearCapturedDebug();
  pxos::commands::ClearRecorded();
  return 0;
}
