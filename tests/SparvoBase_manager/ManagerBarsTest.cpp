// The volume and brightness bars on the overlay: the split column per platform and level, the
// key sounds, one bar at a time with the overlay restored under it, the one-second countdown
// and the view frame keeping the overlay for itself.
#include <gtest/gtest.h>

#include <SparvoBase/GameViewFrame.h>
#include "BarTestSupport.h"
#include "DaemonServer.h"
#include "ManagerTestSupport.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "ProbeTitle.h"

using namespace Plovix::Tessel;
using namespace mgrtest;

namespace {
CAppManager* BarsManager() { return CAppManager::Instance(); }

struct Platform {
  const char* name;
  bool tablet;
};
void PrintTo(const Platform& p, std::ostream* os) { *os << p.name; }

class ManagerBars : public testing::TestWithParam<Platform> {
 protected:
  void SetUp() override {
    Host::SetPlatformName(GetParam().name);
    InstallDevice();
    InstallBarArt();
    InstallKeySounds();
    daemon.SetVolume(4);
    daemon.SetBrightness(2);
    BarsManager()->GetOverlayBuffer()->blitRect(
        tRect{0, static_cast<int16_t>(BarsManager()->GetOverlayBuffer()->width), 0,
              static_cast<int16_t>(BarsManager()->GetOverlayBuffer()->height)},
        0, 255, 0, 255, false);
  }
  bool Tablet() const { return GetParam().tablet; }

  // One press and the bar step; the sound it started, or "" for none.
  std::string PressVolume(int level) {
    daemon.SetVolume(level);
    BarsManager()->mVolumeChanged = true;
    return Step();
  }
  std::string PressBrightness(int level) {
    daemon.SetBrightness(level);
    BarsManager()->mBrightnessChanged = true;
    return Step();
  }
  std::string Step() {
    const size_t before = Host::AudioStarts().size();
    BarsManager()->UpdateVolumeBars();
    const auto starts = Host::AudioStarts();
    if (starts.size() == before) return "";
    EXPECT_EQ(before + 1, starts.size());
    EXPECT_EQ(0u, starts.back().flags);
    return starts.back().path;
  }
  // The overlay's colours along the bar's middle row: how many columns from its left are
  // full, whether the rest up to width is empty.
  int FullColumns(const tRect& rect, int width) {
    const Host::Image overlay = Host::SurfaceImage(BarsManager()->GetOverlayHandle());
    const int row = (rect.top + rect.bottom) / 2;
    int full = 0;
    while (full < width && overlay.pixels[static_cast<size_t>(row) * overlay.width + rect.left + full] == kFull) ++full;
    for (int x = full; x < width; ++x) {
      EXPECT_EQ(kEmpty, overlay.pixels[static_cast<size_t>(row) * overlay.width + rect.left + x]) << "column " << x;
      if (overlay.pixels[static_cast<size_t>(row) * overlay.width + rect.left + x] != kEmpty) break;
    }
    return full;
  }
  uint32_t Pixel(int x, int y) {
    const Host::Image overlay = Host::SurfaceImage(BarsManager()->GetOverlayHandle());
    return overlay.pixels[static_cast<size_t>(y) * overlay.width + x];
  }
  static bool Same(const tRect& a, const tRect& b) {
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
  }

  DaemonServer daemon;
};

std::string Handheld(const char* name) {
  const std::string folder =
      BaseUtils::Instance()->GetPlatformType() == BaseUtils::kPlatformTypeTuva ? "TuvaAssets/Audio/" : "V7D/Audio/";
  return BasePath() + folder + name;
}
}  // namespace

