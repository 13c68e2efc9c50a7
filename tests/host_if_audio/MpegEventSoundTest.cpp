// MPEG event sounds through the decompressor library the player names: a deterministic fake
// and one over libmpg123, checked against libmpg123 and python3-mutagen on files made with lame.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "FakeSoundCounts.h"
#include "Mpg123Handle.h"
#include "OracleTool.h"
#include "Plovix/Tessel/Host/AudioStreamControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "sound/SoundObject.h"
#include "sound/SoundTestSupport.h"

namespace Host = Plovix::Tessel::Host;

namespace {
// Builds count blocks of 417 bytes, each starting with the same four header bytes and zero-filled
// after them.
std::vector<unsigned char> Frames(int count) {
  std::vector<unsigned char> v(417 * count, 0);
  for (int i = 0; i < count; ++i) std::memcpy(&v[417 * i], "\xFF\xFB\x90\x00", 4);
  return v;
}

// RTLD_NOLOAD finds the library only if it is already loaded, so this gives null until a play has
// bound it.
FakeSoundCounts* FakeCounts() {
  void* lib = dlopen("libfakesnd.so", RTLD_NOW | RTLD_NOLOAD);
  return lib != nullptr ? static_cast<FakeSoundCounts*>(dlsym(lib, "gFakeSoundCounts")) : nullptr;
}

TEST(MpegEventSound, FakeLibraryBoundByNameDecodesEveryBuffer) {
  SoundPlayer p;
  p.mClient.mDecompressorLibrary = "libfakesnd.so";
  std::vector<unsigned char> data = Frames(3);  // 3456 samples: four buffers
  Host::ClearCapturedAudioStream();
  ASSERT_EQ(1, p.mTables.sound.PlaySound(p.Movie(), data.data(), data.size(), 1));
  FakeSoundCounts* counts = FakeCounts();
  ASSERT_NE(nullptr, counts);
  // What the fake recorded from the player's setup call; the data pointer and length must be the
  // caller's own buffer, not a copy.
  EXPECT_EQ(0x1010001u, counts->flags);
  EXPECT_EQ(7, counts->format.rateCode);
  EXPECT_EQ(2, counts->format.sampleSizeCode);
  EXPECT_EQ(2, counts->format.channelCode);
  EXPECT_EQ(data.data(), counts->setup.data);
  EXPECT_EQ(data.size(), counts->setup.length);
  EXPECT_EQ(0u, counts->setup.zero);
  EXPECT_EQ(1u, counts->setup.one);
  // 3456 samples at 1024 stereo frames per callback is 3.375, so four callbacks answer 1 and a
  // fifth answers 0; five callbacks of 2048 values make the captured size.
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 0}), PumpStreamToEnd());
  std::vector<int16_t> pcm = Host::CapturedAudioStream();
  ASSERT_EQ(5u * 2048, pcm.size());
  // Only the first four buffers' 4096 frames are compared, and each sample must appear in both the
  // left and right slot.
  for (long f = 0; f < 4096; ++f) {
    ASSERT_EQ(FakeSoundSample(f), pcm[2 * f]) << f;
    ASSERT_EQ(FakeSoundSample(f), pcm[2 * f + 1]) << f;
  }
  EXPECT_EQ((std::vector<int>{0, 1}), SoundRecorder::Get().Events());
  // The player's own decompressor entries reach the same library.
  FI_StreamSoundInfo mono{5, 2, 1};
  // A second path into the same library: a mono decompressor made through the player's table,
  // whose output starts at sample 0 of the fake's sequence, so out[15] matches
  // FakeSoundSample(15).
  void* instance = p.mTables.sound.CreateSoundDecompressor(p.Movie(), &mono, 7);
  ASSERT_NE(nullptr, instance);
  std::vector<int16_t> out(16);
  EXPECT_EQ(16, p.mTables.sound.DecompressSound(p.Movie(), instance, out.data(), 16));
  EXPECT_EQ(FakeSoundSample(15), out[15]);
  p.mTables.sound.DestroySoundDecompressor(p.Movie(), instance);
  EXPECT_EQ(1, counts->destroys);
}

// A library that stops early ends the sound: nothing undecoded is played, and it finishes.
TEST(MpegEventSound, DecoderThatStopsEarlyEndsTheSound) {
  SoundPlayer p;
  p.mClient.mDecompressorLibrary = "libfakesnd.so";
  std::vector<unsigned char> data = Frames(10);  // 11520 samples announced
  Host::ClearCapturedDebug();
  ASSERT_EQ(1, p.mTables.sound.PlaySound(p.Movie(), data.data(), data.size(), 3));
  // Set after PlaySound returns and before any callback, so the limit governs the buffers the pump
  // pulls.
  FakeCounts()->failAfter = 2;
  // Two buffers, then each play restarts with nothing decoded, and the last one finishes.
  EXPECT_EQ((std::vector<int>{1, 1, 2, 2, 0}), PumpStreamToEnd());
  // The early stop is reported in the captured debug text.
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("Snd Error?...\n"));
  EXPECT_EQ((std::vector<int>{0, 1}), SoundRecorder::Get().Events());
}

