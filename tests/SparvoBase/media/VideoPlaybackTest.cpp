// Video playback: how a video is fitted to the screen (the bands' surface and its format, the
// YUV surface or its ARGB8888 stand-in), what the video service is given, and the polling.
#include <gtest/gtest.h>

#include <SparvoBase/VideoPlayback.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/VideoControl.h"

using namespace Plovix::Tessel;

namespace {
const std::string kVideo = "/PX/Bulk/video/clip.mp4";

const Host::Layer* Find(const std::vector<Host::Layer>& layers, tDisplayHandle handle) {
  for (const Host::Layer& layer : layers)
    if (layer.handle == handle) return &layer;
  return nullptr;
}

bool AssertSaid(const std::string& text) {
  for (const std::string& a : Host::CapturedAsserts())
    if (a.find(text) != std::string::npos) return true;
  return false;
}

class VideoPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pxtest::WriteFile(kVideo, "");
    Host::ResetVideo();
    Host::ResetDisplay();
    Host::ClearCapturedAsserts();
  }
};
}  // namespace

TEST_F(VideoPlaybackTest, FitTable) {
  struct Case {
    int screenW, screenH;
    unsigned long videoW, videoH;
    int currentFormat;  // the layer shown before the start (0: none)
    int failCreates;
    int rows, columns, x, y, surfaceFormat;
    int recordW, recordH;
    int backgroundFormat;  // 0: no bands
  } cases[] = {
      // Narrower than the screen: 87040 < 115200, 87040 / 240 = 362 columns at x 59.
      {480, 272, 320, 240, 0, 0, 272, 362, 59, 0, kPixelFormatYUV420, 320, 240, kPixelFormatARGB8888},
      // The screen's own aspect: no bands.
      {480, 272, 480, 272, 0, 0, 272, 480, 0, 0, kPixelFormatYUV420, 480, 272, 0},
      {320, 240, 640, 480, kPixelFormatRGB565, 0, 240, 320, 0, 0, kPixelFormatYUV420, 640, 480, 0},
      // 320 x 176 is taken as 320 x 240.
      {320, 240, 320, 176, 0, 0, 240, 320, 0, 0, kPixelFormatYUV420, 320, 240, 0},
      {480, 272, 320, 176, 0, 0, 272, 362, 59, 0, kPixelFormatYUV420, 320, 240, kPixelFormatARGB8888},
      // Wider: 200 * 320 / 480 = 133 rows at y 53.
      {320, 240, 480, 200, 0, 0, 133, 320, 0, 53, kPixelFormatYUV420, 480, 200, kPixelFormatARGB8888},
      // The bands take the format of the picture shown.
      {480, 272, 320, 240, kPixelFormatARGB4444, 0, 272, 362, 59, 0, kPixelFormatYUV420, 320, 240,
       kPixelFormatARGB4444},
      {480, 272, 320, 240, kPixelFormatRGB565, 0, 272, 362, 59, 0, kPixelFormatYUV420, 320, 240, kPixelFormatRGB565},
      {480, 272, 320, 240, kPixelFormatARGB8888, 0, 272, 362, 59, 0, kPixelFormatYUV420, 320, 240,
       kPixelFormatARGB8888},
      {480, 272, 320, 240, kPixelFormatRGB888, 0, 272, 362, 59, 0, kPixelFormatYUV420, 320, 240, kPixelFormatRGB888},
      {480, 272, 320, 240, kPixelFormatYUV420, 0, 272, 362, 59, 0, kPixelFormatYUV420, 320, 240, kPixelFormatARGB8888},
      // No YUV surface to be had: ARGB8888 at the video's size, centred, over the bands.
      {480, 272, 320, 240, 0, 1, 240, 320, 80, 16, kPixelFormatARGB8888, 320, 240, kPixelFormatARGB8888},
      {320, 240, 320, 240, 0, 1, 240, 320, 0, 0, kPixelFormatARGB8888, 320, 240, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.videoW << "x" << c.videoH << " on " << c.screenW << "x" << c.screenH
                                    << " over format " << c.currentFormat << ", failing " << c.failCreates);
    Host::ResetVideo();
    Host::ResetDisplay();
    Host::SetScreenSize(c.screenW, c.screenH);
    Host::SetVideoInfo(kVideo, c.videoW, c.videoH, 0);
    CDisplayMPI display;
    tDisplayHandle shown = nullptr;
    if (c.currentFormat != 0) {
      shown = display.CreateHandle(static_cast<unsigned short>(c.screenH), static_cast<unsigned short>(c.screenW),
                                   static_cast<tPixelFormat>(c.currentFormat), nullptr);
      display.Register(shown, 0, 0, kDisplayOnLayer1, 0xFFFFFFFFul);
    }
    Host::FailCreateHandle(c.failCreates);
    CVideoPlayback playback;
    playback.Start(kVideo, "");
    const tDisplayHandle surface = playback.GetDisplayHandle();
    ASSERT_NE(nullptr, surface);
    const std::vector<Host::Layer> layers = Host::Layers();
    const Host::Layer* video = Find(layers, surface);
    ASSERT_NE(nullptr, video);
    EXPECT_EQ(c.rows, video->height);
    EXPECT_EQ(c.columns, video->width);
    EXPECT_EQ(c.x, video->x);
    EXPECT_EQ(c.y, video->y);
    EXPECT_EQ(1, video->z);
    EXPECT_EQ(c.surfaceFormat, video->format);
    // The bands: a screen-sized surface of black under the video.
    const Host::Layer* bands = nullptr;
    for (const Host::Layer& layer : layers)
      if (layer.handle != surface && layer.handle != shown) bands = &layer;
    if (c.backgroundFormat == 0) {
      EXPECT_EQ(nullptr, bands);
    } else {
      ASSERT_NE(nullptr, bands);
      EXPECT_EQ(c.backgroundFormat, bands->format);
      EXPECT_EQ(c.screenW, bands->width);
      EXPECT_EQ(c.screenH, bands->height);
      EXPECT_EQ(0, bands->x);
      EXPECT_EQ(0, bands->y);
      EXPECT_EQ(1, bands->z);
      const unsigned char* pixels = display.GetBuffer(bands->handle);
      const size_t size = static_cast<size_t>(display.GetPitch(bands->handle)) * c.screenH;
      EXPECT_EQ(size, static_cast<size_t>(std::count(pixels, pixels + size, 0)));
    }
    const std::vector<Host::VideoStart> starts = Host::VideoStarts();
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ(kVideo, starts[0].path);
    EXPECT_EQ("", starts[0].audioPath);
    EXPECT_EQ(c.recordW, starts[0].surf.width);
    EXPECT_EQ(c.recordH, starts[0].surf.height);
    EXPECT_EQ(display.GetPitch(surface), starts[0].surf.pitch);
    EXPECT_EQ(display.GetBuffer(surface), starts[0].surf.buffer);
    EXPECT_EQ(c.surfaceFormat, starts[0].surf.format);
    EXPECT_FALSE(starts[0].loop);
    EXPECT_TRUE(Host::CapturedAsserts().empty());
    const int before = Host::LiveSurfaces();
    playback.End();
    EXPECT_EQ(before - 1 - (c.backgroundFormat != 0 ? 1 : 0), Host::LiveSurfaces());
    EXPECT_EQ(shown == nullptr ? 0u : 1u, Host::Layers().size());
  }
}

