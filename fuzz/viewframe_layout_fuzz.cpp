// Fuzzes the view frame's layouts on a tablet: the input is a title's view-frame description,
// beside a full-screen frame picture, a large one (2048 x 2048, 16 MiB decoded) and a small one
// that its layouts and buttons may name. The frame is entered (the "Default" layout and button
// set) and switched to the layout and set named "Alt". Each load decodes a picture file once
// and keeps a bounded part of it: a load that asks the heap for far more stops the target.
#include <sanitizer/allocator_interface.h>
#include <unistd.h>

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <SparvoBase/AppManager.h>
#include <SparvoBase/GameViewFrame.h>
#include <SparvoJSON/SystemData.h>
#include "FuzzFiles.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"

namespace {

const char kDescription[] = "/d/ViewFrame.json";

// A load decodes the frame picture and each file of a button set once (the large picture is
// 16 MiB), makes at most 64 MiB of button states (a set that would keep more is refused before
// any is made) and at most as much again in their masks, one at a time, and reads the
// description: below this bound. Decoding the large picture for each state of a few buttons
// passes it.
const size_t kMostAskedBytes = size_t{160} << 20;
const size_t kAskedPerInputByte = 1024;
thread_local bool tLoading = false;
thread_local size_t tAsked = 0;
thread_local size_t tBound = 0;

void CountAsk(const volatile void*, size_t size) {
  if (!tLoading) return;
  tAsked += size;
  if (tAsked > tBound) {
    // The fuzzer saves the input on the way out, and asks the heap for that.
    tLoading = false;
    static const char kMessage[] = "viewframe_layout_fuzz: a layout load asked the heap for more than its bound\n";
    (void)!write(2, kMessage, sizeof kMessage - 1);
    fuzzfiles::RemoveRoot();
    abort();
  }
}
void IgnoreFree(const volatile void*) {}

// A picture, transparent but for an opaque diagonal and a half-transparent row.
void WritePicture(const std::string& logical, int width, int height) {
  Plovix::Tessel::Host::Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height, 0);
  for (int i = 0; i < width && i < height; ++i) image.pixels[static_cast<size_t>(i) * width + i] = 0xFFFF0000;
  for (int x = 0; x < width; ++x) image.pixels[x] = 0x8000FF00;
  const std::string host = std::string(getenv("PX_DEVICE_ROOT")) + logical;
  std::error_code ignored;
  std::filesystem::create_directories(host.substr(0, host.rfind('/')), ignored);
  if (!Plovix::Tessel::Host::WritePng(image, host)) abort();
}

void Put(const std::string& logical, const std::string& text) {
  fuzzfiles::Put(logical.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

class QuietTitle : public CAppInterface {
 public:
  void Enter() override {}
  void Update() override {}
  void Exit() override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzfiles::MakeRoot();
  Plovix::Tessel::Host::SetPlatformName("VESTRIMA");
  Plovix::Tessel::Host::SetScreenSize(480, 272);
  WritePicture("/d/frame.png", 480, 272);
  WritePicture("/d/big.png", 2048, 2048);
  WritePicture("/d/small.png", 16, 16);
  const std::string base = CSystemData::Instance()->GetBasePath().raw();
  WritePicture(base + "SlatAssets/Art/volume_8.png", 160, 24);
  WritePicture(base + "SlatAssets/Art/volume_0.png", 160, 24);
  WritePicture(base + "TamselTitles/Default/default.png", 40, 40);
  Put(base + "TamselTitles/Default/Default.json",
      "{\"ViewFrameConfigs\":{\"Default\":{\"png\":\"default.png\",\"x\":80,\"y\":16,\"w\":320,\"h\":240}},"
      "\"ButtonConfigs\":{\"Default\":{\"BButton\":{\"pngRelease\":\"default.png\",\"pngPress\":\"default.png\"}}}}");
  CAppManager::Instance();
  // libpng and the manager's set-up print through the C stream for every damaged picture and
  // on every entry; the fuzzer's own reports and the sanitizers' write to descriptor 2.
  if (FILE* quiet = fopen("/dev/null", "w")) stderr = quiet;  // px-os-ok: not a device path
  __sanitizer_install_malloc_and_free_hooks(CountAsk, IgnoreFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzfiles::Put(kDescription, data, size);
  {
    boost::shared_ptr<CAppInterface> title(new QuietTitle);
    CGameViewFrame frame(title, kDescription);
    tBound = kMostAskedBytes + kAskedPerInputByte * size;
    tAsked = 0;
    tLoading = true;
    frame.Enter();
    tAsked = 0;
    frame.ChangeViewFrame("Alt", "Alt");
    tLoading = false;
    frame.ShowVirtualButton("AButton", 1);
    frame.BlinkVirtualButton("AButton", 1, 10);
    frame.Update();
  }
  Plovix::Tessel::Host::ClearCapturedAsserts();
  Plovix::Tessel::Host::ClearCapturedDebug();
  return 0;
}
