// The accessory hot-plug screen with a plugged accessory (the USB device list under the device
// root): what it draws, plays and shows, the keys and touches that close it, the one active
// screen, and the screen that pops at once.
#include <gtest/gtest.h>

#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/USBControl.h"
#include "Plovix/Tessel/Host/VideoControl.h"
#include "ViewFrameTestSupport.h"
#include "internal/HotPlug.h"

using namespace Plovix::Tessel;
using vftest::Base;
using vftest::Picture;

namespace {
const uint32_t kArt = 0xFF3060C0, kTitle = 0xFF808000;

void Install() {
  Host::SetPlatformName("Tamsel");
  Host::SetScreenSize(320, 240);
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "Locale=en-us\n");
  pxtest::WriteFile(Base() + "V7D/Data/HotPlug.json",
                    "{\"HotPlugActive\": \"V7D/Art/hp.png\", \"VideoDetect\": \"V7D/Movies/hp.mp4\","
                    " \"HotPlugAudio\": [\"V7D/Audio/hp1.ogg\", \"V7D/Audio/hp2.ogg\"]}");
  Picture(Base() + "V7D/Art/hp.png", 320, 240, kArt);
  pxtest::WriteFile(Base() + "V7D/Movies/hp.mp4", "");
  pxtest::WriteFile(Base() + "V7D/Audio/hp1.ogg", "");
  pxtest::WriteFile(Base() + "V7D/Audio/hp2.ogg", "");
  Host::SetDefaultAudioDuration(0);  // the sounds play until finished
  // An accessory on the host port.
  pxtest::WriteFile("/sys/class/usb_device/1-1/device/idVendor", "093a\n");
  pxtest::WriteFile("/sys/class/usb_device/1-1/device/idProduct", "2801\n");
  CAppManager* manager = CAppManager::Instance();
  CDisplayMPI().UnRegister(manager->GetOverlayHandle(), 0);  // the screens below are the test's
  manager->SetPausable(true);
  manager->mNextTransition = CAppManager::kNone;
  CSystemData::Instance()->SetLocaleCode("fr-fr");
}

bool PopAsked() { return CAppManager::Instance()->mNextTransition == CAppManager::kPopApp; }

uint32_t Centre(tDisplayHandle layer) {
  const Host::Image image = Host::SurfaceImage(layer);
  return image.pixels.empty() ? 0 : image.pixels[120 * image.width + 160];
}

tDisplayHandle TitleLayer(tPixelFormat format) {
  CDisplayMPI display;
  tDisplayHandle layer = display.CreateHandle(240, 320, format, nullptr);
  display.Register(layer, 0, 0, kDisplayOnLayer1, 0xFFFFFFFFul);
  CBlitBuffer surface;
  surface.setFromDisplayHandle(layer);
  surface.blitRect(tRect{0, 320, 0, 240}, 0x80, 0x80, 0, 255, false);
  return layer;
}
}  // namespace

// Releasing A, B or Menu, or holding one of them without a change, closes the screen; pressing
// does not. Only a touch right of x 240 and at most y 59 closes it.
TEST(HotPlugScreen, CloseRules) {
  Install();
  CHotPlug screen;
  screen.Enter();
  ASSERT_FALSE(PopAsked());
  struct Case {
    bool touch;
    unsigned long a, b;  // button state and transition, or touch x and y
    unsigned short touchState;
    bool closes;
  } cases[] = {
      {false, 0x00, 0x10, 0, true},     // A released
      {false, 0x10, 0x10, 0, false},    // A pressed
      {false, 0x20, 0x00, 0, true},     // B held, no change
      {false, 0x00, 0x100, 0, true},    // Menu released
      {false, 0x100, 0x100, 0, false},  // Menu pressed
      {false, 0x00, 0x01, 0, false},    // another key released
      {false, 0x400, 0x00, 0, false},  {true, 241, 59, 1, true},  {true, 241, 0, 1, true},
      {true, 240, 10, 1, false},       {true, 300, 60, 1, false}, {true, 300, 10, 0, false},  // not touching
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.touch ? "touch " : "button ") << c.a << " " << c.b);
    CAppManager::Instance()->mNextTransition = CAppManager::kNone;
    if (c.touch) {
      Host::InjectTouch(c.touchState, static_cast<short>(c.a), static_cast<short>(c.b));
    } else {
      Host::InjectButton(c.a, c.b);
    }
    Host::WaitEventsIdle();
    screen.Update();
    EXPECT_EQ(c.closes, PopAsked());
  }
  screen.Exit();
}

