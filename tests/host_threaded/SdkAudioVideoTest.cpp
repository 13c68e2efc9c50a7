// The audio and video service stand-ins on the virtual clock, the report sockets, the
// recorded device settings and the EGL counting shim.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <mutex>
#include <thread>

#include <EGL/egl.h>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "Plovix/Tessel/Host/ReportControl.h"
#include "Plovix/Tessel/Host/USBControl.h"
#include "Plovix/Tessel/Host/VideoControl.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/ReportSocket.h"
#include "pxegl/EglCountControl.h"

using namespace Plovix::Tessel;

namespace {
// Test listener for audio events that records each sound's id, payload and the virtual time it
// ended, plus the thread that delivered it; heard is guarded by lock because delivery happens off
// the test thread.
class DoneListener : public IEventListener {
 public:
  // kTypes holds the single group kAllAudioEvents, so the listener hears every audio event type.
  DoneListener() : IEventListener(kTypes, 1) {}
  tEventStatus Notify(const IEventMessage& msg) override {
    const auto& done = dynamic_cast<const CAudioEventMessage&>(msg);
    std::lock_guard<std::mutex> g(lock);
    // The time is read inside Notify, so it is the virtual clock at delivery, which the first test
    // expects to be exactly the sound's end.
    heard.push_back({done.GetAudioID(), done.GetPayload(), CKernelMPI().GetElapsedTimeAsMSecs()});
    thread = std::this_thread::get_id();
    return kEventStatusOK;
  }
  struct Heard {
    tAudioID id;
    tAudioPayload payload;
    unsigned long at;
  };
  static const unsigned long kTypes[1];
  std::mutex lock;
  std::vector<Heard> heard;
  std::thread::id thread;
};
const unsigned long DoneListener::kTypes[1] = {kAllAudioEvents};
}  // namespace

// Sound a lasts 400 ms of virtual time: 100 ms play, 1000 ms pass while paused, then 299 ms leave
// it 1 ms short, and the last 1 ms ends it at clock 1400.
TEST(SdkAudio, SoundsEndOnTheVirtualClockAndTellTheirListener) {
  pxtest::WriteFile("/PX/Bulk/a.ogg", "x");
  pxtest::WriteFile("/PX/Bulk/b.ogg", "x");
  Host::SetAudioDuration("/PX/Bulk/a.ogg", 400);
  Host::SetAudioDuration("/PX/Bulk/b.ogg", 0);  // until finished
  // Freezing at 0 lets this thread's TaskSleep move the clock, so every time below is exact.
  Host::FreezeClock(0);
  DoneListener listener;
  CAudioMPI audio;
  CKernelMPI kernel;
  tAudioID a = audio.StartAudio("/PX/Bulk/a.ogg", 80, 2, 0, &listener, 77, 1);
  tAudioID b = audio.StartAudio("/PX/Bulk/b.ogg", 0, 0);
  // A missing file gives kNoAudioID yet still adds a start record, which is why the record below
  // holds three entries.
  EXPECT_EQ(kNoAudioID, audio.StartAudio("/PX/Bulk/missing.ogg", 0, 0));
  ASSERT_NE(kNoAudioID, a);
  EXPECT_NE(a, b);
  EXPECT_TRUE(listener.heard.empty());  // never inside the start
  kernel.TaskSleep(100);
  audio.PauseAllAudio();  // held sounds do not progress
  kernel.TaskSleep(1000);
  EXPECT_TRUE(audio.IsAudioPlaying(a));
  audio.ResumeAllAudio();
  kernel.TaskSleep(299);
  EXPECT_TRUE(listener.heard.empty());
  kernel.TaskSleep(1);
  ASSERT_EQ(1u, listener.heard.size());  // delivered before the sleep returned
  EXPECT_EQ(a, listener.heard[0].id);
  EXPECT_EQ(77u, listener.heard[0].payload);
  // 100 played + 1000 paused + 299 + 1 = 1400 on the clock, while only 400 of it counted toward
  // the sound.
  EXPECT_EQ(1400u, listener.heard[0].at);
  EXPECT_NE(std::this_thread::get_id(), listener.thread);
  EXPECT_FALSE(audio.IsAudioPlaying(a));
  EXPECT_TRUE(audio.IsAudioPlaying());
  // A zero duration never ends by itself, so even 100 seconds leave b playing until
  // Host::FinishAudio.
  kernel.TaskSleep(100000);
  EXPECT_TRUE(audio.IsAudioPlaying(b));
  Host::FinishAudio(b);
  EXPECT_FALSE(audio.IsAudioPlaying());
  auto starts = Host::AudioStarts();
  ASSERT_EQ(3u, starts.size());
  EXPECT_EQ("/PX/Bulk/a.ogg", starts[0].path);
  EXPECT_EQ(80u, starts[0].volume);
  EXPECT_EQ(2u, starts[0].priority);
  EXPECT_EQ(1u, starts[0].flags);
  // The third start is the missing file, recorded with no id.
  EXPECT_EQ(kNoAudioID, starts[2].id);
  Host::UnfreezeClock();
}

