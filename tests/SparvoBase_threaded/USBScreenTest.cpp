// The USB connection screen as scripted connections: the state at Enter, the USB events that
// follow (each through the event thread, then one Update), and what the screen shows, plays,
// creates, removes and whether it stops the manager.
#include <gtest/gtest.h>

#include "AppScreens.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/USBControl.h"
#include "ViewFrameTestSupport.h"

using namespace Plovix::Tessel;
using vftest::Base;
using vftest::Picture;

namespace {
const uint32_t kConnected = 0xFF0000C0, kFailed = 0xFFC00000, kTimeout = 0xFF00C000, kUnplug = 0xFFC0C000,
               kComplete = 0xFF00C0C0;

void Install(bool critical) {
  Host::SetPlatformName("Tamsel");
  Host::SetScreenSize(320, 240);
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "Locale=en-us\n");
  pxtest::WriteFile(Base() + "V7D/Data/UsbState.json",
                    "{\"ConnectedArt\": \"V7D/Art/c.png\", \"ConnectedAudio\": \"V7D/Audio/c.ogg\","
                    " \"DownloadFailedArt\": \"V7D/Art/f.png\", \"DownloadTimeoutArt\": \"V7D/Art/t.png\","
                    " \"UnplugArt\": \"V7D/Art/u.png\", \"DownloadCompleteArt\": \"V7D/Art/d.png\","
                    " \"AlertAudio\": \"V7D/Audio/a.ogg\"}");
  Picture(Base() + "V7D/Art/c.png", 320, 240, kConnected);
  Picture(Base() + "V7D/Art/f.png", 320, 240, kFailed);
  Picture(Base() + "V7D/Art/t.png", 320, 240, kTimeout);
  Picture(Base() + "V7D/Art/u.png", 320, 240, kUnplug);
  Picture(Base() + "V7D/Art/d.png", 320, 240, kComplete);
  pxtest::WriteFile(Base() + "V7D/Audio/c.ogg", "");
  pxtest::WriteFile(Base() + "V7D/Audio/a.ogg", "");
  const std::string list = Base() + "V7D_en/Data/CriticalDoom.json";  // none: a package is missing
  pxos::Unlink(list.c_str());
  if (!critical) pxtest::WriteFile(list, "{\"FolderList\": []}");
  Host::SetDefaultAudioDuration(30);
}

std::vector<std::string> Sounds() {
  std::vector<std::string> names;
  for (const Host::AudioStart& start : Host::AudioStarts()) {
    const size_t slash = start.path.rfind('/');
    names.push_back(slash == std::string::npos ? start.path : start.path.substr(slash + 1));
  }
  return names;
}

// The centre of the layer the screen made: the one not there before its Enter.
uint32_t ScreenPixel(const std::vector<Host::Layer>& before) {
  for (const Host::Layer& layer : Host::Layers()) {
    bool old = false;
    for (const Host::Layer& earlier : before) old = old || earlier.handle == layer.handle;
    if (old) continue;
    const Host::Image image = Host::SurfaceImage(layer.handle);
    return image.pixels.empty() ? 0 : image.pixels[120 * image.width + 160];
  }
  return 0;
}

struct Step {
  unsigned long state;  // sent as an event unless ~0ul
  uint64_t advanceMs;   // virtual time before the Update
};
}  // namespace

TEST(USBScreen, ScriptedConnections) {
  const unsigned long kNoEvent = ~0ul;
  struct Case {
    const char* name;
    unsigned long atEnter;
    bool splash, critical, doom;
    std::vector<Step> steps;
    uint32_t picture;
    std::vector<std::string> sounds;  // started after Enter
    bool stops;
  } cases[] = {
      {"state 0x03 at Enter is a change for the first Update", 0x03, true, false, false,
       {{kNoEvent, 0}}, kConnected, {"c.ogg"}, false},
      {"connected, link, transfer: the picture stays", 0x01, true, false, false,
       {{0x03, 0}, {0x07, 0}, {0x03, 0}}, kConnected, {}, false},
      {"no splash marker: nothing plays", 0x01, false, false, false, {{kNoEvent, 0}}, kConnected, {}, false},
      {"success: unplug, then the cable pulled", 0x01, true, false, false,
       {{0x03, 0}, {0x00, 0}, {kNoEvent, 0}}, kComplete, {}, true},
      {"success waits while the cable stays", 0x01, true, false, false,
       {{0x03, 0}, {0x81, 0}, {kNoEvent, 0}}, kUnplug, {}, false},
      {"failure: doom marker left", 0x01, true, false, true, {{0x03, 0}, {0x00, 0}}, kFailed, {"a.ogg"}, true},
      {"firmware reset stops at once", 0x01, true, false, false, {{0x13, 0}}, kConnected, {}, true},
      {"clock set before reset", 0x01, true, false, false, {{0x33, 0}}, kConnected, {}, false},
      {"error before reset", 0x01, true, false, false, {{0x1B, 0}}, kConnected, {}, false},
      {"no link within 45 s", 0x01, true, false, false, {{kNoEvent, 45001}}, kTimeout, {"a.ogg"}, false},
      {"link in time: no time-out", 0x01, true, false, false, {{0x03, 0}, {kNoEvent, 45001}}, kConnected, {},
       false},
      {"no host with a critical package missing", 0x00, true, true, false, {{kNoEvent, 0}}, kFailed, {}, false},
  };
  CAppManager* manager = CAppManager::Instance();
  Host::FreezeClock(1000000);  // this thread drives the clock: its sleeps move virtual time
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    usbstate::ForgetConnections();
    Install(c.critical);
    pxos::Unlink("/PX/doom");
    if (c.doom) pxtest::WriteFile("/PX/doom", "");
    pxos::Unlink("/tmp/splash");
    if (c.splash) pxtest::WriteFile("/tmp/splash", "");
    pxtest::WriteFile("/tmp/vdaemon_play", "");
    pxtest::WriteFile("/tmp/bookpicker", "");
    pxos::Unlink("/tmp/ui_ready");
    manager->mShutDownRequested = false;
    CSystemData::Instance()->SetLocaleCode("fr-fr");
    Host::SetUSBState(c.atEnter);
    const std::vector<Host::Layer> before = Host::Layers();
    CUSBState screen;
    screen.Enter();
    EXPECT_EQ(c.splash, pxos::Access("/tmp/ui_ready", F_OK) == 0);
    EXPECT_NE(0, pxos::Access("/tmp/bookpicker", F_OK));
    Host::ResetAudio();
    Host::SetDefaultAudioDuration(30);
    for (const Step& step : c.steps) {
      if (step.state != kNoEvent) {
        Host::InjectUSB(step.state);
        Host::WaitEventsIdle();
      }
      if (step.advanceMs) Host::AdvanceClock(step.advanceMs * 1000);
      screen.Update();
    }
    EXPECT_EQ(c.picture, ScreenPixel(before));
    EXPECT_EQ(c.sounds, Sounds());
    EXPECT_EQ(c.stops, manager->mShutDownRequested);
    screen.Exit();
    EXPECT_EQ("fr-fr", CSystemData::Instance()->GetLocaleCode().raw());
  }
  Host::UnfreezeClock();
}