// With no layer shown: a layer of its own with the picture, the sounds in order, other sounds
// held, a looping video through the playback; Exit undoes all of it.
TEST(HotPlugScreen, ShowsPictureSoundsAndVideoAndUndoesThem) {
  Install();
  const std::string base = Base();
  {
    const int surfaces = Host::LiveSurfaces();
    CHotPlug screen;
    screen.Enter();
    EXPECT_EQ("en-us", CSystemData::Instance()->GetLocaleCode().raw());
    EXPECT_FALSE(CAppManager::Instance()->GetPausable());
    EXPECT_TRUE(Host::AllAudioPaused());
    const std::vector<Host::Layer> layers = Host::Layers();
    ASSERT_EQ(2u, layers.size());  // the screen's own layer, then the video's (same screen aspect)
    EXPECT_EQ(kArt, Centre(layers[0].handle));
    EXPECT_EQ(kPixelFormatARGB8888, layers[0].format);
    EXPECT_EQ(kPixelFormatYUV420, layers[1].format);
    const auto videos = Host::VideoStarts();
    ASSERT_EQ(1u, videos.size());
    EXPECT_EQ(base + "V7D/Movies/hp.mp4", videos[0].path);
    EXPECT_TRUE(videos[0].loop);
    auto sounds = Host::AudioStarts();
    ASSERT_EQ(1u, sounds.size());
    EXPECT_EQ(base + "V7D/Audio/hp1.ogg", sounds[0].path);
    Host::FinishAudio(sounds[0].id);
    sounds = Host::AudioStarts();
    ASSERT_EQ(2u, sounds.size());
    EXPECT_EQ(base + "V7D/Audio/hp2.ogg", sounds[1].path);
    screen.Suspend();
    screen.Resume();
    EXPECT_EQ(kArt, Centre(layers[0].handle));
    screen.Exit();
    EXPECT_TRUE(Host::Layers().empty());
    EXPECT_EQ(surfaces, Host::LiveSurfaces());
    EXPECT_FALSE(Host::AllAudioPaused());
    EXPECT_FALSE(CAudioMPI().IsAudioPlaying(sounds[1].id));
    EXPECT_TRUE(CAppManager::Instance()->GetPausable());
    EXPECT_EQ("fr-fr", CSystemData::Instance()->GetLocaleCode().raw());
    // The queues no longer listen: a release of A reaches nobody's queue.
    Host::InjectButton(0, 0x10);
    Host::WaitEventsIdle();
    screen.Update();
    EXPECT_FALSE(PopAsked());
  }
  const std::string debug = Host::CapturedDebugText();
  EXPECT_NE(std::string::npos, debug.find("HotPlug device found 093A2801\n"));
  EXPECT_NE(std::string::npos, debug.find("HotPlug audio_path=" + base + "V7D/Audio/hp2.ogg\n"));
}

// Over a title's picture: drawn on the title's layer and put back at Exit.
TEST(HotPlugScreen, DrawsOverTheTitleAndPutsItBack) {
  Install();
  const tDisplayHandle title = TitleLayer(kPixelFormatARGB8888);
  CHotPlug screen;
  screen.Enter();
  EXPECT_EQ(kArt, Centre(title));
  screen.Exit();
  EXPECT_EQ(kTitle, Centre(title));
  ASSERT_EQ(1u, Host::Layers().size());
  EXPECT_EQ(title, Host::Layers()[0].handle);
}

// A title's running video is paused and ours plays straight on the title's layer when that is
// YUV420 or ARGB8888 (none on another format); afterwards the title's video goes on.
TEST(HotPlugScreen, TitleVideoLayerCarriesOurVideo) {
  for (tPixelFormat format : {kPixelFormatYUV420, kPixelFormatARGB8888, kPixelFormatRGB565}) {
    SCOPED_TRACE(format);
    Install();
    Host::ResetVideo();
    const tDisplayHandle title = TitleLayer(format);
    CVideoMPI video;
    CDisplayMPI display;
    tVideoSurf surf{320, 240, display.GetPitch(title), display.GetBuffer(title), format};
    const tVideoHndl titleVideo = video.StartVideo(Base() + "V7D/Movies/hp.mp4", &surf, false, nullptr);
    {
      CHotPlug screen;
      screen.Enter();
      EXPECT_TRUE(video.IsVideoPaused(titleVideo));
      const auto starts = Host::VideoStarts();
      EXPECT_EQ(1u, Host::Layers().size());  // no playback surfaces
      if (format == kPixelFormatRGB565) {
        EXPECT_EQ(1u, starts.size());
      } else {
        ASSERT_EQ(2u, starts.size());
        EXPECT_TRUE(starts[1].loop);
        EXPECT_EQ(display.GetBuffer(title), starts[1].surf.buffer);
        EXPECT_EQ(display.GetPitch(title), starts[1].surf.pitch);
        EXPECT_EQ(format, starts[1].surf.format);
        EXPECT_EQ(320, starts[1].surf.width);
        EXPECT_EQ(240, starts[1].surf.height);
      }
      screen.Exit();
      if (starts.size() == 2) { EXPECT_FALSE(video.IsVideoPlaying(starts[1].id)); }
      EXPECT_TRUE(video.IsVideoPlaying(titleVideo));
      EXPECT_FALSE(video.IsVideoPaused(titleVideo));
    }
    video.StopVideo(titleVideo);
    display.UnRegister(title, 0);
    display.DestroyHandle(title, true);
  }
}

