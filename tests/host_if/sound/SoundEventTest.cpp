// Event sounds: MIDI files through the sound object (silence of the right length, loops,
// started and finished once), unknown data, and the MPEG frame-header scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Plovix/Tessel/Host/AudioStreamControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "sound/SoundObject.h"
#include "sound/SoundTestSupport.h"

namespace Host = Plovix::Tessel::Host;

namespace {
// Division 96, no tempo: a note off at tick 192 gives 21888 samples, 22 buffers of 1024.
const std::vector<unsigned char> kMidi = {'M', 'T', 'h', 'd', 0, 0, 0,    6,    0,  0,   0,    1,    0,    96, 'M', 'T',
                                          'r', 'k', 0,   0,   0, 9, 0x00, 0x90, 60, 100, 0x81, 0x40, 0x80, 60, 0};

// Builds the expected per-callback results for a sound played `plays` times at `buffers` buffers
// each. For example, Plays(22, 2) gives 22 ones, a 2, 22 more ones, then the final 0: 46 entries
// in all.
std::vector<int> Plays(int buffers, int plays) {
  std::vector<int> v;
  for (int p = 0; p < plays; ++p) {
    if (p > 0) v.push_back(2);  // the callback that restarts the sound writes nothing
    v.insert(v.end(), buffers, 1);
  }
  // The last callback, the one that ends the stream, reports 0.
  v.push_back(0);
  return v;
}

// Loop count 2 with the MIDI data above: 21888 / 1024 = 21.375, rounded up to 22 buffers per play,
// so the whole run pumps 2 × 22 buffers plus one restart callback.
TEST(EventSound, MidiPlaysSilenceOfItsLengthPerLoopAndFinishesOnce) {
  SoundPlayer p;
  Host::ClearCapturedAudioStream();
  ASSERT_EQ(1, p.mTables.sound.PlaySound(p.Movie(), const_cast<unsigned char*>(kMidi.data()), kMidi.size(), 2));
  auto start = Host::AudioStreamStarts().back();
  EXPECT_EQ(32000, start.header.sampleRate);
  // 2048 bytes is 1024 frames × 1 channel × 2 bytes per 16-bit sample.
  EXPECT_EQ(2048u, start.header.dataSize);  // mono 16-bit: 1024 frames
  EXPECT_EQ(1, p.Hub()->mSoundObject->mOutput.mChannels);
  // The started event (0) is recorded as soon as PlaySound returns. The finished event (1) comes
  // only after the stream has ended.
  EXPECT_EQ(std::vector<int>{0}, SoundRecorder::Get().Events());
  EXPECT_EQ(Plays(22, 2), PumpStreamToEnd());
  // Both plays give just one started and one finished event, not one pair per loop.
  EXPECT_EQ((std::vector<int>{0, 1}), SoundRecorder::Get().Events());
  std::vector<int16_t> pcm = Host::CapturedAudioStream();
  EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](int16_t s) { return s == 0; }));
  EXPECT_EQ(SoundObject::kIdle, p.Hub()->mSoundObject->mMode);
  // The platform device stays open until a tick runs after the stream ends. The callback itself
  // does not release it.
  p.Tick();
  EXPECT_EQ(0, p.Hub()->mSoundObject->mPlatformOpen);
}

// A loop count of 0 plays once instead of forever.
TEST(EventSound, LoopCountZeroPlaysOnce) {
  SoundPlayer p;
  // Loop count 0 yields the same single play as loop count 1: no 2 in the sequence.
  ASSERT_EQ(1, p.mTables.sound.PlaySound(p.Movie(), const_cast<unsigned char*>(kMidi.data()), kMidi.size(), 0));
  EXPECT_EQ(Plays(22, 1), PumpStreamToEnd());
  EXPECT_EQ((std::vector<int>{0, 1}), SoundRecorder::Get().Events());
}

