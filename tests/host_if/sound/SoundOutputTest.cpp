// Sound output and stream sound: the SDK stream's header, the captured PCM against the
// player's buffers, played-buffer notifications on the layer's clock, pause, and closing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Plovix/Tessel/Host/AudioStreamControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "library/SIInterface.h"
#include "sound/SoundObject.h"
#include "sound/SoundTestSupport.h"
#include "sound/TesselSound.h"

namespace Host = Plovix::Tessel::Host;

namespace {
// A player buffer whose samples count up from `first`.
std::vector<int16_t> Ramp(size_t samples, int first) {
  // Ramp(3, -1) gives -1, 0, 1, so every captured sample can be traced to its buffer and position.
  std::vector<int16_t> v(samples);
  for (size_t i = 0; i < samples; ++i) v[i] = static_cast<int16_t>(first + static_cast<int>(i));
  return v;
}

// The played rate is the largest of 8000, 16000 and 32000 not above the request, with 8000 for
// anything lower. For example, 22050 plays at 16000 and 48000 at 32000.
TEST(TesselSound, RateClampAndStreamHeader) {
  struct {
    int requested, played;
  } rates[] = {{22050, 16000}, {44100, 32000}, {11025, 8000},  {0, 8000},      {16000, 16000},
               {32000, 32000}, {16001, 16000}, {31999, 16000}, {48000, 32000}, {8000, 8000}};
  for (auto& r : rates) {
    TesselSound out(nullptr);
    out.Load("ignored");
    ASSERT_EQ(1, out.OpenDevice(1, 16, r.requested, 2048, "/dev/dsp"));
    // The bit rate follows the request, not the clamped rate: 22050 gives 352800 while the stream
    // runs at 16000.
    EXPECT_EQ(r.requested * 16, out.mBitRate) << "bit rate from the requested rate";
    auto start = Host::AudioStreamStarts().back();
    EXPECT_EQ(r.played, start.header.sampleRate) << r.requested;
    EXPECT_EQ(1, start.header.type);
    EXPECT_EQ(2048u, start.header.dataSize);
    // The stream starts without a buffer of its own, at volume 100, priority 255, centre pan and
    // no listener.
    EXPECT_TRUE(start.nullBuffer);
    EXPECT_EQ(100u, start.volume);
    EXPECT_EQ(255u, start.priority);
    EXPECT_EQ(0, start.pan);
    EXPECT_EQ(nullptr, start.listener);
    EXPECT_EQ(1, out.CloseDevice());
  }
}

TEST(TesselSound, BadDataIsRefusedAndUnloadedCloseFails) {
  TesselSound out(nullptr);
  // Closing a device that was never opened returns 0.
  EXPECT_EQ(0, out.CloseDevice());
  // Cleared first, so the search below sees only messages from these two calls.
  Host::ClearCapturedDebug();
  EXPECT_EQ(0, out.FillSoundBuffer(nullptr, 100));
  char one = 0;
  EXPECT_EQ(0, out.FillSoundBuffer(&one, 0));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("size=0 ):  bad data!\n"));
  // GetRemainingBytes reports -1 when no device is open.
  EXPECT_EQ(-1, out.GetRemainingBytes());
}

TEST(StreamSound, CapturedPcmEqualsThePlayersBuffers) {
  SoundPlayer p;
  SI_SoundControlFncs& t = p.mTables.sound;
  ASSERT_EQ(1, t.OpenStreamSoundDevice(p.Movie()));
  EXPECT_EQ(32000, Host::AudioStreamStarts().back().header.sampleRate);
  // Cleared after opening, so the capture holds only the three buffers and the padding.
  Host::ClearCapturedAudioStream();
  std::vector<int16_t> expected;
  for (int b = 0; b < 3; ++b) {
    // The ramps start at -4000, -1000 and 2000, so each buffer is distinct. Each is 2048 samples =
    // 4096 bytes.
    std::vector<int16_t> buf = Ramp(2048, b * 3000 - 4000);  // 1024 stereo frames
    ASSERT_EQ(1, t.PlayStreamSoundBuffer(p.Movie(), buf.data()));
    expected.insert(expected.end(), buf.begin(), buf.end());
  }
  // Each 1024-frame callback consumes exactly one whole buffer and reports 1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(1, Host::PumpAudioStream(1024));
  // Nothing queued: the callback pads with silence.
  EXPECT_EQ(2, Host::PumpAudioStream(1024));
  std::vector<int16_t> got = Host::CapturedAudioStream();
  // 3 × 2048 queued samples plus 2048 samples of zero padding from the fourth callback.
  ASSERT_EQ(expected.size() + 2048, got.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin()));
  EXPECT_TRUE(std::all_of(got.begin() + expected.size(), got.end(), [](int16_t s) { return s == 0; }));
}

