// The device image's system screens: every picture and sound the descriptions of types 2 to 5
// name is in the image, the type-1 screens find their universal items, the USB screen shows
// the image's pictures phase by phase, and the hot-plug screen its picture and sounds.
#include <gtest/gtest.h>

#include <SparvoJSON/BaseUtils.h>
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/USBControl.h"
#include "Plovix/Tessel/Host/VideoControl.h"
#include "ViewFrameTestSupport.h"
#include "internal/AppScreens.h"
#include "internal/HotPlug.h"

#include <sys/stat.h>

using namespace Plovix::Tessel;
using vftest::Base;

TEST(DeviceImage, ScreenDescriptionsNameFilesOfTheImage) {
  BaseUtils* utils = BaseUtils::Instance();
  struct Doc {
    const char* name;
    std::vector<const char*> keys;
  } docs[] = {{"PowerDown", {"ReturningHome", "LowBatteries", "Shutdown", "BatteryCharging"}},
              {"LowBattery", {"LowBatteryArt", "LowBatteryAudio"}},
              {"Pause", {"PauseArt", "PauseSound"}},
              {"Error", {"ErrorArt", "ErrorSound"}},
              {"UsbState",
               {"ConnectedArt", "ConnectedAudio", "DownloadFailedArt", "DownloadCompleteArt", "DownloadTimeoutArt",
                "UnplugArt", "AlertAudio"}},
              {"HotPlug", {"HotPlugActive"}}};
  for (const char* folder : {"V7D", "TuvaAssets", "SlatAssets"}) {
    for (const Doc& doc : docs) {
      OZM::CJSonFile file(Base() + folder + "/Data/" + doc.name + ".json", false);
      file.Load();
      for (const char* key : doc.keys) {
        ASSERT_TRUE(file.mRoot.isMember(key)) << folder << " " << doc.name << " " << key;
        const std::string value = file.mRoot[key].asString().raw();
        // The tablets' pause sounds are bare names found among the audio folders.
        const std::string path =
            value.find('/') == std::string::npos ? CSystemData::Instance()->FindAudio(value).raw() : Base() + value;
        EXPECT_TRUE(utils->FileExists(path)) << folder << " " << doc.name << " " << key << " " << path;
        EXPECT_EQ(value.substr(value.rfind('/') + 1), path.substr(path.rfind('/') + 1)) << path;
      }
    }
    // The hot-plug sounds are a list, each under the base folder.
    OZM::CJSonFile hotPlug(Base() + folder + "/Data/HotPlug.json", false);
    hotPlug.Load();
    const OZM::Value& sounds = hotPlug.mRoot["HotPlugAudio"];
    ASSERT_TRUE(sounds.isArray()) << folder;
    EXPECT_EQ(2u, sounds.size()) << folder;
    for (OZM::Value::ArrayIndex i = 0; i < sounds.size(); ++i)
      EXPECT_TRUE(utils->FileExists(Base() + sounds[i].asString().raw())) << folder << " " << i;
  }
  EXPECT_TRUE(utils->FileExists(Base() + "V7D/Audio/h_QUIL_UnPauseSfx_6.ogg"));
  EXPECT_TRUE(utils->FileExists(CSystemData::Instance()->FindAudio("h_QUIL_UnPauseSfx_6.ogg")));
}

// Type 1 has no descriptions: the pause icon and sound and the battery tabs and warning sound
// are the universal items of the image.
TEST(DeviceImage, TypeOneScreensFindTheirItems) {
  Host::SetPlatformName("Kobi");
  CAppManager::Instance();
  {
    CPauseState pause;
    pause.Enter();
    const Host::Image screen = Host::ComposeScreen();
    EXPECT_EQ(0xFFFFFFFFu, screen.pixels[(178 + 20) * screen.width + 253 + 20]);  // a white bar of the icon
    pause.Exit();
  }
  CLowBatteryState low;
  low.Enter();
  low.Exit();
  const auto starts = Host::AudioStarts();
  ASSERT_EQ(2u, starts.size());
  for (const auto& start : starts) {
    EXPECT_NE(kNoAudioID, start.id) << start.path;
    EXPECT_TRUE(BaseUtils::Instance()->FileExists(start.path)) << start.path;
  }
}

namespace {
// A picture of the image as the screen's surface holds it (ARGB8888, 0xAARRGGBB).
std::vector<uint32_t> PngPixels(const std::string& path) {
  CBlitBuffer png;
  png.createFromPng(path);
  const uint32_t* p = reinterpret_cast<const uint32_t*>(png.pixels);
  return p == nullptr ? std::vector<uint32_t>() : std::vector<uint32_t>(p, p + png.width * png.height);
}
}  // namespace

