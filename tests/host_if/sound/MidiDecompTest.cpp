// MIDI and melody decoding: note times on the 22050 Hz clock against fixtures written with
// mido, hand-made melody files, the tables, and damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "OracleTool.h"
#include "sound/MidiDecomp.h"

namespace {
struct NoteRow {
  int channel, key;
  uint32_t start, stop;
  int bank, program, velocity, volume;
  bool operator==(const NoteRow& o) const {
    return channel == o.channel && key == o.key && start == o.start && stop == o.stop && bank == o.bank &&
           program == o.program && velocity == o.velocity && volume == o.volume;
  }
};
std::ostream& operator<<(std::ostream& os, const NoteRow& n) {
  return os << "ch" << n.channel << " key" << n.key << " [" << n.start << "," << n.stop << ") bank" << n.bank << " prog"
            << n.program << " vel" << n.velocity << " vol" << n.volume;
}

struct Parsed {
  uint32_t total;
  uint32_t word250;
  std::vector<NoteRow> notes;  // oldest first
};

Parsed Parse(const std::vector<unsigned char>& bytes) {
  CMidiDecomp decomp;
  CSound sound{0, bytes.data(), static_cast<uint32_t>(bytes.size()), 0};
  decomp.mChannelFilter = 255;
  EXPECT_EQ(1, decomp.Setup(&sound, false));
  Parsed p{sound.totalSamples, sound.word250, {}};
  for (CNoteHolder* h = decomp.mRenderer.mHead; h != nullptr; h = h->next) {
    const CNote& n = *h->note;
    p.notes.insert(p.notes.begin(),
                   NoteRow{n.mChannel, n.mKey, n.mStart, n.mStop, n.mBank, n.mProgram, n.mVelocity, n.mVolume});
  }
  std::stable_sort(p.notes.begin(), p.notes.end(), [](const NoteRow& a, const NoteRow& b) {
    return a.start != b.start ? a.start < b.start : a.channel != b.channel ? a.channel < b.channel : a.key < b.key;
  });
  return p;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

class MidiFixtures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sDir = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") + "/midi-fixtures-" +
           std::to_string(getpid());
    RunOracle(std::string(DEBIAN_PYTHON3) + " " + HOSTIF_TEST_FIXTURES + "/midi_fixtures.py " + sDir);
  }
  static void Expect(const std::string& name) {
    SCOPED_TRACE(name);
    std::ifstream want(sDir + "/" + name + ".txt");
    ASSERT_TRUE(want.good()) << "mido fixture missing: " << name;
    Parsed expected{0, 250, {}};
    std::string word;
    while (want >> word) {
      if (word == "total") {
        want >> expected.total;
      } else {
        NoteRow n{};
        want >> n.channel >> n.key >> n.start >> n.stop >> n.bank >> n.program >> n.velocity >> n.volume;
        expected.notes.push_back(n);
      }
    }
    Parsed got = Parse(ReadFile(sDir + "/" + name + ".mid"));
    EXPECT_EQ(expected.total, got.total);
    EXPECT_EQ(250u, got.word250);
    EXPECT_EQ(expected.notes, got.notes);
  }
  static std::string sDir;
};
std::string MidiFixtures::sDir;

// Running status, velocity-0 note offs, sysex, text meta, controllers and program changes.
TEST_F(MidiFixtures, FormatZeroWithControllers) { Expect("format0"); }
// A tempo change mid-file: later notes start at the earlier segment's samples plus the new rate.
TEST_F(MidiFixtures, TempoMapAcrossTracks) { Expect("tempo"); }
// Note offs under the pedal leave their notes open until controller 64 drops below 64.
TEST_F(MidiFixtures, SustainPedalHoldsNotes) { Expect("sustain"); }

std::vector<unsigned char> Smf(uint16_t division, const std::vector<unsigned char>& track, uint32_t trackLength) {
  std::vector<unsigned char> f = {'M',
                                  'T',
                                  'h',
                                  'd',
                                  0,
                                  0,
                                  0,
                                  6,
                                  0,
                                  0,
                                  0,
                                  1,
                                  static_cast<unsigned char>(division >> 8),
                                  static_cast<unsigned char>(division)};
  if (trackLength == 0) return f;
  const unsigned char header[] = {'M',
                                  'T',
                                  'r',
                                  'k',
                                  static_cast<unsigned char>(trackLength >> 24),
                                  static_cast<unsigned char>(trackLength >> 16),
                                  static_cast<unsigned char>(trackLength >> 8),
                                  static_cast<unsigned char>(trackLength)};
  f.insert(f.end(), header, header + 8);
  f.insert(f.end(), track.begin(), track.end());
  return f;
}