TEST_P(ManagerBars, VolumeSplitAndKeySounds) {
  struct Case {
    int level;
    int handheldSplit;  // 35v+21, the whole image at 0 and 8
    int tabletSplit;    // 16v+19
    const char* handheldSound;
    const char* tabletSound;
  };
  // From the volume 4 read at construction.
  const Case cases[] = {
      {5, 196, 99, "h_QUIL_VolumeUpDownSfx_6.ogg", "h_SX_ArrowRtSfx_6.wav"},
      {2, 91, 51, "h_QUIL_VolumeUpDownSfx_6.ogg", "h_SX_ArrowLtSfx_6.wav"},
      {0, 0, 0, nullptr, nullptr},  // silent: the empty image, no sound
      {1, 56, 35, "h_QUIL_VolumeUpDownSfx_6.ogg", "h_SX_ArrowRtSfx_6.wav"},
      {7, 266, 131, "h_QUIL_VolumeUpDownSfx_6.ogg", "h_SX_ArrowRtSfx_6.wav"},
      {8, 300, 300, "h_QUIL_VolumeUpDownSfx_6.ogg", "h_SX_ArrowRtSfx_6.wav"},  // up to the top
      {8, 300, 300, "h_QUIL_LimitSfx_6.ogg", "h_SX_NotificationSfx_6.wav"},    // already there
      {7, 266, 131, "h_QUIL_VolumeUpDownSfx_6.ogg", "h_SX_ArrowLtSfx_6.wav"},
  };
  const tRect rect = BarsManager()->mVolumeBarRect;
  EXPECT_EQ(Tablet() ? 180 : 10, rect.left);  // the corner on the tablets, centred on the handhelds
  EXPECT_EQ(Tablet() ? 252 : 220, rect.top);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const int invalidations = Host::InvalidateCalls();
    const char* sound = Tablet() ? c.tabletSound : c.handheldSound;
    const std::string expected = sound == nullptr ? "" : Tablet() ? PackPath() + "Audio/" + sound : Handheld(sound);
    EXPECT_EQ(expected, PressVolume(c.level));
    EXPECT_EQ(Tablet() ? c.tabletSplit : c.handheldSplit, FullColumns(rect, 300));
    EXPECT_EQ(invalidations + 1, Host::InvalidateCalls());
    EXPECT_EQ(c.level, BarsManager()->mLastVolume);
    EXPECT_TRUE(Same(rect, BarsManager()->GetActiveOverlayRect()));
  }
}

TEST_P(ManagerBars, BrightnessSplitAndKeySound) {
  const std::string sound = Tablet() ? BasePath() + "SlatAssets/Audio/h_QUIL_VolumeUpDownSfx_6.ogg"
                                     : Handheld("h_QUIL_VolumeUpDownSfx_6.ogg");
  const int splits[4] = {0, 59, 96, 160};  // 37v+22, the whole image at 0 and 3
  for (int level : {3, 0, 1, 2}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(sound, PressBrightness(level));  // also at 0
    EXPECT_EQ(1000, BarsManager()->mBrightnessBarMsLeft);
    if (!Tablet()) { EXPECT_EQ(splits[level], FullColumns(BarsManager()->mBrightnessBarRect, 160)); }
  }
  if (Tablet()) {
    // No brightness art: nothing shows, the overlay is as it was.
    EXPECT_EQ(kUnder, Pixel(240, 136));
    EXPECT_EQ(nullptr, BarsManager()->mBrightnessBarBackground);
  }
}

TEST_P(ManagerBars, NoKeySoundWhilePaused) {
  BarsManager()->mPaused = true;
  EXPECT_EQ("", PressVolume(6));
  EXPECT_EQ("", PressBrightness(1));
  EXPECT_EQ(1000, BarsManager()->mBrightnessBarMsLeft);
}

