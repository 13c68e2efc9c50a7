// The low-battery screen: the battery-tab animation of type 1 on the virtual clock and what its
// window shows, the picture and sound of types 2 to 5, a sound that cannot start, the veil and
// picture going to the manager's overlay over a view-frame title, and the picture put back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "ViewFrameTestSupport.h"
#include "internal/AppScreens.h"

using namespace Plovix::Tessel;
using vftest::Base;
using vftest::Picture;

namespace {
const uint32_t kTab1 = 0xFF20C020, kTab2 = 0xFFC02020, kBatteryArt = 0xFF2040E0, kBatteryTitle = 0xFF808000,
               kVeilOnOwnLayer = 0x20000000;
const std::string kUniversal = "/PX/Bulk/LanguagePack/";

uint32_t Pixel(tDisplayHandle layer, int x, int y) {
  const Host::Image image = Host::SurfaceImage(layer);
  return image.pixels[static_cast<size_t>(y) * image.width + x];
}

bool BatteryPopAsked() { return CAppManager::Instance()->mNextTransition == CAppManager::kPopApp; }

void KeepBatteryPicture(tDisplayHandle layer, const char* name) {
  mkdir(PX_SCREEN_OUTPUT, 0755);
  Host::WritePng(Host::SurfaceImage(layer), std::string(PX_SCREEN_OUTPUT) + "/" + name);
}

// Type 1: no overlay, so the screen makes its own layer; two 64x40 tabs and the warning sound.
CAppManager* InstallTypeOne() {
  Host::SetPlatformName("Kobi");
  Host::SetScreenSize(320, 240);
  Host::FreezeClock(0);
  Picture(kUniversal + "Art/icon_battery_tab_1.png", 64, 40, kTab1);
  Picture(kUniversal + "Art/icon_battery_tab_2.png", 64, 40, kTab2);
  pxtest::WriteFile(kUniversal + "Audio/L_QUIL_LowBatterySfx_6.ogg", "");
  Host::SetAudioDuration(kUniversal + "Audio/L_QUIL_LowBatterySfx_6.ogg", 500);
  return CAppManager::Instance();
}
}  // namespace

TEST(LowBatteryAnimation, FramesAndDurations) {
  int total = 0;
  for (const tSimpleBlitFrame& frame : lowBatteryAnimation) {
    total += frame.msecs;
    EXPECT_EQ(&frame == &lowBatteryAnimation[17], frame.last);
    EXPECT_EQ(21, frame.x);
  }
  EXPECT_EQ(2979, total);
  EXPECT_EQ(240, lowBatteryAnimation[5].msecs);
}

// Updates every 10 ms of virtual time: the sound ends long before, yet the pop is asked only at
// the first Update at least 2979 ms after Init; meanwhile the window shows the frames.
TEST(LowBatteryScreen, TypeOneAnimationOnTheVirtualClock) {
  InstallTypeOne();
  CLowBatteryState screen;
  screen.Enter();
  const tDisplayHandle layer = CDisplayMPI().GetCurrentDisplayHandle();
  ASSERT_NE(nullptr, layer);
  // Frame 0 (y 244) lies below the window: only the background.
  for (int y : {112, 200, 239}) EXPECT_EQ(kVeilOnOwnLayer, Pixel(layer, 21, y)) << y;
  EXPECT_FALSE(Host::AudioSystemPaused());
  int poppedAt = -1;
  for (int ms = 10; ms <= 4000 && poppedAt < 0; ms += 10) {
    Host::AdvanceClock(10000);
    screen.Update();
    if (ms == 90) {  // frame 1, y 236: its top 4 rows at the window's foot
      EXPECT_EQ(kVeilOnOwnLayer, Pixel(layer, 30, 235));
      EXPECT_EQ(kTab1, Pixel(layer, 30, 236));
      EXPECT_EQ(kTab1, Pixel(layer, 84, 239));
      EXPECT_EQ(kVeilOnOwnLayer, Pixel(layer, 85, 239));
    }
    if (ms == 340) {  // frame 4, y 210: at most the top 30 rows of the 40
      EXPECT_EQ(kVeilOnOwnLayer, Pixel(layer, 30, 209));
      EXPECT_EQ(kTab1, Pixel(layer, 30, 210));
      EXPECT_EQ(kTab1, Pixel(layer, 30, 239));
      KeepBatteryPicture(layer, "LowBatteryTypeOne.png");
    }
    if (ms == 590) {  // frame 5
      EXPECT_EQ(kTab2, Pixel(layer, 30, 220));
    }
    if (ms == 600) {  // the 500-ms sound is over
      EXPECT_TRUE(Host::AudioSystemPaused());
    }
    if (BatteryPopAsked()) poppedAt = ms;
  }
  EXPECT_EQ(2980, poppedAt);
  screen.Exit();
  EXPECT_EQ(nullptr, CDisplayMPI().GetCurrentDisplayHandle());
  EXPECT_FALSE(Host::AudioSystemPaused());
}

// A warning sound that cannot start pauses the audio system at once; type 1 still waits for the
// animation.
TEST(LowBatteryScreen, TypeOneFailedSoundWaitsForTheAnimation) {
  InstallTypeOne();
  Host::FailAudioStarts(true);
  CLowBatteryState screen;
  screen.Enter();
  EXPECT_TRUE(Host::AudioSystemPaused());
  Host::AdvanceClock(10000);
  screen.Update();
  EXPECT_FALSE(BatteryPopAsked());
  screen.Exit();
}