// A second screen while the first exists pops itself and leaves the first one's picture and
// sounds alone; its Exit leaves the locale as its Enter reset it.
TEST(HotPlugScreen, SecondScreenPopsAndLeavesTheFirstAlone) {
  Install();
  CHotPlug first;
  first.Enter();
  const tAudioID sound = Host::AudioStarts().at(0).id;
  const size_t layers = Host::Layers().size();
  CSystemData::Instance()->SetLocaleCode("de-de");
  {
    CHotPlug second;
    second.Enter();
    EXPECT_TRUE(PopAsked());
    EXPECT_EQ(1u, Host::AudioStarts().size());
    EXPECT_EQ(layers, Host::Layers().size());
    second.Exit();
    EXPECT_EQ("en-us", CSystemData::Instance()->GetLocaleCode().raw());
    EXPECT_TRUE(CAudioMPI().IsAudioPlaying(sound));
    EXPECT_EQ(layers, Host::Layers().size());
    EXPECT_TRUE(Host::AllAudioPaused());
  }
  // The first stays the active one.
  CAppManager::Instance()->mNextTransition = CAppManager::kNone;
  Host::InjectButton(0, 0x20);
  Host::WaitEventsIdle();
  first.Update();
  EXPECT_TRUE(PopAsked());
  first.Exit();
  EXPECT_TRUE(Host::Layers().empty());
  EXPECT_EQ("fr-fr", CSystemData::Instance()->GetLocaleCode().raw());  // the code before its own Enter
}

// Connected to a computer, or without an accessory: the screen pops at once without drawing,
// and its Exit touches nothing of the title's (its video layer, the held sounds).
TEST(HotPlugScreen, PopsAtOnce) {
  for (bool usb : {true, false}) {
    SCOPED_TRACE(usb ? "USB connected" : "no accessory");
    Install();
    if (usb) {
      Host::SetUSBState(0x01);
    } else {
      Host::SetUSBState(0);
      pxtest::RemoveAll("/sys/class/usb_device/1-1");
    }
    const tDisplayHandle title = TitleLayer(kPixelFormatYUV420);
    CAudioMPI().PauseAllAudio();
    Host::ClearCapturedDebug();
    const uint32_t shown = Centre(title);
    {
      CHotPlug screen;
      screen.Enter();
      EXPECT_TRUE(PopAsked());
      EXPECT_EQ(shown, Centre(title));
      EXPECT_TRUE(Host::AudioStarts().empty());
      EXPECT_TRUE(Host::VideoStarts().empty());
      screen.Exit();
      EXPECT_EQ("fr-fr", CSystemData::Instance()->GetLocaleCode().raw());
      ASSERT_EQ(1u, Host::Layers().size());
      EXPECT_TRUE(Host::AllAudioPaused());
    }
    EXPECT_NE(std::string::npos,
              Host::CapturedDebugText().find(usb ? "HotPlug USB already connected\n" : "HotPlug device not found\n"));
    CDisplayMPI().UnRegister(title, 0);
    CDisplayMPI().DestroyHandle(title, true);
    CAudioMPI().ResumeAllAudio();
  }
}

// On the virtual clock: the title's sound is paused while the accessory's sounds play one after
// the other; at Exit the title's sound goes on.
TEST(HotPlugScreen, AccessorySoundsPlayInTurnWhileTheTitlesWait) {
  Install();
  Host::FreezeClock(0);
  const std::string base = Base();
  Host::SetAudioDuration(base + "V7D/Audio/hp1.ogg", 100);
  Host::SetAudioDuration(base + "V7D/Audio/hp2.ogg", 100);
  pxtest::WriteFile("/PX/Bulk/title.ogg", "");
  Host::SetAudioDuration("/PX/Bulk/title.ogg", 50);
  CAudioMPI audio;
  CKernelMPI kernel;
  const tAudioID title = audio.StartAudio("/PX/Bulk/title.ogg", 0, 0);
  {
    CHotPlug screen;
    screen.Enter();
    kernel.TaskSleep(100);
    auto starts = Host::AudioStarts();
    ASSERT_EQ(3u, starts.size());
    EXPECT_EQ(base + "V7D/Audio/hp2.ogg", starts[2].path);
    kernel.TaskSleep(100);
    EXPECT_FALSE(audio.IsAudioPlaying(starts[2].id));
    EXPECT_TRUE(audio.IsAudioPlaying(title));
    screen.Exit();
  }
  kernel.TaskSleep(49);
  EXPECT_TRUE(audio.IsAudioPlaying(title));
  kernel.TaskSleep(1);
  EXPECT_FALSE(audio.IsAudioPlaying(title));
  Host::UnfreezeClock();
}