// A volume press takes the brightness bar down first, putting the overlay back under it; both
// keys in one turn show only the volume bar.
TEST_P(ManagerBars, OneBarAtATime) {
  if (Tablet()) GTEST_SKIP() << "no brightness bar to show";
  PressBrightness(1);
  const tRect bright = BarsManager()->mBrightnessBarRect;
  EXPECT_EQ(kFull, Pixel(bright.left + 2, bright.top + 2));  // above the volume bar's rows
  EXPECT_TRUE(Same(bright, BarsManager()->GetActiveOverlayRect()));
  PressVolume(3);
  EXPECT_EQ(kUnder, Pixel(bright.left + 2, bright.top + 2));
  EXPECT_EQ(0, BarsManager()->mBrightnessBarMsLeft);
  EXPECT_EQ(nullptr, BarsManager()->mBrightnessBarBackground);
  EXPECT_TRUE(Same(BarsManager()->mVolumeBarRect, BarsManager()->GetActiveOverlayRect()));

  BarsManager()->mVolumeChanged = true;
  BarsManager()->mBrightnessChanged = true;
  daemon.SetVolume(5);
  const std::string sound = Step();
  EXPECT_EQ(Handheld("h_QUIL_VolumeUpDownSfx_6.ogg"), sound);
  EXPECT_EQ(0, BarsManager()->mBrightnessBarMsLeft);
  EXPECT_FALSE(BarsManager()->mBrightnessChanged);

  BarsManager()->ClearVolumeBars();
  const tRect volume = BarsManager()->mVolumeBarRect;
  EXPECT_EQ(kUnder, Pixel(volume.left + 1, volume.top + 1));
  EXPECT_EQ(kUnder, Pixel(volume.left + 299, volume.bottom - 1));
  tRect none = BarsManager()->GetActiveOverlayRect();
  EXPECT_TRUE(Same(tRect{0, 0, 0, 0}, none));
}

// Update turns count the bar down from 1000 ms; a new press restarts the count and keeps the
// overlay saved at the first press.
TEST_P(ManagerBars, TheBarGoesAfterOneSecondOfTurns) {
  const tRect rect = BarsManager()->mVolumeBarRect;
  CKernelMPI kernel;
  BarsManager()->UpdateInactivity();  // the first step starts the inactivity timing
  PressVolume(2);
  for (int turn = 0; turn < 50; ++turn) {
    BarsManager()->UpdateInactivity();
    BarsManager()->UpdateVolumeBars();
  }
  const unsigned long second = kernel.GetElapsedTimeAsMSecs();
  PressVolume(6);
  unsigned long gone = 0;
  for (int turn = 0; turn < 200 && gone == 0; ++turn) {
    BarsManager()->UpdateInactivity();
    BarsManager()->UpdateVolumeBars();
    if (BarsManager()->mVolumeBarMsLeft == 0) gone = kernel.GetElapsedTimeAsMSecs();
  }
  ASSERT_NE(0u, gone);
  // The press's own turn counts its step (the 10 ms since the previous stamp).
  EXPECT_GE(gone - second, 990u);
  EXPECT_LE(gone - second, 1000u);
  EXPECT_EQ(kUnder, Pixel(rect.left + 1, rect.top + 1));
  EXPECT_EQ(kUnder, Pixel(rect.left + 298, rect.top + 10));
}

// With the view frame on top the keys are forgotten: no bar, no sound.
TEST_P(ManagerBars, NothingUnderTheViewFrame) {
  boost::shared_ptr<CAppInterface> frame(
      new CGameViewFrame(boost::shared_ptr<CAppInterface>(new ProbeTitle("framed")), "/nowhere/"));
  BarsManager()->mApps.push_back(frame);
  EXPECT_EQ("", PressVolume(6));
  EXPECT_EQ("", PressBrightness(1));
  EXPECT_FALSE(BarsManager()->mVolumeChanged);
  EXPECT_FALSE(BarsManager()->mBrightnessChanged);
  EXPECT_EQ(0, BarsManager()->mVolumeBarMsLeft);
  EXPECT_EQ(kUnder, Pixel(BarsManager()->mVolumeBarRect.left + 1, BarsManager()->mVolumeBarRect.top + 1));
  BarsManager()->mApps.clear();
}

INSTANTIATE_TEST_SUITE_P(Platforms, ManagerBars,
                         testing::Values(Platform{"Tamsel", false}, Platform{"TUVA", false}, Platform{"Bremona", true},
                                         Platform{"VESTRIMA", true}),
                         [](const testing::TestParamInfo<Platform>& info) { return std::string(info.param.name); });