// Sound one falls back to the listener given to the constructor; sound two had its listener
// cleared to null before the stop, so only one's stop reaches the listener.
TEST(SdkAudio, StopTellsTheListenerUnlessItWasTakenOff) {
  pxtest::WriteFile("/PX/Bulk/a.ogg", "x");
  Host::FreezeClock(0);
  DoneListener listener;
  CAudioMPI audio(&listener);  // heard by the sounds started without a listener
  tAudioID one = audio.StartAudio("/PX/Bulk/a.ogg", 5, 0);
  tAudioID two = audio.StartAudio("/PX/Bulk/a.ogg", 6, 0);
  audio.SetAudioEventListener(two, nullptr);
  audio.StopAudio(one, 0);
  audio.StopAudio(two, 0);
  CKernelMPI().TaskSleep(1000);
  Host::WaitEventsIdle();  // a stop's done message goes through the event thread
  std::vector<DoneListener::Heard> heard;
  {
    std::lock_guard<std::mutex> g(listener.lock);
    // The copy is taken under the lock because the event thread writes heard.
    heard = listener.heard;
  }
  ASSERT_EQ(1u, heard.size());
  EXPECT_EQ(one, heard[0].id);
  EXPECT_EQ(5u, heard[0].payload);
  // Stops are recorded for both sounds in call order, whether or not a listener heard them.
  EXPECT_EQ((std::vector<tAudioID>{one, two}), Host::StoppedAudio());
  audio.PauseAudioSystem();
  EXPECT_TRUE(Host::AudioSystemPaused());
  audio.SetPriorityPolicy(1);
  audio.SetSpeakerEqualizer(true);
  EXPECT_EQ(1, Host::PriorityPolicy());
  EXPECT_EQ(std::vector<bool>{true}, Host::EqualizerCalls());
  Host::UnfreezeClock();
}