// A sound track goes with the video; the loop flag is the caller's; a second playback's start
// replaces the shared bands.
TEST_F(VideoPlaybackTest, SoundTrackLoopAndSharedBands) {
  Host::SetScreenSize(480, 272);
  CVideoPlayback first, second;
  first.Start(kVideo, "/PX/Bulk/video/clip.ogg");
  EXPECT_EQ(2, Host::LiveSurfaces());  // the bands and the video
  second.SetLoop(true);
  second.Start(kVideo, "");
  EXPECT_EQ(3, Host::LiveSurfaces());  // the first's bands went, the second's came
  const auto starts = Host::VideoStarts();
  ASSERT_EQ(2u, starts.size());
  EXPECT_EQ("/PX/Bulk/video/clip.ogg", starts[0].audioPath);
  EXPECT_FALSE(starts[0].loop);
  EXPECT_TRUE(starts[1].loop);
  first.End();
  second.End();
  EXPECT_EQ(0, Host::LiveSurfaces());
  EXPECT_TRUE(Host::Layers().empty());
}

// A missing video and a surface that cannot be registered are reported; nothing plays.
TEST_F(VideoPlaybackTest, Failures) {
  Host::SetScreenSize(480, 272);
  CVideoPlayback playback;
  playback.Start("/PX/Bulk/video/none.mp4", "");
  EXPECT_TRUE(AssertSaid("Splash video can not be found /PX/Bulk/video/none.mp4\n"));
  EXPECT_TRUE(Host::Layers().empty());
  EXPECT_FALSE(playback.IsVideoPlaying());
  Host::ClearCapturedAsserts();
  playback.Start("/PX/Bulk/video/", "");  // a folder is no video
  EXPECT_TRUE(AssertSaid("Splash video can not be found /PX/Bulk/video/\n"));
  EXPECT_TRUE(Host::Layers().empty());
  EXPECT_TRUE(Host::VideoStarts().empty());
  Host::ClearCapturedAsserts();
  Host::FailCreateHandle(3);  // the YUV surface, the bands and the ARGB8888 surface
  playback.Start(kVideo, "");
  EXPECT_TRUE(AssertSaid("Display manager registration failed."));
  EXPECT_EQ(nullptr, playback.GetDisplayHandle());
  EXPECT_TRUE(Host::VideoStarts().empty());
  EXPECT_FALSE(playback.IsVideoPlaying());
  playback.End();
}