TEST(MidiDecomp, HeaderOnlyAndDamagedFilesGiveWhatTheyHold) {
  const std::vector<unsigned char> oneNote = {0x00, 0x90, 60, 100, 0x81, 0x40, 0x80, 60, 0};  // off at tick 192
  EXPECT_EQ(0u, Parse(Smf(96, {}, 0)).total);
  // Division 96 without tempo: 114 samples per tick.
  EXPECT_EQ(21888u, Parse(Smf(96, oneNote, oneNote.size())).total);
  // Division 480 with tempo 500000: 22 samples per tick.
  std::vector<unsigned char> tempoFirst = {0x00, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20};
  tempoFirst.insert(tempoFirst.end(), oneNote.begin(), oneNote.end());
  EXPECT_EQ(192u * 22, Parse(Smf(480, tempoFirst, tempoFirst.size())).total);
  // A track claiming more bytes than the file holds is not read.
  EXPECT_TRUE(Parse(Smf(96, oneNote, 1000)).notes.empty());
  // Division 0 names no time: nothing is read (and nothing divides by it).
  Parsed zero = Parse(Smf(0, oneNote, oneNote.size()));
  EXPECT_EQ(0u, zero.total);
  EXPECT_TRUE(zero.notes.empty());
  // Data bytes above 127 as key or velocity stay within the tables.
  const std::vector<unsigned char> wild = {0x00, 0x90, 0xFF, 0xFF};
  Parsed w = Parse(Smf(96, wild, wild.size()));
  ASSERT_EQ(1u, w.notes.size());
  EXPECT_LT(w.notes[0].key, 128);
}

TEST(MidiDecomp, Tables) {
  CMidiDecomp decomp;
  EXPECT_EQ(440000u, CMidiDecomp::freqMap[69]);
  EXPECT_EQ(880000u, CMidiDecomp::freqMap[81]);
  EXPECT_EQ(261626u, CMidiDecomp::freqMap[60]);
  EXPECT_EQ(8176u, CMidiDecomp::freqMap[0]);
  EXPECT_EQ(12543854u, CMidiDecomp::freqMap[127]);
  EXPECT_DOUBLE_EQ(1.0 / 64, CMidiDecomp::volTable[0]);
  EXPECT_DOUBLE_EQ(1.0, CMidiDecomp::volTable[127]);
  EXPECT_NEAR(0.12706, CMidiDecomp::volTable[64], 1e-5);
  const int bases[16] = {6, 12, 24, 48, 96, 192, 384, 0, 15, 30, 60, 120, 240, 480, 960, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bases[i], TimeBases[i]);
}

// A melody file: "melo" header with the note format, one track of the given events.
std::vector<unsigned char> Melody(const std::vector<unsigned char>& events, uint16_t noteFormat = 0, int tracks = 1) {
  std::vector<unsigned char> sub = {
      'n', 'o', 't', 'e', 0, 2, static_cast<unsigned char>(noteFormat >> 8), static_cast<unsigned char>(noteFormat)};
  uint16_t headerLength = static_cast<uint16_t>(3 + sub.size());
  std::vector<unsigned char> f = {'m',
                                  'e',
                                  'l',
                                  'o',
                                  0,
                                  0,
                                  0,
                                  0,
                                  static_cast<unsigned char>(headerLength >> 8),
                                  static_cast<unsigned char>(headerLength),
                                  1,
                                  0,
                                  1};
  f.insert(f.end(), sub.begin(), sub.end());
  for (int t = 0; t < tracks; ++t) {
    const unsigned char header[] = {'t', 'r', 'a', 'c', 0, 0, 0, static_cast<unsigned char>(events.size())};
    f.insert(f.end(), header, header + 8);
    f.insert(f.end(), events.begin(), events.end());
  }
  return f;
}

TEST(MelodyDecomp, NotesKeysAndTimes) {
  CMidiDecomp::drumChannel = 9;
  // Default tempo 125 and time base 48: 220.5 samples per tick.
  Parsed p = Parse(Melody({0, 0x00, 4, 2, 0x41, 2}));
  ASSERT_EQ(2u, p.notes.size());
  EXPECT_EQ((NoteRow{0, 45, 0, 882, 0, 0, 127, 100}), p.notes[0]);
  EXPECT_EQ((NoteRow{1, 46, 441, 882, 0, 0, 127, 100}), p.notes[1]);
  EXPECT_EQ(882u, p.total);

  // Note format on: velocity from the top six bits, octave shifts by the low two.
  struct {
    unsigned char byte;
    int key;
    int velocity;
  } shifts[] = {{0x80, 45, 64}, {0x81, 57, 64}, {0x82, 21, 64}, {0x83, 33, 64}, {0xFC, 45, 126}};
  for (auto& s : shifts) {
    Parsed q = Parse(Melody({0, 0x00, 2, s.byte}, 1));
    ASSERT_EQ(1u, q.notes.size());
    EXPECT_EQ(s.key, q.notes[0].key) << int(s.byte);
    EXPECT_EQ(s.velocity, q.notes[0].velocity) << int(s.byte);
  }
}