// The 1000 ms video plays 600 ms, is paused across 5000 ms, then needs 400 more, so it is still
// playing at 399 and ends at the next millisecond.
TEST(SdkVideo, VideosPlayForTheirLengthExceptWhilePaused) {
  pxtest::WriteFile("/PX/Bulk/v.avi", "x");
  Host::SetVideoInfo("/PX/Bulk/v.avi", 480, 272, 1000);
  Host::FreezeClock(0);
  CVideoMPI video;
  CKernelMPI kernel;
  // Started from a path alone, the video reports its info but does not play.
  tVideoHndl probe = video.StartVideo("/PX/Bulk/v.avi");
  tVideoInfo info{};
  ASSERT_EQ(kNoErr, video.GetVideoInfo(probe, &info));
  EXPECT_EQ(480u, info.width);
  EXPECT_EQ(272u, info.height);
  EXPECT_FALSE(video.IsVideoPlaying(probe));
  EXPECT_EQ(kInvalidVideoHndl, video.StartVideo("/PX/Bulk/none.avi"));
  unsigned char pixels[16];
  tVideoSurf surf{2, 2, 8, pixels, kPixelFormatYUV420};
  // Only this start, with a surface, is counted as playing, and it becomes the current video until
  // it ends.
  tVideoHndl v = video.StartVideo("/PX/Bulk/v.avi", "/PX/Bulk/v.ogg", &surf, false, nullptr);
  EXPECT_EQ(v, video.GetCurrentVideoHandle());
  kernel.TaskSleep(600);
  video.PauseVideo(v);
  EXPECT_TRUE(video.IsVideoPaused(v));
  kernel.TaskSleep(5000);
  video.ResumeVideo(v);
  kernel.TaskSleep(399);
  EXPECT_TRUE(video.IsVideoPlaying(v));
  kernel.TaskSleep(1);
  EXPECT_FALSE(video.IsVideoPlaying(v));
  // Once the video has ended no current video is left.
  EXPECT_EQ(kInvalidVideoHndl, video.GetCurrentVideoHandle());
  auto starts = Host::VideoStarts();
  ASSERT_EQ(1u, starts.size());
  // The record keeps the caller's buffer pointer, not a copy of the pixels.
  EXPECT_EQ(pixels, starts[0].surf.buffer);
  EXPECT_EQ("/PX/Bulk/v.ogg", starts[0].audioPath);
  Host::UnfreezeClock();
}

// Each Host setter changes what the matching getter returns, and each SDK setter call is appended
// to a list that the Host reads back.
TEST(SdkDevices, SettingsAndStatesAreKept) {
  CPowerMPI power;
  Host::SetPowerState(kPowerCharging);
  EXPECT_EQ(kPowerCharging, power.GetPowerState());
  power.SetShutdownTimeMS(12000);
  EXPECT_EQ(std::vector<int>{12000}, Host::ShutdownTimeCalls());
  CUSBDeviceMPI usb;
  usb.SetUSBDeviceWatchdog(12);
  EXPECT_EQ(std::vector<unsigned long>{12}, Host::USBWatchdogCalls());
  Host::SetUSBState(0x01, 0x04);
  EXPECT_EQ(0x01u, usb.GetUSBDeviceState().USBDeviceState);
  EXPECT_EQ(0x04u, usb.GetUSBDeviceState().USBDeviceDriver);
  CButtonMPI buttons;
  buttons.SetTouchRate(50);
  buttons.SetTouchMode(kTouchModeDefault);
  buttons.SetDpadOrientation(kDpadLandscape);
  EXPECT_EQ(50u, Host::TouchRate());
  EXPECT_EQ(kDpadLandscape, buttons.GetDpadOrientation());
}

// ResetButtons clears both the recorded rates and any forced result, as the kNoErr after the
// second reset shows.
TEST(SdkButtons, TouchRatesAreRecordedWithASettableResult) {
  Host::ResetButtons();
  CButtonMPI buttons;
  EXPECT_EQ(kNoErr, buttons.SetTouchRate(20));
  Host::SetTouchRateResult(1);
  // A forced result is what SetTouchRate returns, yet the rate is still stored and recorded, so a
  // new CButtonMPI reads 70.
  EXPECT_EQ(1, buttons.SetTouchRate(70));
  EXPECT_EQ(70u, CButtonMPI().GetTouchRate());
  EXPECT_EQ((std::vector<unsigned long>{20, 70}), Host::TouchRateSettings());
  Host::ResetButtons();
  EXPECT_TRUE(Host::TouchRateSettings().empty());
  EXPECT_EQ(kNoErr, buttons.SetTouchRate(5));
}