// Polling sleeps 10 ms only while the video plays; pause, resume and stop reach the service.
TEST_F(VideoPlaybackTest, PollingPauseAndStop) {
  Host::FreezeClock(1000000);
  Host::SetVideoInfo(kVideo, 320, 240, 100);
  CKernelMPI kernel;
  CVideoPlayback playback;
  const uint64_t t0 = kernel.GetElapsedTimeAsUSecs();
  EXPECT_FALSE(playback.IsVideoPlaying());
  EXPECT_EQ(t0, kernel.GetElapsedTimeAsUSecs());
  playback.Start(kVideo, "");
  EXPECT_TRUE(playback.IsVideoPlaying());
  EXPECT_EQ(t0 + 10000, kernel.GetElapsedTimeAsUSecs());
  playback.PauseVideo();
  CVideoMPI video;
  const tVideoHndl handle = Host::VideoStarts().at(0).id;
  EXPECT_TRUE(video.IsVideoPaused(handle));
  Host::AdvanceClock(200000);  // paused time does not count
  playback.ResumeVideo();
  EXPECT_FALSE(video.IsVideoPaused(handle));
  int polls = 0;
  while (playback.IsVideoPlaying() && polls < 100) ++polls;
  EXPECT_EQ(9, polls);  // 10 ms a poll through the rest of the 100 ms
  const uint64_t t1 = kernel.GetElapsedTimeAsUSecs();
  EXPECT_FALSE(playback.IsVideoPlaying());
  EXPECT_EQ(t1, kernel.GetElapsedTimeAsUSecs());
  playback.StopVideo();
  EXPECT_NE(nullptr, playback.GetDisplayHandle());  // the surfaces stay until End
  playback.End();
  EXPECT_EQ(nullptr, playback.GetDisplayHandle());
  Host::UnfreezeClock();
}