TEST(StreamSound, MonoIsWidenedToStereo) {
  SoundPlayer p;
  p.Hub()->mSoundObject->Initialize(&p.mClient, 0, 1);
  // After re-initialising, one player buffer is 2048 bytes, i.e. 1024 mono samples.
  EXPECT_EQ(2048, p.Hub()->mSoundObject->mBufferSize);
  ASSERT_EQ(1, p.mTables.sound.OpenStreamSoundDevice(p.Movie()));
  Host::ClearCapturedAudioStream();
  std::vector<int16_t> mono = Ramp(1024, -500);
  ASSERT_EQ(1, p.mTables.sound.PlayStreamSoundBuffer(p.Movie(), mono.data()));
  EXPECT_EQ(1, Host::PumpAudioStream(1024));  // 2048 mono bytes fill the 1024 frames asked
  std::vector<int16_t> got = Host::CapturedAudioStream();
  ASSERT_EQ(2048u, got.size());
  // Each mono sample must appear in both the left and right slot of its frame.
  for (size_t i = 0; i < 1024; ++i) {
    ASSERT_EQ(mono[i], got[2 * i]);
    ASSERT_EQ(mono[i], got[2 * i + 1]);
  }
}

// A callback that asks for fewer frames than a buffer holds gets no more than it asked.
TEST(StreamSound, ShortCallbackIsNotOverrun) {
  SoundPlayer p;
  ASSERT_EQ(1, p.mTables.sound.OpenStreamSoundDevice(p.Movie()));
  Host::ClearCapturedAudioStream();
  std::vector<int16_t> buf = Ramp(2048, 1);
  p.mTables.sound.PlayStreamSoundBuffer(p.Movie(), buf.data());
  EXPECT_EQ(1, Host::PumpAudioStream(256));
  std::vector<int16_t> got = Host::CapturedAudioStream();
  // 256 stereo frames are 512 samples, the first 512 of the buffer; nothing beyond them is
  // written.
  ASSERT_EQ(512u, got.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), buf.begin()));
}

TEST(StreamSound, PlayedNotificationsFollowTheClockAndPause) {
  // Clock advances are in microseconds while completion times are in GetTime's milliseconds. This
  // is how 33000 below passes the 32 ms mark.
  Host::FreezeClock(1000000);
  SoundPlayer p;
  SoundObject* so = p.Hub()->mSoundObject;
  ASSERT_EQ(1, p.mTables.sound.OpenStreamSoundDevice(p.Movie()));
  std::vector<int16_t> buf = Ramp(2048, 0);
  for (int i = 0; i < 3; ++i) p.mTables.sound.PlayStreamSoundBuffer(p.Movie(), buf.data());
  for (int i = 0; i < 3; ++i) Host::PumpAudioStream(1024);
  // 4096 bytes at 32000 Hz stereo 16-bit: 32 ms each, queued back to back.
  const unsigned long now = GetTime();
  // Completions fall at now + 32, + 64 and + 96.
  EXPECT_EQ(now + 32, so->mCompletion[0]);
  EXPECT_EQ(now + 96, so->mCompletion[2]);
  // 33 ms passes the first completion but not the second, so one notification follows.
  Host::AdvanceClock(33000);
  p.Tick();
  EXPECT_EQ(1, SoundRecorder::Get().Played());
  p.mTables.sound.PauseSound(p.Movie());
  Host::AdvanceClock(500000);
  p.Tick();  // paused: no notifications
  EXPECT_EQ(1, SoundRecorder::Get().Played());
  p.mTables.sound.ResumeSound(p.Movie());
  // Resuming shifts the pending completion by the 500 ms pause: 64 + 500 = 564.
  EXPECT_EQ(now + 564, so->mCompletion[1]);
  // 33 + 500 + 31 brings the clock to now + 564 exactly, which is not yet enough to report the
  // second buffer.
  Host::AdvanceClock(31000);
  p.Tick();
  EXPECT_EQ(1, SoundRecorder::Get().Played());
  // Two more milliseconds put the clock past the completion, and the second notification arrives.
  Host::AdvanceClock(2000);
  p.Tick();
  EXPECT_EQ(2, SoundRecorder::Get().Played());
}

