// The error screen: its picture on a 320x240 layer of its own, found in the title's own locale,
// the sounds already playing stopped, and Update holding the loop for the sound plus one second
// of virtual time before the pop.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <SparvoBase/ErrorState.h>
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "ViewFrameTestSupport.h"

using namespace Plovix::Tessel;
using vftest::Base;
using vftest::Picture;

namespace {
const uint32_t kLocalArt = 0xFFE04020, kPlainArt = 0xFF606060;

void InstallError() {
  Host::SetPlatformName("Tamsel");
  Host::FreezeClock(0);
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "Locale=en-us\n");
  pxtest::WriteFile(Base() + "V7D_fr/Data/Error_ca.json",
                    "{\"ErrorArt\": \"V7D_fr/Art/error.png\", \"ErrorSound\": \"V7D_fr/Audio/error.ogg\"}");
  pxtest::WriteFile(Base() + "V7D/Data/Error.json",
                    "{\"ErrorArt\": \"V7D/Art/error.png\", \"ErrorSound\": \"V7D/Audio/error.ogg\"}");
  Picture(Base() + "V7D_fr/Art/error.png", 320, 240, kLocalArt);
  Picture(Base() + "V7D/Art/error.png", 320, 240, kPlainArt);
  pxtest::WriteFile(Base() + "V7D_fr/Audio/error.ogg", "");
  Host::SetAudioDuration(Base() + "V7D_fr/Audio/error.ogg", 300);
  CAppManager::Instance();
}

uint32_t Screen(int x, int y) {
  const Host::Image image = Host::ComposeScreen();
  return image.pixels[static_cast<size_t>(y) * image.width + x];
}

bool ErrorPopAsked() { return CAppManager::Instance()->mNextTransition == CAppManager::kPopApp; }
}  // namespace

// The title's fr-ca picks the localised description and stays; a sound already playing is
// stopped; Update returns after the 300-ms sound and one second, then asks for the pop.
TEST(ErrorScreen, TitleLocaleSoundAndOneSecond) {
  InstallError();
  CSystemData::Instance()->SetLocaleCode("fr-ca");
  CAudioMPI audio;
  pxtest::WriteFile(Base() + "title.ogg", "");
  Host::SetAudioDuration(Base() + "title.ogg", 0);
  const tAudioID titleSound = audio.StartAudio(Base() + "title.ogg", 0, 0);
  const int layers = Host::LiveSurfaces();
  ErrorState screen;
  screen.Enter();
  EXPECT_FALSE(audio.IsAudioPlaying(titleSound));
  EXPECT_EQ(layers + 1, Host::LiveSurfaces());
  EXPECT_EQ(kLocalArt, Screen(0, 0));
  EXPECT_EQ(kLocalArt, Screen(319, 239));
  mkdir(PX_SCREEN_OUTPUT, 0755);
  Host::WritePng(Host::ComposeScreen(), std::string(PX_SCREEN_OUTPUT) + "/Error.png");
  const unsigned long before = CKernelMPI().GetElapsedTimeAsMSecs();
  EXPECT_FALSE(ErrorPopAsked());
  screen.Update();
  const unsigned long held = CKernelMPI().GetElapsedTimeAsMSecs() - before;
  EXPECT_GE(held, 1300u);
  EXPECT_LE(held, 1310u);
  EXPECT_TRUE(ErrorPopAsked());
  screen.Exit();
  EXPECT_EQ(layers, Host::LiveSurfaces());
  EXPECT_EQ("fr-ca", CSystemData::Instance()->GetLocaleCode().raw());
}

// A sound that never plays: one second, then the pop.
TEST(ErrorScreen, NoSoundHoldsOneSecond) {
  InstallError();
  Host::FailAudioStarts(true);
  ErrorState screen;
  screen.Enter();
  EXPECT_EQ(kPlainArt, Screen(100, 100));
  const unsigned long before = CKernelMPI().GetElapsedTimeAsMSecs();
  screen.Update();
  EXPECT_EQ(1000u, CKernelMPI().GetElapsedTimeAsMSecs() - before);
  EXPECT_TRUE(ErrorPopAsked());
  screen.Exit();
}
