// The pause screen: the veil and the icon by platform (the viewport on a 480x272 surface), the
// picture put back at Exit, the pause sound and the audio system held once it ends, Suspend and
// Resume, the unpause sound by type, the title's video and locale, and the key latches.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <SparvoBase/KeyboardManager.h>
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/VideoControl.h"
#include "ViewFrameTestSupport.h"
#include "internal/AppScreens.h"

using namespace Plovix::Tessel;
using vftest::Base;
using vftest::Picture;

namespace {
const uint32_t kIcon = 0xFF3060C0, kWhite = 0xFFFFFFFF;

// What a black veil of that alpha makes of an opaque white pixel.
uint32_t PauseVeiledWhite(unsigned char alpha) {
  CBlitBuffer pixel;
  pixel.createNew(1, 1);
  pixel.blitRect(tRect{0, 1, 0, 1}, 255, 255, 255, 255, false);
  pixel.blitRect(tRect{0, 1, 0, 1}, 0, 0, 0, alpha, true);
  return *reinterpret_cast<const uint32_t*>(pixel.pixels);
}

uint32_t PausePixel(tDisplayHandle layer, int x, int y) {
  const Host::Image image = Host::SurfaceImage(layer);
  return image.pixels[static_cast<size_t>(y) * image.width + x];
}

// The manager on a device of that platform, with a 64x64 pause icon, its sounds and the overlay
// (the current layer) in opaque white.
CAppManager* InstallPause(const char* platform, int width, int height, const char* folder) {
  Host::SetPlatformName(platform);
  Host::SetScreenSize(width, height);
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "Locale=en-us\n");
  Picture(Base() + "UniversalArt/icon_pause.png", 64, 64, kIcon);
  pxtest::WriteFile(Base() + "UniversalAudio/L_QUIL_PauseSfx_6.ogg", "");
  if (*folder) {
    pxtest::WriteFile(Base() + folder + "/Data/Pause.json",
                      "{\"PauseArt\": \"UniversalArt/icon_pause.png\", \"PauseSound\": "
                      "\"UniversalAudio/L_QUIL_PauseSfx_6.ogg\", \"UnPauseSound\": \"h_QUIL_UnPauseSfx_6.ogg\"}");
  }
  pxtest::WriteFile(Base() + "V7D/Audio/h_QUIL_UnPauseSfx_6.ogg", "");
  Host::SetDefaultAudioDuration(0);  // sounds play until the test ends them
  CAppManager* manager = CAppManager::Instance();
  if (manager->GetOverlayHandle()) {
    boost::shared_ptr<CBlitBuffer> overlay = manager->GetOverlayBuffer();
    overlay->blitRect(tRect{0, static_cast<int16_t>(overlay->width), 0, static_cast<int16_t>(overlay->height)}, 255,
                      255, 255, 255, false);
  }
  return manager;
}

void KeepPicture(tDisplayHandle layer, const char* name) {
  mkdir(PX_SCREEN_OUTPUT, 0755);
  Host::WritePng(Host::SurfaceImage(layer), std::string(PX_SCREEN_OUTPUT) + "/" + name);
}
}  // namespace

// A 320x240 handheld: the icon centred at (128, 88) over a veil of alpha 32 on the current
// layer, which Exit puts back.
TEST(PauseScreen, IconCentredOverTheCurrentLayer) {
  CAppManager* manager = InstallPause("Tamsel", 320, 240, "V7D");
  const tDisplayHandle layer = manager->GetOverlayHandle();
  CPauseState screen;
  screen.Enter();
  const uint32_t veil = PauseVeiledWhite(32);
  EXPECT_EQ(0xFFDEDEDEu, veil);
  struct Case {
    int x, y;
    uint32_t expected;
  } cases[] = {{128, 88, kIcon}, {191, 151, kIcon}, {127, 88, veil}, {128, 87, veil},
               {192, 151, veil}, {191, 152, veil},  {0, 0, veil},    {319, 239, veil}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, PausePixel(layer, c.x, c.y)) << c.x << "," << c.y;
  KeepPicture(layer, "PauseTamsel.png");
  screen.Exit();
  EXPECT_EQ(kWhite, PausePixel(layer, 128, 88));
  EXPECT_EQ(kWhite, PausePixel(layer, 0, 0));
}