TEST(MelodyDecomp, ExtendedStatusMessages) {
  CMidiDecomp::drumChannel = 9;
  // Tempo 100 with time base 96 (n = 4): 60000/100/96 × 22.05 = 137.8125 samples per tick.
  Parsed tempo = Parse(Melody({0, 0xFF, 0xC4, 100, 8, 0x00, 1}));
  ASSERT_EQ(1u, tempo.notes.size());
  EXPECT_EQ(1102u, tempo.notes[0].start);
  // A tempo message naming time base 0 is ignored, so no division by zero.
  Parsed zeroBase = Parse(Melody({0, 0xFF, 0xC7, 100, 2, 0x00, 1}));
  EXPECT_EQ(441u, zeroBase.notes[0].start);
  // 0xDC: the tick grows by data × 256.
  Parsed jump = Parse(Melody({0, 0xFF, 0xDC, 1, 0, 0x00, 1}));
  EXPECT_EQ(static_cast<uint32_t>(256 * 220.5), jump.notes[0].start);
  // Program and volume of the channel; a program on a source of type 3 is moved up by 64.
  Parsed sound = Parse(
      Melody({0, 0xFF, 0xE0, 5, 0, 0xFF, 0xE2, 10, 0, 0xFF, 0xE1, 0x43, 0, 0xFF, 0xE0, 0x47, 0, 0x00, 1, 0, 0x40, 1}));
  ASSERT_EQ(2u, sound.notes.size());
  EXPECT_EQ(5, sound.notes[0].program);
  EXPECT_EQ(20, sound.notes[0].volume);
  EXPECT_EQ(64 + 7, sound.notes[1].program);
}

// The drum channel set by a melody file stays for later files of the process.
TEST(MelodyDecomp, DrumChannelChangePersists) {
  CMidiDecomp::drumChannel = 9;
  Parsed p = Parse(Melody({0, 0xFF, 0xBA, 0x01 | (1 << 3), 0, 0x40, 1, 0, 0x00, 1}));
  EXPECT_EQ(1, CMidiDecomp::drumChannel);
  ASSERT_EQ(2u, p.notes.size());
  EXPECT_EQ(45, p.notes[0].key);
  EXPECT_EQ(35, p.notes[1].key);
  const std::vector<unsigned char> track = {0x00, 0x91, 40, 100, 0x10, 0x81, 40, 0};
  Parsed midi = Parse(Smf(96, track, track.size()));
  ASSERT_EQ(1u, midi.notes.size());
  CMidiDecomp decomp;
  EXPECT_EQ(1, CMidiDecomp::drumChannel);
}

// More than four tracks address channels past the sixteenth: their events are dropped.
TEST(MelodyDecomp, ChannelsPastSixteenAreIgnored) {
  CMidiDecomp::drumChannel = 9;
  Parsed p = Parse(Melody({0, 0xFF, 0xE2, 0xC0 | 10, 0, 0xC0, 1}, 0, 6));
  EXPECT_EQ(4u, p.notes.size());
  for (auto& n : p.notes) EXPECT_LT(n.channel, 16);
}

TEST(MidiRender, SilenceOfTheRightLengthThenFinished) {
  // One second at 22050 Hz.
  const std::vector<unsigned char> track = {0x00, 0xFF, 0x51, 3,    0x0F, 0x42, 0x40, 0x00,
                                            0x90, 60,   100,  0x83, 0x60, 0x80, 60,   0};
  std::vector<unsigned char> file = Smf(480, track, track.size());
  CMidiDecomp decomp;
  CSound sound{0, file.data(), static_cast<uint32_t>(file.size()), 0};
  decomp.Setup(&sound, false);
  EXPECT_EQ(480u * 45, sound.totalSamples);
  std::vector<short> out(1024, 7);
  long rendered = 0;
  while (rendered < static_cast<long>(sound.totalSamples)) {
    ASSERT_EQ(1024, decomp.Decompress(out.data(), 1024));
    for (short s : out) ASSERT_EQ(0, s);
    rendered += 1024;
  }
  // The next window lies past the note's stop: the note is dropped.
  EXPECT_NE(nullptr, decomp.mRenderer.mHead);
  decomp.Decompress(out.data(), 1024);
  EXPECT_EQ(nullptr, decomp.mRenderer.mHead);
  // A new setup starts rendering from the beginning again.
  decomp.Setup(&sound, false);
  EXPECT_EQ(0u, decomp.mRenderPos);
  EXPECT_NE(nullptr, decomp.mRenderer.mHead);
}
}  // namespace