TEST(StreamSound, CloseDrainsThenStopsFromTheCallback) {
  SoundPlayer p;
  SoundObject* so = p.Hub()->mSoundObject;
  ASSERT_EQ(1, p.mTables.sound.OpenStreamSoundDevice(p.Movie()));
  Host::ClearCapturedAudioStream();
  std::vector<int16_t> buf = Ramp(2048, 0);
  p.mTables.sound.PlayStreamSoundBuffer(p.Movie(), buf.data());
  p.mTables.sound.CloseStreamSoundDevice(p.Movie());
  // Closing with a buffer still queued moves to the closing state instead of stopping at once.
  EXPECT_EQ(SoundObject::kStreamClosing, so->mMode);
  EXPECT_EQ(1, Host::PumpAudioStream(1024));  // what was queued still plays
  EXPECT_EQ(0, Host::PumpAudioStream(1024));  // drained: the callback ends the stream
  // Once the callback has ended the stream, further pumps find none.
  EXPECT_EQ(-1, Host::PumpAudioStream(1024));
  EXPECT_EQ(SoundObject::kIdle, so->mMode);
  p.Tick();
  // The device is released and the buffer count reset only on the tick after the stream ends.
  EXPECT_EQ(0, so->mPlatformOpen);
  EXPECT_EQ(0, so->mBufferCount);
  // The device opens again for the next stream.
  ASSERT_EQ(1, p.mTables.sound.OpenStreamSoundDevice(p.Movie()));
  p.mTables.sound.PlayStreamSoundBuffer(p.Movie(), buf.data());
  EXPECT_EQ(1, Host::PumpAudioStream(1024));
}

TEST(StreamSound, OverrunOverwritesWithAMessageAndClosedDeviceRefuses) {
  SoundPlayer p;
  std::vector<int16_t> buf = Ramp(2048, 0);
  // Before the device is opened, a buffer is refused with 0.
  EXPECT_EQ(0, p.mTables.sound.PlayStreamSoundBuffer(p.Movie(), buf.data()));  // no device yet
  ASSERT_EQ(1, p.mTables.sound.OpenStreamSoundDevice(p.Movie()));
  // Eight buffers are queued with no callback in between. The next slot is then still marked used,
  // so the ninth is accepted (1) but logs the overwrite message.
  for (int i = 0; i < 8; ++i) p.mTables.sound.PlayStreamSoundBuffer(p.Movie(), buf.data());
  Host::ClearCapturedDebug();
  EXPECT_EQ(1, p.mTables.sound.PlayStreamSoundBuffer(p.Movie(), buf.data()));
  EXPECT_NE(std::string::npos,
            Host::CapturedDebugText().find("PlayStreamSoundBuffer: m_fBufferUsed[m_currentBuffer] != 0, i=0: 1\n"));
}

TEST(SoundEntries, CachedSoundsAreNotSupported) {
  SoundPlayer p;
  unsigned long id = 0;
  // CacheSound returns -1 and PlayCachedSound returns 0, so cached sounds are refused.
  EXPECT_EQ(-1, p.mTables.sound.CacheSound(p.Movie(), nullptr, 0, &id));
  EXPECT_EQ(0, p.mTables.sound.PlayCachedSound(p.Movie(), 1, 1));
}

TEST(SoundEntries, UpdateSoundInfoKeepsTheValuesAndAsksForTheFormat) {
  SoundPlayer p;
  unsigned long values[3] = {5, 6, 7};
  // The values are stored as given, and the update triggers exactly one format request.
  p.mLibrary->updateSoundInfo(3, values);
  EXPECT_EQ((std::vector<unsigned long>{5, 6, 7}), p.Hub()->mSoundObject->mSoundInfo);
  EXPECT_EQ(1, SoundRecorder::Get().FormatCalls());
}
}  // namespace
