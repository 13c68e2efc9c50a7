// Video playback: the fit of the video to the screen, the black bands behind it and the
// surface the video service decodes into.
#include <SparvoBase/VideoPlayback.h>

#include <sys/stat.h>
#include <cstring>

#include <SparvoJSON/BaseUtils.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

namespace {
// The bands' surface, shared by every playback of the process.
tDisplayHandle gBackground = nullptr;

struct BackgroundFormat {
  tPixelFormat format;
  int bytes;
};

// The bands take the format of the picture shown now (a video layer's bands are ARGB8888).
BackgroundFormat BackgroundFormatOf(CDisplayMPI& display) {
  const tDisplayHandle current = display.GetCurrentDisplayHandle();
  if (current == nullptr) return {kPixelFormatARGB8888, 4};
  const int format = display.GetPixelFormat(current);
  switch (format) {
    case kPixelFormatARGB4444:
    case kPixelFormatRGB565: return {static_cast<tPixelFormat>(format), 2};
    case kPixelFormatRGB888: return {kPixelFormatRGB888, 3};
    case kPixelFormatYUV420:
    case kPixelFormatYUV420 + 1: return {kPixelFormatARGB8888, 4};
    default: return {static_cast<tPixelFormat>(format), 4};
  }
}

// Only a regular file is a video (a description without its key names the base folder).
bool IsVideoFile(const Glib::ustring& path) {
  struct stat st;
  return pxos::Stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void DropBackground(CDisplayMPI& display) {
  if (gBackground == nullptr) return;
  display.UnRegister(gBackground, 0);
  display.DestroyHandle(gBackground, true);
  gBackground = nullptr;
}
}  // namespace

CVideoPlayback::CVideoPlayback()
    : mVideoSurface(nullptr),
      mCurrentVideo(kInvalidVideoHndl),
      mSurf{0, 0, 0, nullptr, kPixelFormatError},
      mLoop(false) {}

CVideoPlayback::~CVideoPlayback() {}

void CVideoPlayback::Start(const Glib::ustring& video, const Glib::ustring& audio) {
  CDebugMPI(0).DebugOut(kDbgLvlNoteable, "CVideoPlayback::Start %s\n", video.c_str());
  mVideoPath = video;
  mAudioPath = audio;
  BaseUtils* utils = BaseUtils::Instance();
  if (!IsVideoFile(video)) {
    utils->Assert(false, "SparvoBase/Src/VideoPlayback", __LINE__, "Splash video can not be found %s\n", video.c_str());
    return;
  }

  int H = 0, W = 0;
  if (const tDisplayScreenStats* stats = mDisplayMPI.GetScreenStats(0)) {
    H = stats->height;
    W = stats->width;
  }
  const BackgroundFormat background = BackgroundFormatOf(mDisplayMPI);
  DropBackground(mDisplayMPI);

  // The video's size, from a start without a surface.
  long w = 0, h = 0;
  const tVideoHndl probe = mVideoMPI.StartVideo(video);
  tVideoInfo info{0, 0, 0};
  if (probe != kInvalidVideoHndl && mVideoMPI.GetVideoInfo(probe, &info) == kNoErr) {
    w = static_cast<long>(info.width);
    h = static_cast<long>(info.height);
  }
  if (probe != kInvalidVideoHndl) mVideoMPI.StopVideo(probe);
  if (w <= 0 || h <= 0) return;  // not a video the service can play: nothing to fit
  if (w == 320 && h == 176) h = 240;

  long rows = H, columns = W, x = 0, y = 0;
  bool bands = false;
  if (w * H != h * W) {
    bands = true;
    if (w * H < h * W) {  // narrower than the screen: bands left and right
      columns = w * H / h;
      x = (W - columns) / 2;
    } else {  // wider: bands above and below
      rows = h * W / w;
      y = (H - rows) / 2;
    }
  }
  mVideoSurface = mDisplayMPI.CreateHandle(static_cast<unsigned short>(rows), static_cast<unsigned short>(columns),
                                           kPixelFormatYUV420, nullptr);
  if (bands) {
    gBackground = mDisplayMPI.CreateHandle(static_cast<unsigned short>(H), static_cast<unsigned short>(W),
                                           background.format, nullptr);
    if (gBackground != nullptr) {
      if (unsigned char* pixels = mDisplayMPI.GetBuffer(gBackground))
        memset(pixels, 0, static_cast<size_t>(mDisplayMPI.GetPitch(gBackground)) * mDisplayMPI.GetHeight(gBackground));
      mDisplayMPI.Register(gBackground, 0, 0, kDisplayOnLayer1, 0xFFFFFFFFul);
    }
  }
  tPixelFormat format = kPixelFormatYUV420;
  if (mVideoSurface == nullptr) {
    // No YUV surface to be had: the video at its own size, centred, in ARGB8888.
    format = kPixelFormatARGB8888;
    mVideoSurface = mDisplayMPI.CreateHandle(static_cast<unsigned short>(h), static_cast<unsigned short>(w),
                                             kPixelFormatARGB8888, nullptr);
    x = (W - w) >> 1;
    y = (H - h) >> 1;
  }
  const tErrType registered =
      mDisplayMPI.Register(mVideoSurface, static_cast<short>(x), static_cast<short>(y), kDisplayOnLayer1, 0xFFFFFFFFul);
  utils->Assert(registered == kNoErr, "SparvoBase/Src/VideoPlayback", __LINE__, "Display manager registration failed.");
  // Without a surface there is nothing to decode into.
  if (mVideoSurface == nullptr) return;
  mSurf.width = static_cast<int>(w);
  mSurf.height = static_cast<int>(h);
  mSurf.pitch = mDisplayMPI.GetPitch(mVideoSurface);
  mSurf.buffer = mDisplayMPI.GetBuffer(mVideoSurface);
  mSurf.format = format;
  mCurrentVideo = audio.empty() ? mVideoMPI.StartVideo(video, &mSurf, mLoop, nullptr)
                                : mVideoMPI.StartVideo(video, audio, &mSurf, mLoop, nullptr);
}

void CVideoPlayback::End() {
  StopVideo();
  DropBackground(mDisplayMPI);
  if (mVideoSurface != nullptr) {
    mDisplayMPI.UnRegister(mVideoSurface, 0);
    mDisplayMPI.DestroyHandle(mVideoSurface, true);
    mVideoSurface = nullptr;
  }
}

void CVideoPlayback::StopVideo() {
  if (mCurrentVideo != kInvalidVideoHndl) mVideoMPI.StopVideo(mCurrentVideo);
  mCurrentVideo = kInvalidVideoHndl;
}

void CVideoPlayback::PauseVideo() {
  if (mCurrentVideo != kInvalidVideoHndl) mVideoMPI.PauseVideo(mCurrentVideo);
}

void CVideoPlayback::ResumeVideo() {
  if (mCurrentVideo != kInvalidVideoHndl) mVideoMPI.ResumeVideo(mCurrentVideo);
}

bool CVideoPlayback::IsVideoPlaying() {
  if (mCurrentVideo == kInvalidVideoHndl || !mVideoMPI.IsVideoPlaying(mCurrentVideo)) return false;
  mKernelMPI.TaskSleep(10);
  return true;
}