// Type 1 has no overlay: an own white layer, the veil written (not blended) at alpha 32 and the
// built-in icon offset to (253, 178); the layer is gone after Exit and no unpause sound plays.
TEST(PauseScreen, TypeOneOwnLayerAndOffset) {
  InstallPause("Kobi", 320, 240, "");
  CPauseState screen;
  screen.Enter();
  const tDisplayHandle layer = CDisplayMPI().GetCurrentDisplayHandle();
  ASSERT_NE(nullptr, layer);
  EXPECT_EQ(kIcon, PausePixel(layer, 253, 178));
  EXPECT_EQ(kIcon, PausePixel(layer, 316, 239));
  EXPECT_EQ(0x20000000u, PausePixel(layer, 252, 178));
  EXPECT_EQ(0x20000000u, PausePixel(layer, 253, 177));
  KeepPicture(layer, "PauseTypeOne.png");
  ASSERT_EQ(1u, Host::AudioStarts().size());
  EXPECT_EQ(Base() + "UniversalAudio/L_QUIL_PauseSfx_6.ogg", Host::AudioStarts()[0].path);
  screen.Exit();
  EXPECT_EQ(nullptr, CDisplayMPI().GetCurrentDisplayHandle());
  EXPECT_EQ(1u, Host::AudioStarts().size());
}

// A 480x272 tablet: the veil of alpha 115 only over the layer's viewport, the icon centred in
// it; the unpause sound is looked up like the pause sound.
TEST(PauseScreen, ViewportOnTheTablet) {
  CAppManager* manager = InstallPause("VESTRIMA", 480, 272, "SlatAssets");
  const tDisplayHandle layer = manager->GetOverlayHandle();
  CDisplayMPI().SetViewport(layer, 80, 16, 320, 240);
  CPauseState screen;
  screen.Enter();
  const uint32_t veil = PauseVeiledWhite(115);
  struct Case {
    int x, y;
    uint32_t expected;
  } cases[] = {{208, 104, kIcon}, {271, 167, kIcon}, {207, 104, veil},   {80, 16, veil},
               {399, 255, veil},  {79, 16, kWhite},  {400, 255, kWhite}, {80, 15, kWhite}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, PausePixel(layer, c.x, c.y)) << c.x << "," << c.y;
  KeepPicture(layer, "PauseTablet.png");
  screen.Exit();
  const auto starts = Host::AudioStarts();
  ASSERT_EQ(2u, starts.size());
  EXPECT_EQ(std::string(CSystemData::Instance()->FindAudio("h_QUIL_UnPauseSfx_6.ogg").raw()), starts[1].path);
}

namespace {
struct UnpauseCase {
  const char* platform;
  int width, height;
  const char* folder;
  bool sound;
};
class PauseScreenUnpause : public testing::TestWithParam<UnpauseCase> {};
}  // namespace

// The unpause sound of types 3 and 4, one device per run (the type is read once per process):
// type 3 looks it up like type 5, type 4 plays none.
TEST_P(PauseScreenUnpause, SoundByType) {
  const UnpauseCase& c = GetParam();
  InstallPause(c.platform, c.width, c.height, c.folder);
  CPauseState screen;
  screen.Enter();
  ASSERT_EQ(1u, Host::AudioStarts().size());
  screen.Exit();
  const auto starts = Host::AudioStarts();
  ASSERT_EQ(c.sound ? 2u : 1u, starts.size());
  if (c.sound) {
    EXPECT_EQ(std::string(CSystemData::Instance()->FindAudio("h_QUIL_UnPauseSfx_6.ogg").raw()), starts[1].path);
  }
}

INSTANTIATE_TEST_SUITE_P(Types, PauseScreenUnpause,
                         testing::Values(UnpauseCase{"Bremona", 480, 272, "SlatAssets", true},
                                         UnpauseCase{"TUVA", 320, 240, "TuvaAssets", false}),
                         [](const testing::TestParamInfo<UnpauseCase>& info) {
                           return std::string(info.param.platform);
                         });

