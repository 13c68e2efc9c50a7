// The sound object against a real audio thread: stream sound fed by the player's thread,
// event sounds decoded on the audio thread, stops racing the callback, and one output at a
// time. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Plovix/Tessel/Host/AudioStreamControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "WaitUntil.h"
#include "sound/SoundObject.h"
#include "sound/SoundTestSupport.h"

namespace Host = Plovix::Tessel::Host;
using namespace std::chrono_literals;

namespace {
const std::vector<unsigned char> kMidi = {'M', 'T', 'h', 'd', 0, 0, 0,    6,    0,  0,   0,    1,    0,    96, 'M', 'T',
                                          'r', 'k', 0,   0,   0, 9, 0x00, 0x90, 60, 100, 0x81, 0x40, 0x80, 60, 0};

class AudioThread : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::ClearCapturedAudioStream();
    SoundRecorder::Get().Clear();
  }
  void TearDown() override { Host::SetAudioStreamThreaded(false); }
};

TEST_F(AudioThread, StreamFedByThePlayerPlaysEveryBufferInOrder) {
  Host::SetAudioStreamThreaded(true, 1024, 2);
  SoundPlayer p;
  SoundObject* so = p.Hub()->mSoundObject;
  ASSERT_EQ(1, p.mTables.sound.OpenStreamSoundDevice(p.Movie()));
  const int kBuffers = 20;
  int pushed = 0;
  ASSERT_TRUE(pxtest::WaitUntil([&] {
    p.Tick();
    if (pushed < kBuffers && pushed - SoundRecorder::Get().Played() < 6) {
      std::vector<int16_t> buf(2048);
      for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<int16_t>(pushed * 1000 + 1 + i % 900);
      EXPECT_EQ(1, p.mTables.sound.PlayStreamSoundBuffer(p.Movie(), buf.data()));
      ++pushed;
    }
    return pushed == kBuffers;
  }));
  p.mTables.sound.PauseSound(p.Movie());
  std::this_thread::sleep_for(5ms);
  p.mTables.sound.ResumeSound(p.Movie());
  p.mTables.sound.CloseStreamSoundDevice(p.Movie());
  ASSERT_TRUE(pxtest::WaitUntil([&] {
    p.Tick();
    return so->mPlatformOpen == 0;
  }));
  // The buffers the callbacks took, in order; the other callbacks wrote silence.
  std::vector<int16_t> pcm = Host::CapturedAudioStream();
  std::vector<int> answers = Host::AudioStreamAnswers();
  int next = 0;
  for (size_t c = 0; c < answers.size(); ++c) {
    if (answers[c] != 1) continue;
    ASSERT_LT(next, kBuffers);
    for (size_t i = 0; i < 2048; ++i) ASSERT_EQ(static_cast<int16_t>(next * 1000 + 1 + i % 900), pcm[c * 2048 + i]);
    ++next;
  }
  EXPECT_EQ(kBuffers, next);
  EXPECT_EQ(0, answers.back());
}

TEST_F(AudioThread, MidiEventSoundDecodedOnTheAudioThread) {
  Host::SetAudioStreamThreaded(true, 1024, 8);
  SoundPlayer p;
  ASSERT_EQ(1, p.mTables.sound.PlaySound(p.Movie(), const_cast<unsigned char*>(kMidi.data()), kMidi.size(), 2));
  ASSERT_TRUE(pxtest::WaitUntil([] { return SoundRecorder::Get().Events().size() == 2; }));
  EXPECT_EQ((std::vector<int>{0, 1}), SoundRecorder::Get().Events());
  ASSERT_TRUE(pxtest::WaitUntil([&] {
    p.Tick();
    return p.Hub()->mSoundObject->mPlatformOpen == 0;
  }));
  std::vector<int> answers = Host::AudioStreamAnswers();
  EXPECT_EQ(44, std::count(answers.begin(), answers.end(), 1));
}

// Stops and new plays from the player's thread while the audio thread calls back: no
// deadlock, and the object goes away with the stream running.
TEST_F(AudioThread, StopAndPlayAgainWhileTheCallbackRuns) {
  Host::SetAudioStreamThreaded(true, 256, 16);
  SoundPlayer p;
  std::vector<int16_t> buf(2048, 5);
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(1, p.mTables.sound.PlaySound(p.Movie(), const_cast<unsigned char*>(kMidi.data()), kMidi.size(), 50));
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 4));
    if (round % 3 == 0) {
      ASSERT_EQ(1, p.mTables.sound.OpenStreamSoundDevice(p.Movie()));
      p.mTables.sound.PlayStreamSoundBuffer(p.Movie(), buf.data());
      p.Tick();
    }
    p.mTables.sound.StopSound(p.Movie());
  }
  ASSERT_EQ(1, p.mTables.sound.OpenStreamSoundDevice(p.Movie()));
  for (int i = 0; i < 4; ++i) p.mTables.sound.PlayStreamSoundBuffer(p.Movie(), buf.data());
  std::this_thread::sleep_for(5ms);
}

TEST_F(AudioThread, SecondOutputWaitsUntilTheFirstStopsStreaming) {
  // On a frozen clock the second output's wait is a sleep that only this thread's steps end, so
  // the test sees it waiting however long that thread takes to get there.
  Host::FreezeClock(0);
  TesselSound first(nullptr);
  first.Load(nullptr);
  ASSERT_EQ(1, first.OpenDevice(2, 16, 32000, 4096, "/dev/dsp"));
  std::atomic<bool> built{false};
  std::thread second([&] {
    TesselSound later(nullptr);
    built = true;
  });
  EXPECT_TRUE(pxtest::WaitUntil([&] { return built || Host::VirtualSleepers() == 1; }));
  EXPECT_FALSE(built.load());
  first.CloseDevice();
  Plovix::Tessel::CKernelMPI().TaskSleep(10);  // its next look finds the stream stopped
  second.join();
  EXPECT_TRUE(built.load());
  Host::UnfreezeClock();
}
}  // namespace
