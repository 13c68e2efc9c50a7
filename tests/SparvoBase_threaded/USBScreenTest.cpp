// The USB connection screen as scripted connections: the state at Enter, the USB events that
// follow (each through the event thread, then one Update), and what the screen shows, plays,
// creates, removes, logs and whether it stops the manager.
#include <gtest/gtest.h>

#include <SparvoJSON/LogFile.h>
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/USBControl.h"
#include "Plovix/Tessel/Host/VideoControl.h"
#include "ViewFrameTestSupport.h"
#include "WriterKinds.h"
#include "internal/AppScreens.h"

using namespace Plovix::Tessel;
using vftest::Base;
using vftest::Picture;

namespace {
const uint32_t kConnected = 0xFF0000C0, kFailed = 0xFFC00000, kTimeout = 0xFF00C000, kUnplug = 0xFFC0C000,
               kComplete = 0xFF00C0C0;

const char* const kVideoKeys[][2] = {{"ConnectedVideo", "c.mp4"},       {"ConnectVideo", "cv.mp4"},
                                     {"DownloadVideo", "dl.mp4"},       {"DownloadFailedVideo", "f.mp4"},
                                     {"DownloadTimeoutVideo", "t.mp4"}, {"UnplugVideo", "u.mp4"},
                                     {"DownloadCompleteVideo", "d.mp4"}};

// The description names a video for every phase; without "DownloadVideo" the link's video path
// is the base folder itself.
void InstallUsb(bool critical, bool downloadVideo = true) {
  Host::SetPlatformName("Tamsel");
  Host::SetScreenSize(320, 240);
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "Locale=en-us\n");
  std::string videos;
  for (const auto& key : kVideoKeys) {
    pxtest::WriteFile(Base() + "V7D/Movies/" + key[1], "");
    if (downloadVideo || std::string(key[0]) != "DownloadVideo")
      videos += std::string(", \"") + key[0] + "\": \"V7D/Movies/" + key[1] + "\"";
  }
  pxtest::WriteFile(Base() + "V7D/Data/UsbState.json",
                    "{\"ConnectedArt\": \"V7D/Art/c.png\", \"ConnectedAudio\": \"V7D/Audio/c.ogg\","
                    " \"DownloadFailedArt\": \"V7D/Art/f.png\", \"DownloadTimeoutArt\": \"V7D/Art/t.png\","
                    " \"UnplugArt\": \"V7D/Art/u.png\", \"DownloadCompleteArt\": \"V7D/Art/d.png\","
                    " \"AlertAudio\": \"V7D/Audio/a.ogg\"" +
                        videos + "}");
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

std::string Name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> Sounds() {
  std::vector<std::string> names;
  for (const Host::AudioStart& start : Host::AudioStarts()) names.push_back(Name(start.path));
  return names;
}

// Every video started into a surface, and the one still playing at the end ("" for none).
std::vector<std::string> Videos() {
  std::vector<std::string> names;
  for (const Host::VideoStart& start : Host::VideoStarts()) names.push_back(Name(start.path));
  return names;
}

std::string PlayingVideo() {
  CVideoMPI video;
  std::string playing;
  for (const Host::VideoStart& start : Host::VideoStarts()) {
    if (video.IsVideoPlaying(start.id)) playing = Name(start.path);
  }
  return playing;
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

// The records a slot's usage log gained past `from` bytes, each as its type and payload:
// a 4-byte stamp, the type, the length, the payload (no long records expected here).
using UsbRecord = std::pair<int, std::string>;
std::vector<UsbRecord> RecordsSince(int slot, size_t from) {
  const std::string log = pxtest::ReadFile("/PX/Bulk/Data/Uploads/" + std::to_string(slot) + "/profile.log");
  std::vector<UsbRecord> records;
  for (size_t at = from; at + 6 <= log.size();) {
    const size_t length = static_cast<unsigned char>(log[at + 5]);
    if (length == 0xFF || at + 6 + length > log.size()) {
      records.emplace_back(-1, log.substr(at));  // shows as a mismatch
      break;
    }
    records.emplace_back(static_cast<unsigned char>(log[at + 4]), log.substr(at + 6, length));
    at += 6 + length;
  }
  return records;
}

std::vector<size_t> LogSizes() {
  std::vector<size_t> sizes;
  for (int slot = 0; slot < CLogFile::kNumLogs; ++slot)
    sizes.push_back(pxtest::ReadFile("/PX/Bulk/Data/Uploads/" + std::to_string(slot) + "/profile.log").size());
  return sizes;
}

// The kernel's seconds run on the real clock, not the frozen one: a record stamped
// during the steps may carry any second between a reading before and one after.
unsigned long KernelSeconds() {
  unsigned long seconds = 0;
  CKernelMPI().GetElapsedAsSec(seconds);
  return seconds;
}

// The host set the clock: the kernel's seconds and reset code 3.
UsbRecord ClockSetAt(unsigned long seconds) {
  std::string payload;
  for (int i = 0; i < 4; ++i) payload += static_cast<char>((seconds >> (8 * i)) & 0xFF);
  return {1, payload + '\x03'};
}

struct Step {
  unsigned long state;  // sent as an event unless ~0ul
  uint64_t advanceMs;   // virtual time before the Update
  bool splash = false;  // the marker appears before the Update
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
    std::vector<std::string> videos;  // started from Enter on
    std::string playing;              // the video still playing at the end
    bool stops;
    bool downloadVideo = true;
    bool clockSet = false;  // a time-sync record in every slot's log
  } cases[] = {
      {"state 0x03 at Enter is a change for the first Update",
       0x03,
       true,
       false,
       false,
       {{kNoEvent, 0}},
       kConnected,
       {"c.ogg"},
       {"c.mp4", "cv.mp4"},
       "cv.mp4",
       false},
      {"connected, link, transfer: the picture stays",
       0x01,
       true,
       false,
       false,
       {{0x03, 0}, {0x07, 0}, {0x03, 0}},
       kConnected,
       {},
       {"c.mp4", "dl.mp4"},
       "dl.mp4",
       false},
      {"link without a download video: only a file is a video",
       0x01,
       true,
       false,
       false,
       {{0x03, 0}},
       kConnected,
       {},
       {"c.mp4"},
       "",
       false,
       false},
      {"no splash marker: nothing plays", 0x01, false, false, false, {{kNoEvent, 0}}, kConnected, {}, {}, "", false},
      {"the splash marker appears: what is pending starts",
       0x01,
       false,
       false,
       false,
       {{kNoEvent, 0, true}},
       kConnected,
       {"c.ogg"},
       {"c.mp4"},
       "c.mp4",
       false},
      {"success: unplug, then the cable pulled",
       0x01,
       true,
       false,
       false,
       {{0x03, 0}, {0x00, 0}, {kNoEvent, 0}},
       kComplete,
       {},
       {"c.mp4", "dl.mp4", "u.mp4", "d.mp4"},
       "d.mp4",
       true},
      {"success waits while the cable stays",
       0x01,
       true,
       false,
       false,
       {{0x03, 0}, {0x81, 0}, {kNoEvent, 0}},
       kUnplug,
       {},
       {"c.mp4", "dl.mp4", "u.mp4"},
       "u.mp4",
       false},
      {"failure: doom marker left",
       0x01,
       true,
       false,
       true,
       {{0x03, 0}, {0x00, 0}},
       kFailed,
       {"a.ogg"},
       {"c.mp4", "dl.mp4"},
       "",
       true},
      {"failure with a video to show",
       0x01,
       true,
       false,
       true,
       {{0x03, 0}, {0x80, 0}},
       kFailed,
       {"a.ogg"},
       {"c.mp4", "dl.mp4", "f.mp4"},
       "f.mp4",
       true},
      {"firmware reset stops at once", 0x01, true, false, false, {{0x13, 0}}, kConnected, {}, {"c.mp4"}, "c.mp4", true},
      {"clock set before reset",
       0x01,
       true,
       false,
       false,
       {{0x33, 0}},
       kConnected,
       {},
       {"c.mp4"},
       "c.mp4",
       false,
       true,
       true},
      {"clock set at Enter",
       0x21,
       true,
       false,
       false,
       {{kNoEvent, 0}},
       kConnected,
       {},
       {"c.mp4"},
       "c.mp4",
       false,
       true,
       true},
      {"error before reset", 0x01, true, false, false, {{0x1B, 0}}, kConnected, {}, {"c.mp4"}, "c.mp4", false},
      {"no link within 45 s",
       0x01,
       true,
       false,
       false,
       {{kNoEvent, 45001}},
       kTimeout,
       {"a.ogg"},
       {"c.mp4", "t.mp4"},
       "t.mp4",
       false},
      {"link in time: no time-out",
       0x01,
       true,
       false,
       false,
       {{0x03, 0}, {kNoEvent, 45001}},
       kConnected,
       {},
       {"c.mp4", "dl.mp4"},
       "dl.mp4",
       false},
      {"no host with a critical package missing",
       0x00,
       true,
       true,
       false,
       {{kNoEvent, 0}},
       kFailed,
       {},
       {"f.mp4"},
       "f.mp4",
       false},
      {"the failed video pending until the splash marker brings the alert",
       0x00,
       false,
       true,
       false,
       {{kNoEvent, 0, true}},
       kFailed,
       {"a.ogg"},
       {"f.mp4"},
       "f.mp4",
       false},
  };
  CAppManager* manager = CAppManager::Instance();
  CLogFile* log = CLogFile::Instance();
  Host::FreezeClock(1000000);  // this thread drives the clock: its sleeps move virtual time
  tLoggingProfile selected = kLoggingProfileUnset;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case enters with the next profile selected: none, the guest, slot 0, 1, 2, none...
    SCOPED_TRACE(selected);
    log->SetCurrentProfile(selected);
    const std::vector<size_t> beforeEnter = LogSizes();
    usbstate::ForgetConnections();
    InstallUsb(c.critical, c.downloadVideo);
    Host::ResetVideo();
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
    // The player is logged out for the USB attach, and nobody is selected any more.
    for (int slot = 0; slot < CLogFile::kNumLogs; ++slot) {
      const std::vector<UsbRecord> logOut = {{4, "\x06"}};
      EXPECT_EQ(slot == selected ? logOut : std::vector<UsbRecord>(), RecordsSince(slot, beforeEnter[slot])) << slot;
    }
    EXPECT_EQ(kLoggingProfileUnset, log->GetCurrentProfile());
    const std::vector<size_t> afterEnter = LogSizes();
    EXPECT_EQ(c.splash, pxos::Access("/tmp/ui_ready", F_OK) == 0);
    EXPECT_NE(0, pxos::Access("/tmp/bookpicker", F_OK));
    Host::ResetAudio();
    Host::SetDefaultAudioDuration(30);
    const unsigned long stepsBegin = KernelSeconds();
    for (const Step& step : c.steps) {
      if (step.state != kNoEvent) {
        Host::InjectUSB(step.state);
        Host::WaitEventsIdle();
      }
      if (step.advanceMs) Host::AdvanceClock(step.advanceMs * 1000);
      if (step.splash) pxtest::WriteFile("/tmp/splash", "");
      screen.Update();
    }
    EXPECT_EQ(c.picture, ScreenPixel(before));
    EXPECT_EQ(c.sounds, Sounds());
    EXPECT_EQ(c.videos, Videos());
    EXPECT_EQ(c.playing, PlayingVideo());
    EXPECT_EQ(c.stops, manager->mShutDownRequested);
    const unsigned long stepsEnd = KernelSeconds();
    for (int slot = 0; slot < CLogFile::kNumLogs; ++slot) {
      const std::vector<UsbRecord> got = RecordsSince(slot, afterEnter[slot]);
      std::vector<UsbRecord> want;
      if (c.clockSet) {
        want = {ClockSetAt(stepsEnd)};
        for (unsigned long s = stepsBegin; s < stepsEnd; ++s)
          if (got == std::vector<UsbRecord>{ClockSetAt(s)}) want = got;
      }
      EXPECT_EQ(want, got) << slot;
    }
    EXPECT_EQ(kLoggingProfileUnset, log->GetCurrentProfile());
    selected = selected == 2 ? kLoggingProfileUnset : selected + 1;
    screen.Exit();
    EXPECT_EQ("", PlayingVideo());
    EXPECT_EQ("fr-fr", CSystemData::Instance()->GetLocaleCode().raw());
  }
  Host::UnfreezeClock();
}

