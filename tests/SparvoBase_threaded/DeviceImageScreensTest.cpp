// The device image's system screens: every picture and sound the descriptions of types 2 to 5
// name is in the image, and the type-1 screens find their universal items.
#include <gtest/gtest.h>

#include "AppScreens.h"
#include "BaseUtils.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "ViewFrameTestSupport.h"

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
              {"Error", {"ErrorArt", "ErrorSound"}}};
  for (const char* folder : {"V7D", "TuvaAssets", "SlatAssets"}) {
    for (const Doc& doc : docs) {
      OZM::CJSonFile file(Base() + folder + "/Data/" + doc.name + ".json", false);
      file.Load();
      for (const char* key : doc.keys) {
        ASSERT_TRUE(file.mRoot.isMember(key)) << folder << " " << doc.name << " " << key;
        const std::string value = file.mRoot[key].asString().raw();
        // The tablets' pause sounds are bare names found among the audio folders.
        const std::string path = value.find('/') == std::string::npos
                                     ? CSystemData::Instance()->FindAudio(value).raw()
                                     : Base() + value;
        EXPECT_TRUE(utils->FileExists(path)) << folder << " " << doc.name << " " << key << " " << path;
        EXPECT_EQ(value.substr(value.rfind('/') + 1), path.substr(path.rfind('/') + 1)) << path;
      }
    }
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