namespace {
// A tablet with the title's own layer on top and a view-frame title on the stack; the picture
// sits at (x, y) of its description.
struct OverViewFrame {
  boost::shared_ptr<CGameViewFrame> frame;
  tDisplayHandle titleLayer = nullptr;
  CDisplayMPI display;
  explicit OverViewFrame(const char* description) {
    vftest::InstallTablet();
    pxtest::WriteFile("/PX/Bulk/settings.cfg", "Locale=en-us\n");
    pxtest::WriteFile(Base() + "SlatAssets/Data/LowBattery.json", description);
    Picture(Base() + "SlatAssets/Art/low.png", 100, 50, kBatteryArt);
    pxtest::WriteFile(Base() + "SlatAssets/Audio/low.ogg", "");
    Host::SetDefaultAudioDuration(0);
    CAppManager* manager = CAppManager::Instance();
    boost::shared_ptr<CBlitBuffer> overlay = manager->GetOverlayBuffer();
    overlay->blitRect(tRect{0, 480, 0, 272}, 255, 255, 255, 255, false);
    frame.reset(new CGameViewFrame(boost::shared_ptr<CAppInterface>(new vftest::RecordingTitle),
                                   vftest::TitleFolder() + "ViewFrame.json"));
    manager->mApps.push_back(frame);
    titleLayer = display.CreateHandle(272, 480, kPixelFormatARGB8888, nullptr);
    CBlitBuffer title;
    title.setFromDisplayHandle(titleLayer);
    title.blitRect(tRect{0, 480, 0, 272}, 0x80, 0x80, 0, 255, false);
    display.Register(titleLayer, 0, 0, kDisplayOnOverlay, 0xFFFFFFFFul);
  }
  ~OverViewFrame() {
    display.UnRegister(titleLayer, 0);
    display.DestroyHandle(titleLayer, false);
    CAppManager::Instance()->mApps.clear();
  }
};

uint32_t VeiledWhite() {
  CBlitBuffer pixel;
  pixel.createNew(1, 1);
  pixel.blitRect(tRect{0, 1, 0, 1}, 255, 255, 255, 255, false);
  pixel.blitRect(tRect{0, 1, 0, 1}, 0, 0, 0, 32, true);
  return *reinterpret_cast<const uint32_t*>(pixel.pixels);
}
}  // namespace

// Over a view-frame title the veil and the picture go to the manager's overlay and the title's
// own layer is left alone; the sound's end pops the screen and Exit puts the overlay and the
// title's locale back.
TEST(LowBatteryScreen, OverAViewFrameOnTheOverlay) {
  OverViewFrame device(
      "{\"LowBatteryArt\": \"SlatAssets/Art/low.png\", \"x\": 190, \"y\": 111, "
      "\"LowBatteryAudio\": \"SlatAssets/Audio/low.ogg\"}");
  const tDisplayHandle overlay = CAppManager::Instance()->GetOverlayHandle();
  CSystemData::Instance()->SetLocaleCode("es-mx");
  CLowBatteryState screen;
  screen.Enter();
  EXPECT_EQ(kBatteryTitle, Pixel(device.titleLayer, 200, 120));
  EXPECT_EQ(kBatteryArt, Pixel(overlay, 190, 111));
  EXPECT_EQ(kBatteryArt, Pixel(overlay, 289, 160));
  EXPECT_EQ(VeiledWhite(), Pixel(overlay, 189, 111));
  EXPECT_EQ(VeiledWhite(), Pixel(overlay, 290, 160));
  KeepBatteryPicture(overlay, "LowBatteryOverViewFrame.png");
  screen.Update();
  EXPECT_FALSE(BatteryPopAsked());
  EXPECT_EQ(Base() + "SlatAssets/Audio/low.ogg", Host::AudioStarts().at(0).path);
  Host::FinishAudio(Host::AudioStarts().at(0).id);
  screen.Update();
  EXPECT_TRUE(Host::AudioSystemPaused());
  EXPECT_TRUE(BatteryPopAsked());
  screen.Exit();
  EXPECT_EQ(0xFFFFFFFFu, Pixel(overlay, 190, 111));
  EXPECT_EQ(0xFFFFFFFFu, Pixel(overlay, 0, 0));
  EXPECT_FALSE(Host::AudioSystemPaused());
  EXPECT_EQ("es-mx", CSystemData::Instance()->GetLocaleCode().raw());
}

// Without "x" and "y" the picture stands at (0, 0); a sound that cannot start pauses the audio
// system at once and the first Update asks for the pop.
TEST(LowBatteryScreen, NoPositionAndAFailedSound) {
  OverViewFrame device("{\"LowBatteryArt\": \"SlatAssets/Art/low.png\", \"LowBatteryAudio\": \"none.ogg\"}");
  const tDisplayHandle overlay = CAppManager::Instance()->GetOverlayHandle();
  CLowBatteryState screen;
  screen.Enter();
  EXPECT_EQ(kBatteryArt, Pixel(overlay, 0, 0));
  EXPECT_EQ(VeiledWhite(), Pixel(overlay, 100, 0));
  EXPECT_TRUE(Host::AudioSystemPaused());
  screen.Update();
  EXPECT_TRUE(BatteryPopAsked());
  screen.Exit();
}