// Suspend pauses the screen's video and Resume lets it go on over the picture drawn again;
// Exit stops it and takes its surface away.
TEST(USBScreen, SuspendAndResumeTheVideo) {
  usbstate::ForgetConnections();
  InstallUsb(false);
  Host::ResetVideo();
  pxtest::WriteFile("/tmp/splash", "");
  Host::SetUSBState(0x01);
  CUSBState screen;
  screen.Enter();
  const std::vector<Host::VideoStart> starts = Host::VideoStarts();
  ASSERT_EQ(1u, starts.size());
  EXPECT_EQ(Base() + "V7D/Movies/c.mp4", starts[0].path);
  EXPECT_TRUE(starts[0].loop);
  const size_t layers = Host::Layers().size();
  CVideoMPI video;
  screen.Suspend();
  EXPECT_TRUE(video.IsVideoPaused(starts[0].id));
  screen.Resume();
  EXPECT_FALSE(video.IsVideoPaused(starts[0].id));
  EXPECT_TRUE(video.IsVideoPlaying(starts[0].id));
  screen.Exit();
  EXPECT_FALSE(video.IsVideoPlaying(starts[0].id));
  EXPECT_EQ(layers - 1, Host::Layers().size());  // the screen's own layer stays
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("stopped movie\n"));
}

// The screen's UI-ready marker lies in /tmp, where any program writes: written as before over a
// regular file or none; a FIFO, a link to /dev/zero or a folder there is passed over at once and
// left as it was, and the screen comes up all the same. The device is made in each child: a
// thread of the stand-ins running here at a fork could leave the child a lock it never gets.
TEST(USBScreen, TheUiReadyMarkerIsWrittenOnlyAsARegularFile) {
  const pxtest::Writer writer = {"the USB screen",
                                 "/tmp/ui_ready",
                                 [] {
                                   usbstate::ForgetConnections();
                                   InstallUsb(false);
                                   pxtest::WriteFile("/tmp/splash", "");
                                   pxtest::WriteFile("/tmp/vdaemon_play", "");
                                   Host::SetUSBState(0x01);
                                   CUSBState screen;
                                   screen.Enter();
                                   const bool shown = Host::VideoStarts().size() == 1;
                                   screen.Exit();
                                   return shown ? 0 : 1;
                                 },
                                 0,
                                 0,
                                 [](bool) { return pxtest::RegularWith("/tmp/ui_ready", ""); }};
  pxtest::ExpectOnlyARegularFileIsWritten(writer);
}