TEST(EventSound, PlayWhileStreamingClosesTheStreamFirst) {
  SoundPlayer p;
  ASSERT_EQ(1, p.mTables.sound.OpenStreamSoundDevice(p.Movie()));
  // The id of the stream that OpenStreamSoundDevice started, kept so it can be found again after
  // the MIDI start is appended.
  const uint32_t streamId = Host::AudioStreamStarts().back().id;
  ASSERT_EQ(1, p.mTables.sound.PlaySound(p.Movie(), const_cast<unsigned char*>(kMidi.data()), kMidi.size(), 1));
  // The stream opened first is now second to last, so PlaySound started a new stream after it
  // rather than reusing it.
  EXPECT_EQ(streamId, Host::AudioStreamStarts()[Host::AudioStreamStarts().size() - 2].id);
  EXPECT_FALSE(Plovix::Tessel::CAudioMPI().IsAudioPlaying(streamId));
  EXPECT_EQ(SoundObject::kMidi, p.Hub()->mSoundObject->mMode);
  // And a new play restarts: one started event each.
  ASSERT_EQ(1, p.mTables.sound.PlaySound(p.Movie(), const_cast<unsigned char*>(kMidi.data()), kMidi.size(), 1));
  // Restarting while playing adds a second started event and no finished event for the first play.
  EXPECT_EQ((std::vector<int>{0, 0}), SoundRecorder::Get().Events());
  p.mTables.sound.StopSound(p.Movie());
  EXPECT_EQ(SoundObject::kIdle, p.Hub()->mSoundObject->mMode);
  // After StopSound there is no stream left to pump, which the pump reports as -1.
  EXPECT_EQ(-1, Host::PumpAudioStream(1024));
}

TEST(EventSound, FlsrPlaysNothingAndUnknownDataIsRefused) {
  SoundPlayer p;
  unsigned char flsr[] = {'F', 'L', 'S', 'R', 0, 0};
  // A 6-byte FLSR block is accepted (returns 1) but starts nothing. The mode stays idle and no
  // event is recorded.
  EXPECT_EQ(1, p.mTables.sound.PlaySound(p.Movie(), flsr, sizeof flsr, 3));
  EXPECT_EQ(SoundObject::kIdle, p.Hub()->mSoundObject->mMode);
  unsigned char junk[64] = {1, 2, 3};
  // Unrecognised data and a null, zero-length buffer are both refused with -2.
  EXPECT_EQ(-2, p.mTables.sound.PlaySound(p.Movie(), junk, sizeof junk, 1));
  EXPECT_EQ(-2, p.mTables.sound.PlaySound(p.Movie(), nullptr, 0, 1));
  EXPECT_TRUE(SoundRecorder::Get().Events().empty());
}

TEST(EventSound, MpegWithoutALibraryFailsAndTraces) {
  SoundPlayer p;
  // Three 417-byte frames carrying the same header as the first MPEG-1 layer III case of the table
  // below. This is enough for the frame scan to accept them.
  std::vector<unsigned char> frames(417 * 3, 0);
  for (int i = 0; i < 3; ++i) std::memcpy(&frames[417 * i], "\xFF\xFB\x90\x00", 4);
  p.mClient.mDecompressorLibrary = "libno-such-sound-decoder.so";
  // The scan succeeds but the decoder cannot load, so PlaySound returns 0 and leaves the mode
  // idle.
  EXPECT_EQ(0, p.mTables.sound.PlaySound(p.Movie(), frames.data(), frames.size(), 1));
  EXPECT_EQ(SoundObject::kIdle, p.Hub()->mSoundObject->mMode);
  ASSERT_GE(p.mClient.mTraces.size(), 2u);
  // The trace before last must name the missing library. The last trace is the fixed failure line.
  EXPECT_NE(std::string::npos, p.mClient.mTraces[p.mClient.mTraces.size() - 2].find("libno-such-sound-decoder.so"));
  EXPECT_EQ("Failed to load snd library libno-such-sound-decoder.so\n", p.mClient.mTraces.back());
  FI_StreamSoundInfo format{7, 2, 2};
  // With no library loaded, each decompressor entry returns null or 0 instead of decoding.
  EXPECT_EQ(nullptr, p.mTables.sound.CreateSoundDecompressor(p.Movie(), &format, 0));
  EXPECT_EQ(0, p.mTables.sound.DecompressSound(p.Movie(), nullptr, nullptr, 1024));
  EXPECT_EQ(0, p.mTables.sound.SetupSoundDecompressor(p.Movie(), nullptr, nullptr));
}

// Frames of one header, zero-filled after it.
std::vector<unsigned char> Frames(const char* header, size_t length, int count) {
  std::vector<unsigned char> v(length * count, 0);
  for (int i = 0; i < count; ++i) std::memcpy(&v[length * i], header, 4);
  return v;
}