// A connection that ends well, on a handheld: connected, the link up, the host gone (unplug),
// the cable pulled (complete); the screen's layer shows each picture of the image, and the
// screens go to PX_SCREEN_OUTPUT for a person to look at.
TEST(DeviceImage, USBScreenShowsTheImagePictures) {
  Host::SetPlatformName("Tamsel");
  Host::SetScreenSize(320, 240);
  CAppManager* manager = CAppManager::Instance();
  Host::FreezeClock(0);
  usbstate::ForgetConnections();
  pxtest::WriteFile("/tmp/splash", "");
  Host::SetUSBState(0x01);
  const std::vector<Host::Layer> before = Host::Layers();  // the manager's overlay
  CUSBState screen;
  screen.Enter();
  tDisplayHandle layer = nullptr;  // the screen's own, the one that came
  for (const Host::Layer& l : Host::Layers()) {
    bool old = false;
    for (const Host::Layer& b : before) old = old || b.handle == l.handle;
    if (!old) layer = l.handle;
  }
  ASSERT_NE(nullptr, layer);
  const std::string art = Base() + "V7D/Art/";
  mkdir(PX_SCREEN_OUTPUT, 0755);
  struct Phase {
    unsigned long state;
    const char* picture;
  } phases[] = {{~0ul, "UsbConnected"}, {0x03, "UsbConnected"}, {0x00, "UsbUnplug"}, {~0ul, "UsbDownloadComplete"}};
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.picture);
    if (phase.state != ~0ul) {
      Host::InjectUSB(phase.state);
      Host::WaitEventsIdle();
    }
    if (&phase != phases) screen.Update();
    EXPECT_EQ(PngPixels(art + phase.picture + ".png"), Host::SurfaceImage(layer).pixels);
    Host::WritePng(Host::ComposeScreen(), std::string(PX_SCREEN_OUTPUT) + "/usb-" + phase.picture + ".png");
  }
  EXPECT_TRUE(manager->mShutDownRequested);
  const auto starts = Host::AudioStarts();
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(Base() + "V7D/Audio/UsbConnectedSfx.ogg", starts[0].path);
  EXPECT_NE(kNoAudioID, starts[0].id);
  screen.Exit();
  Host::UnfreezeClock();
}

// An accessory plugged into the host port of a handheld: the screen shows the image's picture
// on the layer on top, plays its two sounds one after the other and closes on a release of A.
// The image names no video; none starts. The screen goes to PX_SCREEN_OUTPUT for a person.
TEST(DeviceImage, HotPlugScreenShowsTheImagePicture) {
  Host::SetPlatformName("Tamsel");
  Host::SetScreenSize(320, 240);
  CAppManager* manager = CAppManager::Instance();
  manager->mNextTransition = CAppManager::kNone;
  Host::SetDefaultAudioDuration(0);  // a sound plays until the test finishes it
  pxtest::WriteFile("/sys/class/usb_device/1-1/device/idVendor", "093a\n");
  pxtest::WriteFile("/sys/class/usb_device/1-1/device/idProduct", "2801\n");
  const std::vector<Host::Layer> before = Host::Layers();
  tDisplayHandle layer = CDisplayMPI().GetCurrentDisplayHandle();
  CHotPlug screen;
  screen.Enter();
  ASSERT_NE(CAppManager::kPopApp, manager->mNextTransition) << "no accessory found";
  if (layer == nullptr) {  // none on top: the screen's own
    for (const Host::Layer& l : Host::Layers()) {
      bool old = false;
      for (const Host::Layer& b : before) old = old || b.handle == l.handle;
      if (!old) layer = l.handle;
    }
  }
  ASSERT_NE(nullptr, layer);
  EXPECT_EQ(PngPixels(Base() + "V7D/Art/HotPlugActive.png"), Host::SurfaceImage(layer).pixels);
  mkdir(PX_SCREEN_OUTPUT, 0755);
  Host::WritePng(Host::ComposeScreen(), std::string(PX_SCREEN_OUTPUT) + "/hotplug-HotPlugActive.png");
  EXPECT_TRUE(Host::VideoStarts().empty());

  auto starts = Host::AudioStarts();
  ASSERT_EQ(1u, starts.size());
  EXPECT_EQ(Base() + "V7D/Audio/HotPlugDetectSfx.ogg", starts[0].path);
  EXPECT_NE(kNoAudioID, starts[0].id);
  Host::FinishAudio(starts[0].id);
  starts = Host::AudioStarts();
  ASSERT_EQ(2u, starts.size());
  EXPECT_EQ(Base() + "V7D/Audio/HotPlugPressSfx.ogg", starts[1].path);
  EXPECT_NE(kNoAudioID, starts[1].id);

  Host::InjectButton(0, kButtonA);  // A released
  Host::WaitEventsIdle();
  screen.Update();
  EXPECT_EQ(CAppManager::kPopApp, manager->mNextTransition);
  screen.Exit();
}