// Raw 16-bit samples of a tone, written for lame. The files stay in this process's own device
// root: a fixed name in a shared /tmp is written by every run of the program at once.
std::string MakeMp3(const std::string& name, int rate, int channels, const std::string& extra) {
  // Three quarters of a second of a sine: 32000 Hz mono gives 24000 samples; i / channels is
  // integer division, so both samples of a stereo frame hold the same value.
  const std::string dir = pxtest::Root();
  const std::string raw = dir + "/" + name + ".raw", mp3 = dir + "/" + name + ".mp3";
  std::vector<int16_t> pcm(static_cast<size_t>(rate) * channels * 3 / 4);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(9000 * std::sin(i / channels * 0.07));
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
  std::ostringstream cmd;
  // -r reads raw PCM, -s takes the rate in kHz (32000 becomes 32), mono or joint stereo, fixed 64
  // kbps; extra goes just before the file names.
  cmd << "lame --silent -r -s " << rate / 1000.0 << " --bitwidth 16 --signed --little-endian -m "
      << (channels == 1 ? "m" : "j") << " -b 64 --cbr " << extra << " " << raw << " " << mp3;
  RunOracle(cmd.str());
  return mp3;
}

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file gives an empty vector, which the size check after the call catches.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

TEST(MpegSoundInfo, LameFilesAgainstMutagen) {
  struct {
    const char* name;
    int rate, channels;
    const char* extra;
  } files[] = {{"mono32", 32000, 1, ""},
               {"stereo44", 44100, 2, ""},
               {"mono22", 22050, 1, ""},
               {"tagged", 32000, 2, "--tt title --id3v1-only"},
               {"mono11", 11025, 1, ""}};
  for (auto& f : files) {
    SCOPED_TRACE(f.name);
    std::string path = MakeMp3(f.name, f.rate, f.channels, f.extra);
    std::vector<unsigned char> data = ReadAll(path);
    ASSERT_GT(data.size(), 1000u);
    // The oracle prints the sample rate and channel count on one line, read back as two numbers.
    std::istringstream oracle(RunOracle(std::string(DEBIAN_PYTHON3) +
                                        " -c \"import sys, mutagen.mp3; i = mutagen.mp3.MP3(sys.argv[1]).info; "
                                        "print(i.sample_rate, i.channels)\" " +
                                        path));
    unsigned long rate = 0;
    int channels = 0;
    ASSERT_TRUE(oracle >> rate >> channels);
    unsigned long total = 0, ourRate = 0;
    int ourChannels = 0;
    ASSERT_EQ(1, SoundObject::GetMP3SoundInfo(data.data(), data.size(), &total, &ourRate, &ourChannels));
    EXPECT_EQ(rate, ourRate);
    EXPECT_EQ(channels, ourChannels);
    // The estimate counts every frame at the first frame's length: libmpg123's count of audio
    // frames, give or take the encoder's info frame and the padding bytes.
    mpg123_init();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    ASSERT_EQ(MPG123_OK, mpg123_open(h, path.c_str()));
    mpg123_scan(h);
    const long spf = mpg123_spf(h);
    const off_t frames = mpg123_framelength(h);
    mpg123_close(h);
    mpg123_delete(h);
    // MPEG-1 Layer III frames carry 1152 samples (rates of 32000 and up); the lower-rate MPEG-2
    // and 2.5 frames carry 576.
    EXPECT_EQ(rate >= 32000 ? 1152 : 576, spf);
    // The tolerance is two frames' samples: 2304 at 32000 Hz, 1152 at 22050 or 11025 Hz.
    EXPECT_NEAR(static_cast<double>(frames * spf), static_cast<double>(total), 2 * spf);
  }
}

// The file decoded directly by libmpg123, in the given channel count.
std::vector<int16_t> Mpg123Decode(const std::vector<unsigned char>& data, int channels) {
  mpg123_handle* h = NewMpg123(channels);
  mpg123_open_feed(h);
  mpg123_feed(h, data.data(), data.size());
  std::vector<int16_t> pcm;
  std::vector<int16_t> chunk(4096);
  for (;;) {
    size_t done = 0;
    // mpg123_read takes and returns byte counts, so the chunk's size is doubled and done is halved
    // to get samples.
    int r = mpg123_read(h, chunk.data(), chunk.size() * 2, &done);
    pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + done / 2);
    // Keeps reading through the NEW_FORMAT answer of the first read; ends once the fed data is
    // used up or on an error.
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
  }
  mpg123_delete(h);
  return pcm;
}

TEST(MpegEventSound, RealDecoderPlaysWhatLibmpg123Decodes) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    std::vector<unsigned char> data = ReadAll(MakeMp3(channels == 1 ? "play1" : "play2", 32000, channels, ""));
    std::vector<int16_t> reference = Mpg123Decode(data, channels);
    ASSERT_GT(reference.size(), 10000u);
    SoundPlayer p;
    p.mClient.mDecompressorLibrary = "libmpg123snd.so";
    Host::ClearCapturedAudioStream();
    ASSERT_EQ(1, p.mTables.sound.PlaySound(p.Movie(), data.data(), data.size(), 1));
    std::vector<int> answers = PumpStreamToEnd();
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(0, answers.back());
    std::vector<int16_t> got = Host::CapturedAudioStream();
    // For mono, channels - 1 is 0, so left and right both compare against the same sample: the
    // player must put a mono sound in both output channels.
    const size_t frames = reference.size() / channels;
    // The capture can be longer: the last callback's buffer is filled past the decoded frames.
    ASSERT_GE(got.size() / 2, frames);
    for (size_t f = 0; f < frames; ++f) {
      const int16_t left = reference[f * channels];
      const int16_t right = reference[f * channels + channels - 1];
      ASSERT_EQ(left, got[2 * f]) << f;
      ASSERT_EQ(right, got[2 * f + 1]) << f;
    }
    EXPECT_EQ((std::vector<int>{0, 1}), SoundRecorder::Get().Events());
    // Stopped and cleared so the stereo round starts with no events left from the mono round.
    p.Stop();
    SoundRecorder::Get().Clear();
  }
}
}  // namespace