// Bytes written to a report socket are kept per path; a path that nothing wrote to reads back as
// an empty string.
TEST(SdkReport, SocketsLogWhatIsSentPerPath) {
  int fd = CreateReportSocket("/tmp/app_events_socket");
  ASSERT_GE(fd, 0);
  const int32_t msg[2] = {0, 3};
  ASSERT_EQ(8, write(fd, msg, 8));
  close(fd);
  const std::string bytes = Host::ReportBytes("/tmp/app_events_socket");
  ASSERT_EQ(8u, bytes.size());
  EXPECT_EQ(0, std::memcmp(bytes.data(), msg, 8));
  EXPECT_EQ("", Host::ReportBytes("/tmp/video_events_socket"));
  Host::FailReportSockets(true);
  // FailReportSockets(true) makes socket creation return a negative descriptor.
  EXPECT_LT(CreateReportSocket("/tmp/video_events_socket"), 0);
}

// The EGL shim counts queries of the current context and display and calls to eglTerminate; Reset
// zeroes the counts and clears the current state.
TEST(EglCountShim, CountsTheThreeCalls) {
  pxegl::Reset();
  EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());
  pxegl::SetCurrent(true, true);
  EGLDisplay d = eglGetCurrentDisplay();
  EXPECT_NE(EGL_NO_DISPLAY, d);
  EXPECT_EQ(EGL_TRUE, eglTerminate(d));
  // Terminating the display clears the current context.
  EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());
  EXPECT_EQ(1, pxegl::TerminateCalls());
  EXPECT_EQ(1, pxegl::CurrentDisplayQueries());
  // Two context queries: the one before SetCurrent and the one after eglTerminate.
  EXPECT_EQ(2, pxegl::CurrentContextQueries());
}

// Pausing all audio pauses the sounds playing then; a sound started afterwards plays out. A
// held audio system holds every sound, the later ones too.
TEST(SdkAudio, PauseAllPausesThePlayingSoundsOnly) {
  pxtest::WriteFile("/PX/Bulk/p.ogg", "x");
  // Clears earlier audio state so that pause flags and records from previous tests do not carry
  // over.
  Host::ResetAudio();
  Host::SetAudioDuration("/PX/Bulk/p.ogg", 100);
  Host::FreezeClock(0);
  CAudioMPI audio;
  CKernelMPI kernel;
  // Paused at clock 0 right after it starts, before has played nothing yet.
  const tAudioID before = audio.StartAudio("/PX/Bulk/p.ogg", 0, 0);
  audio.PauseAllAudio();
  EXPECT_TRUE(Host::AllAudioPaused());
  const tAudioID after = audio.StartAudio("/PX/Bulk/p.ogg", 0, 0);
  // Clock 150: after, started after the pause, played its full 100 ms and ended.
  kernel.TaskSleep(150);
  EXPECT_TRUE(audio.IsAudioPlaying(before));
  EXPECT_FALSE(audio.IsAudioPlaying(after));
  audio.PauseAudioSystem();
  // Started while the system is held, so it does not progress despite never being paused itself.
  const tAudioID held = audio.StartAudio("/PX/Bulk/p.ogg", 0, 0);
  kernel.TaskSleep(150);
  EXPECT_TRUE(audio.IsAudioPlaying(held));
  // At clock 450 before is released from PauseAll, but the system pause still holds it.
  audio.ResumeAllAudio();
  kernel.TaskSleep(150);
  EXPECT_TRUE(audio.IsAudioPlaying(before));  // the system still holds it
  audio.ResumeAudioSystem();
  // Both sounds have 0 ms played until the system resumes, so 99 ms leaves each 1 ms short and the
  // next 1 ms ends both.
  kernel.TaskSleep(99);
  EXPECT_TRUE(audio.IsAudioPlaying(before));
  EXPECT_TRUE(audio.IsAudioPlaying(held));
  kernel.TaskSleep(1);
  EXPECT_FALSE(audio.IsAudioPlaying(before));
  EXPECT_FALSE(audio.IsAudioPlaying(held));
  Host::UnfreezeClock();
}