TEST(MpegSoundInfo, FrameHeaderTable) {
  struct Case {
    const char* name;
    std::vector<unsigned char> data;
    int found;
    unsigned long total, rate;
    int channels;
  };
  // Ten frames followed by a 128-byte block starting with "TAG". The expected total must equal the
  // untagged case, so the block is not counted as a frame.
  std::vector<unsigned char> tagged = Frames("\xFF\xFB\x90\x00", 417, 10);
  std::vector<unsigned char> tag(128, 0);
  std::memcpy(tag.data(), "TAG", 3);
  tagged.insert(tagged.end(), tag.begin(), tag.end());
  // A header followed by six zero bytes, with no header where its frame would end. The scan has to
  // pass over it and still count only the ten real frames.
  std::vector<unsigned char> falseSync = {0xFF, 0xFB, 0x90, 0x00, 0, 0, 0, 0, 0, 0};
  std::vector<unsigned char> real = Frames("\xFF\xFB\x90\x00", 417, 10);
  falseSync.insert(falseSync.end(), real.begin(), real.end());
  // A mixed-case "RiFf" must be rejected like any spelling of RIFF.
  std::vector<unsigned char> riff = Frames("RiFf", 417, 2);
  // A 16-byte ASF header object ahead of valid frames makes the whole buffer rejected.
  std::vector<unsigned char> asf = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                    0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
  std::vector<unsigned char> asfFrames = Frames("\xFF\xFB\x90\x00", 417, 2);
  asf.insert(asf.end(), asfFrames.begin(), asfFrames.end());
  // Each expected total is frames × samples per frame: 10 × 1152 = 11520 for layer III, 6 × 384 =
  // 2304 for layer I, and 5 × 576 = 2880 for MPEG-2.5.
  const std::vector<Case> cases = {
      {"MPEG-1 layer III", Frames("\xFF\xFB\x90\x00", 417, 10), 1, 11520, 44100, 2},
      {"ID3v1 tag not counted", tagged, 1, 11520, 44100, 2},
      {"false sync before the first frame", falseSync, 1, 11520, 44100, 2},
      {"padding", Frames("\xFF\xFB\x92\x00", 418, 4), 1, 4608, 44100, 2},
      {"one frame spanning the data", Frames("\xFF\xFB\x90\x00", 417, 1), 1, 1152, 44100, 2},
      {"MPEG-2 layer III mono", Frames("\xFF\xF3\x80\xC0", 208, 10), 1, 5760, 22050, 1},
      {"MPEG-2.5 layer III", Frames("\xFF\xE3\x48\x40", 288, 5), 1, 2880, 8000, 2},
      {"MPEG-1 layer I", Frames("\xFF\xFF\x10\x00", 32, 6), 1, 2304, 44100, 2},
      {"MPEG-1 layer II", Frames("\xFF\xFD\x84\x00", 384, 3), 1, 3456, 48000, 2},
      {"RIFF in any case", riff, 0, 0, 0, 0},
      {"ASF header object", asf, 0, 0, 0, 0},
      {"three bytes", {0xFF, 0xFB, 0x90}, 0, 0, 0, 0},
      {"bit-rate index 15", Frames("\xFF\xFB\xF0\x00", 417, 3), 0, 0, 0, 0},
      {"bit-rate index 0", Frames("\xFF\xFB\x00\x00", 417, 3), 0, 0, 0, 0},
      {"rate index 3", Frames("\xFF\xFB\x9C\x00", 417, 3), 0, 0, 0, 0},
      {"version 01", Frames("\xFF\xEB\x90\x00", 417, 3), 0, 0, 0, 0},
      {"layer 00", Frames("\xFF\xF9\x90\x00", 417, 3), 0, 0, 0, 0},
      {"no second header", Frames("\xFF\xFB\x90\x00", 500, 2), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    unsigned long total = 0, rate = 0;
    int channels = 0;
    EXPECT_EQ(c.found, SoundObject::GetMP3SoundInfo(c.data.data(), c.data.size(), &total, &rate, &channels)) << c.name;
    // When nothing is found, the outputs are not checked, so only the 0 return matters for those
    // cases.
    if (!c.found) continue;
    EXPECT_EQ(c.total, total) << c.name;
    EXPECT_EQ(c.rate, rate) << c.name;
    EXPECT_EQ(c.channels, channels) << c.name;
  }
}
}  // namespace