// The audio system is paused once the pause sound ends, given back to a screen pushed over the
// pause screen, and resumed at Exit; then the unpause sound plays.
TEST(PauseScreen, AudioSystemHeldAfterThePauseSound) {
  InstallPause("Tamsel", 320, 240, "V7D");
  CPauseState screen;
  screen.Enter();
  EXPECT_FALSE(Host::AudioSystemPaused());
  screen.Update();
  EXPECT_FALSE(Host::AudioSystemPaused());
  screen.Suspend();  // nothing to give back while the sound plays
  EXPECT_FALSE(Host::AudioSystemPaused());
  Host::FinishAudio(Host::AudioStarts()[0].id);
  screen.Update();
  EXPECT_TRUE(Host::AudioSystemPaused());
  screen.Suspend();
  EXPECT_FALSE(Host::AudioSystemPaused());
  screen.Resume();
  EXPECT_TRUE(Host::AudioSystemPaused());
  screen.Exit();
  EXPECT_FALSE(Host::AudioSystemPaused());
  EXPECT_TRUE(Host::StoppedAudio().empty());
  ASSERT_EQ(2u, Host::AudioStarts().size());
  EXPECT_EQ(Base() + "V7D/Audio/h_QUIL_UnPauseSfx_6.ogg", Host::AudioStarts()[1].path);
}

// A pause sound that cannot start pauses the audio system at once; one still playing at Exit is
// stopped before the unpause sound starts.
TEST(PauseScreen, FailedAndUnfinishedPauseSounds) {
  InstallPause("Tamsel", 320, 240, "V7D");
  {
    Host::FailAudioStarts(true);
    CPauseState screen;
    screen.Enter();
    EXPECT_TRUE(Host::AudioSystemPaused());
    Host::FailAudioStarts(false);
    screen.Exit();
    EXPECT_FALSE(Host::AudioSystemPaused());
    EXPECT_TRUE(Host::StoppedAudio().empty());
  }
  Host::ResetAudio();
  Host::SetDefaultAudioDuration(0);
  CPauseState screen;
  screen.Enter();
  const tAudioID pauseSound = Host::AudioStarts().at(0).id;
  screen.Update();
  screen.Exit();
  EXPECT_EQ(std::vector<tAudioID>{pauseSound}, Host::StoppedAudio());
  EXPECT_EQ(2u, Host::AudioStarts().size());
}

// The title's running video is paused at Enter and resumed at Exit; a paused one stays paused.
// The title's locale comes back, and every Update clears the pressed latches.
TEST(PauseScreen, VideoLocaleAndLatches) {
  InstallPause("Tamsel", 320, 240, "V7D");
  CVideoMPI video;
  pxtest::WriteFile(Base() + "title.avi", "");
  std::vector<unsigned char> frame(320 * 240 * 4);
  tVideoSurf surface{320, 240, 320 * 4, frame.data(), kPixelFormatARGB8888};
  const tVideoHndl running = video.StartVideo(Base() + "title.avi", &surface, 0, nullptr);
  ASSERT_NE(kInvalidVideoHndl, running);
  CSystemData::Instance()->SetLocaleCode("fr-ca");
  KeyboardManager::keyManager = new KeyboardManager;
  {
    CPauseState screen;
    screen.Enter();
    EXPECT_TRUE(video.IsVideoPaused(running));
    KeyboardManager::keyManager->mPressedMask = 0x1F;
    screen.Update();
    EXPECT_EQ(0u, KeyboardManager::keyManager->mPressedMask);
    KeyboardManager::keyManager->mPressedMask = 0x100;
    screen.Update();
    EXPECT_EQ(0u, KeyboardManager::keyManager->mPressedMask);
    screen.Exit();
    EXPECT_FALSE(video.IsVideoPaused(running));
    EXPECT_EQ("fr-ca", CSystemData::Instance()->GetLocaleCode().raw());
  }
  video.PauseVideo(running);
  CPauseState screen;
  screen.Enter();
  screen.Exit();
  EXPECT_TRUE(video.IsVideoPaused(running));
  delete KeyboardManager::keyManager;
  KeyboardManager::keyManager = nullptr;
}
