// The note list and mixer: saturation, windows, closing rules, and the empty patch set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "MidiFileWriter.h"
#include "PatchSetBuilder.h"
#include "PeakMemory.h"
#include "sound/MidiDecomp.h"
#include "sound/MidiRenderer.h"
#include "sound/PatchManager.h"

namespace {
// A note with its own samples, as a patch set would have made them.
CNote* NoteWithSamples(uint32_t start, uint32_t stop, int16_t value, uint8_t channel = 0) {
  CNote* n = new CNote(start, 60, 100, 100, 0, 0, channel, false);
  n->mStop = stop;
  n->mBufferBytes = (stop - start) * 2;
  n->mBuffer = static_cast<int16_t*>(MIDI_Malloc(n->mBufferBytes));
  for (uint32_t i = 0; i < stop - start; ++i) n->mBuffer[i] = value;
  return n;
}

TEST(NoteRender, OverlappingNotesMixWithSaturation) {
  CMidiRenderer r;
  r.AddNote(NoteWithSamples(0, 8, 30000), 0);
  r.AddNote(NoteWithSamples(4, 12, 10000), 0);
  r.AddNote(NoteWithSamples(2, 6, -32000, 1), 1);
  r.AddNote(NoteWithSamples(2, 6, -32000, 1), 1);
  std::vector<int16_t> out(10, 0);
  r.Render(out.data(), 0, 10, 255);
  // Each addition saturates, newest note first: -32000 - 32000 stops at -32768 before 30000 comes in.
  EXPECT_EQ((std::vector<int16_t>{30000, 30000, -2768, -2768, 7232, 7232, 32767, 32767, 10000, 10000}), out);
  // Only channel 1 with the filter; the window starts at sample 4.
  std::vector<int16_t> one(4, 0);
  r.Render(one.data(), 4, 8, 1);
  EXPECT_EQ((std::vector<int16_t>{-32768, -32768, 0, 0}), one);
}

TEST(NoteRender, NotesEndedBeforeTheWindowAreDropped) {
  CMidiRenderer r;
  r.AddNote(NoteWithSamples(0, 4, 1), 0);
  r.AddNote(NoteWithSamples(0, 100, 1), 0);
  std::vector<int16_t> out(10, 0);
  r.Render(out.data(), 10, 20, 255);
  ASSERT_NE(nullptr, r.mHead);
  EXPECT_EQ(nullptr, r.mHead->next);
  EXPECT_EQ(100u, r.mHead->note->mStop);
}

// Windows going forward see each note when it is due: a note closed before it began (a later
// track closing an earlier track's note) is dropped once its stop has passed, long before its
// start; a note of a filtered-out channel stays; a note ending where a window starts is dropped
// by the next.
TEST(NoteRender, NotesAreDroppedWhenTheirWindowsComeWhateverTheirOrder) {
  CMidiRenderer r;
  CNote* closedFirst = NoteWithSamples(100, 200, 9);
  closedFirst->mStop = 50;
  r.AddNote(NoteWithSamples(0, 30, 7, 1), 1);
  r.AddNote(closedFirst, 0);
  r.AddNote(NoteWithSamples(10, 40, 5), 0);
  auto count = [&r] {
    size_t n = 0;
    for (CNoteHolder* h = r.mHead; h != nullptr; h = h->next) ++n;
    return n;
  };
  std::vector<int16_t> out(20, 0);
  r.Render(out.data(), 0, 20, 0);
  EXPECT_EQ((std::vector<int16_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}), out);
  std::fill(out.begin(), out.end(), 0);
  r.Render(out.data(), 20, 40, 0);
  EXPECT_EQ(std::vector<int16_t>(20, 5), out);
  std::fill(out.begin(), out.end(), 0);
  r.Render(out.data(), 40, 60, 0);
  EXPECT_EQ(std::vector<int16_t>(20, 0), out);
  EXPECT_EQ(3u, count());
  r.Render(out.data(), 60, 80, 0);
  EXPECT_EQ(std::vector<int16_t>(20, 0), out);
  ASSERT_EQ(1u, count());
  EXPECT_EQ(1, r.mHead->channel);
}

TEST(NoteRender, ClosingFindsTheOpenNoteOfChannelAndKey) {
  CMidiRenderer r;
  r.AddNote(new CNote(0, 60, 100, 100, 0, 0, 0, false), 0);
  r.AddNote(new CNote(10, 60, 100, 100, 0, 0, 1, false), 1);
  EXPECT_EQ(0, r.FindAndCloseNote(61, 0, 50, 0, false));
  EXPECT_EQ(1, r.FindAndCloseNote(60, 0, 50, 33, false));
  EXPECT_EQ(0, r.FindAndCloseNote(60, 0, 60, 0, false));  // already closed
  EXPECT_EQ(1, r.FindAndCloseNote(60, 1, 70, 0, true));   // held: stays open
  EXPECT_EQ(10u, r.mHead->note->mStop);
  EXPECT_EQ(1, r.CloseHeldNotes(1, 90));
  EXPECT_EQ(90u, r.mHead->note->mStop);
  EXPECT_EQ(50u, r.mHead->next->note->mStop);
  EXPECT_EQ(33, r.mHead->next->note->mReleaseVelocity);
  EXPECT_EQ(0, r.CloseHeldNotes(1, 95));
}

// A render drops notes from the list, and a key or channel out of the MIDI range is still a
// note: closing finds what the list holds, and never a dropped note.
TEST(NoteRender, ClosingAfterARenderAndPastTheMidiRange) {
  CMidiRenderer r;
  r.AddNote(new CNote(0, 60, 100, 100, 0, 0, 0, false), 0);
  r.AddNote(new CNote(30, 60, 100, 100, 0, 0, 0, false), 0);
  r.AddNote(new CNote(30, 62, 100, 100, 0, 0, 0, false), 0);
  EXPECT_EQ(1, r.FindAndCloseNote(62, 0, 35, 0, true));
  std::vector<int16_t> out(10, 0);
  r.Render(out.data(), 10, 20, 255);  // the open note at 0 ended before the window
  ASSERT_NE(nullptr, r.mHead->next);
  EXPECT_EQ(nullptr, r.mHead->next->next);
  EXPECT_EQ(1, r.FindAndCloseNote(60, 0, 40, 0, false));
  EXPECT_EQ(40u, r.mHead->next->note->mStop);
  EXPECT_EQ(0, r.FindAndCloseNote(60, 0, 45, 0, false));
  EXPECT_EQ(1, r.CloseHeldNotes(0, 50));
  EXPECT_EQ(50u, r.mHead->note->mStop);

  CMidiRenderer wide;
  wide.AddNote(new CNote(0, 60, 100, 100, 0, 0, 3, false), 3);
  wide.AddNote(new CNote(0, 200, 100, 100, 0, 0, 20, false), 20);
  EXPECT_EQ(1, wide.FindAndCloseNote(200, 20, 9, 0, true));
  EXPECT_EQ(1, wide.CloseHeldNotes(20, 10));
  EXPECT_EQ(10u, wide.mHead->note->mStop);
  EXPECT_EQ(1, wide.FindAndCloseNote(60, 3, 11, 0, false));
  EXPECT_EQ(11u, wide.mHead->next->note->mStop);
}

TEST(PatchManager, NoPatchSetMeansNoInstrumentAndSilentNotes) {
  CPatchManager* pm = CPatchManager::GetInstance();
  EXPECT_EQ(pm, CPatchManager::GetInstance());
  EXPECT_EQ(1, pm->OpenPatchsetFile());
  unsigned long extra = 7;
  uint32_t samples = 0;
  EXPECT_EQ(nullptr, pm->GetPatch(0, 0, 60, 100, 100, false, 1000, &extra, &samples));
  EXPECT_EQ(nullptr, pm->GetPatch(0, 0, 36, 100, 100, true, 1000, &extra, &samples));
  EXPECT_DOUBLE_EQ(1.0, pm->mAttenuation[0]);
  EXPECT_DOUBLE_EQ(0.1, pm->mAttenuation[200]);
  EXPECT_NEAR(1.5849e-5, pm->mAttenuation[960], 1e-8);
  CNote note(0, 60, 100, 100, 0, 0, 0, false);
  note.mStop = 500;
  std::vector<int16_t> out(600, 0);
  EXPECT_EQ(1, CMidiRenderer::Mix(out.data(), 0, 600, &note));
  EXPECT_EQ(nullptr, note.mBuffer);
  EXPECT_EQ(0, CMidiRenderer::Mix(out.data(), 500, 600, &note));
}

TEST(PatchManager, ResamplingHelpers) {
  const int16_t in[4] = {1, 2, 3, 4};
  int16_t up[8] = {};
  Upsample(in, up, 4, 8, 2.0);
  EXPECT_EQ((std::vector<int16_t>{1, 0, 2, 0, 3, 0, 4, 0}), std::vector<int16_t>(up, up + 8));
  int16_t clamp[3] = {};
  Upsample(in, clamp, 4, 3, 1.0);
  EXPECT_EQ((std::vector<int16_t>{1, 2, 4}), std::vector<int16_t>(clamp, clamp + 3));
  int16_t down[6] = {};
  Downsample(in, down, 4, 6, 2.0);
  EXPECT_EQ((std::vector<int16_t>{1, 2, 2, 3, 3, 4}), std::vector<int16_t>(down, down + 6));
  const unsigned char le[4] = {0x34, 0x12, 0x78, 0x56};
  EXPECT_EQ(0x1234, ReadU16(le));
  EXPECT_EQ(0x56781234u, ReadU32(le));
}
}  // namespace

namespace {
TEST(PatchManager, LoadedPatchSetGivesPitchedSamplesWithTheirEnvelope) {
  std::vector<int16_t> wave(100);
  for (int i = 0; i < 100; ++i) wave[i] = static_cast<int16_t>(100 * (i + 1));
  static std::string set;
  set = "junk" + patchset::PatchSet(wave, 0);
  CPatchManager* pm = CPatchManager::GetInstance();
  pm->mData = reinterpret_cast<const unsigned char*>(set.data());
  pm->mLength = static_cast<uint32_t>(set.size());
  ASSERT_EQ(1, pm->PreloadInstruments());
  ASSERT_EQ(1, pm->PreloadSamples());
  ASSERT_EQ(1u, pm->mWaves.size());
  EXPECT_EQ(100u, pm->mWaves[0].samples);
  unsigned long extra = 9;
  uint32_t samples = 0;
  // The unity key: the wave as it is, full gain for the first fifth, then a fade to zero.
  int16_t* same = pm->GetPatch(0, 0, 60, 127, 127, false, 1000, &extra, &samples);
  ASSERT_NE(nullptr, same);
  EXPECT_EQ(1000u, samples);
  EXPECT_EQ(0u, extra);  // no articulation: no release tail
  for (int i = 0; i < 100; ++i) ASSERT_EQ(wave[i], same[i]) << i;
  for (int i = 100; i < 1000; ++i) ASSERT_EQ(0, same[i]) << i;
  MIDI_Free(same);
  // An octave up steps through the wave twice as fast.
  int16_t* up = pm->GetPatch(0, 0, 72, 127, 127, false, 400, &extra, &samples);
  ASSERT_NE(nullptr, up);
  for (int j = 0; j < 50; ++j) ASSERT_EQ(wave[2 * j], up[j]) << j;
  MIDI_Free(up);
  // Another bank falls back to bank zero; the drum bank is empty.
  EXPECT_NE(nullptr, CPatchBank::FindInstrument(5, 0, false));
  EXPECT_EQ(nullptr, CPatchBank::FindInstrument(0, 0, true));
  // A note renders through its patch once one exists: a fifth at full gain, then the fade.
  CNote note(0, 60, 127, 127, 0, 0, 0, false);
  note.mStop = 100;
  std::vector<int16_t> out(100, 0);
  EXPECT_EQ(1, CMidiRenderer::Mix(out.data(), 0, 100, &note));
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(i < 20 ? wave[i] : static_cast<int16_t>(wave[i] * ((100 - i) / 80.0)), out[i]) << i;
  }
  CPatchBank::FreeAll();
}

// The loop records of a wave-sample chunk follow its header, whose size the chunk states: one
// that claims nearly 4 GB must not wrap the bound and send the read 4 GB past the patch set.
TEST(PatchManager, LoopRecordsAreReadOnlyFromInsideTheirChunk) {
  const struct {
    uint32_t headerSize;
    bool read;
  } rows[] = {{20, true}, {21, false}, {0xFFFFFFF0u, false}, {0xFFFFFFFFu, false}};
  CPatchManager* pm = CPatchManager::GetInstance();
  for (const auto& row : rows) {
    // The header's fields, one loop, and its record: size 16, type 0, start 7, length 50.
    const std::string wsmp = patchset::U32(row.headerSize) + patchset::U16(60) + patchset::U16(0) + patchset::U32(0) +
                             patchset::U32(0) + patchset::U32(1) + patchset::U32(16) + patchset::U32(0) +
                             patchset::U32(7) + patchset::U32(50);
    static std::string set;
    set = patchset::PatchSet(std::vector<int16_t>(100, 1), 0, false, "", wsmp);
    pm->mData = reinterpret_cast<const unsigned char*>(set.data());
    pm->mLength = static_cast<uint32_t>(set.size());
    ASSERT_EQ(1, pm->PreloadInstruments());
    CSampleInfo info;
    ASSERT_EQ(1, pm->FindRegion(CPatchBank::FindInstrument(0, 0, false), 60, 100, &info)) << row.headerSize;
    EXPECT_EQ(row.read ? 7u : 0u, info.loopStart) << row.headerSize;
    EXPECT_EQ(row.read ? 50u : 0u, info.loopLength) << row.headerSize;
    CPatchBank::FreeAll();
  }
}

// Time cents of a time in seconds, and one connection block.
int32_t TimeCents(double seconds) { return static_cast<int32_t>(std::lround(78643200.0 * std::log2(seconds))); }
std::string Block(uint16_t source, uint16_t destination, int32_t scale) {
  return patchset::U16(source) + patchset::U16(0) + patchset::U16(destination) + patchset::U16(0) +
         patchset::U32(static_cast<uint32_t>(scale));
}

TEST(PatchManager, ArticulationShapesAttackDecaySustainAndRelease) {
  std::vector<int16_t> wave(100, 10000);
  std::string blocks = Block(0, 0x206, TimeCents(0.01)) + Block(0, 0x207, TimeCents(0.1)) + Block(0, 0x20A, 32768000) +
                       Block(0, 0x209, TimeCents(0.05));
  std::string art = patchset::List("lart", patchset::Chunk("art1", patchset::U32(8) + patchset::U32(4) + blocks));
  static std::string set;
  set = patchset::PatchSet(wave, 0, true, art);
  CPatchManager* pm = CPatchManager::GetInstance();
  pm->mData = reinterpret_cast<const unsigned char*>(set.data());
  pm->mLength = static_cast<uint32_t>(set.size());
  ASSERT_EQ(1, pm->PreloadInstruments());
  ASSERT_EQ(1, pm->PreloadSamples());
  unsigned long extra = 0;
  uint32_t samples = 0;
  const uint32_t duration = 22050 / 2;
  int16_t* out = pm->GetPatch(0, 0, 60, 127, 127, false, duration, &extra, &samples);
  ASSERT_NE(nullptr, out);
  // Release: 0.05 s scaled by |sustain dB + gain dB + 76| / 96 (-6 dB sustain, full gain).
  const double release = 0.05 * std::fabs(20 * std::log10(0.5) + 76) / 96 * 22050;
  EXPECT_EQ(duration + static_cast<uint32_t>(release), samples);
  EXPECT_GT(extra, 0u);
  EXPECT_LE(extra, static_cast<unsigned long>(release));
  EXPECT_EQ(0, out[0]);                        // the attack starts from silence
  EXPECT_NEAR(10000, out[219], 100);           // and reaches full level after 10 ms
  EXPECT_NEAR(5000, out[duration - 1], 10);    // the sustain holds half
  EXPECT_LT(std::abs(out[samples - 1]), 100);  // the release fades out
  for (uint32_t i = 1; i < 220; ++i) ASSERT_GE(out[i], out[i - 1]) << i;
  MIDI_Free(out);
  CPatchBank::FreeAll();
}
}  // namespace

namespace {
// Loads the bytes as the patch set (they must outlive its use).
void LoadPatchSet(const void* data, uint32_t length) {
  CPatchManager* pm = CPatchManager::GetInstance();
  CPatchBank::FreeAll();
  pm->mData = static_cast<const unsigned char*>(data);
  pm->mLength = length;
}
void UnloadPatchSet() {
  CPatchBank::FreeAll();
  CPatchManager::GetInstance()->mData = nullptr;
  CPatchManager::GetInstance()->mLength = 0;
}

// Patch sets of every kind the loaders read: 16-bit and 8-bit waves, looped or not, at 22050
// or another rate, with and without articulation, melodic and drum. Their notes, at several
// keys, velocities and lengths, render sample for sample as they always have (the sum below
// was taken before the loaders' size checks came).
TEST(PatchManager, SoundPatchSetsRenderTheSameNotes) {
  std::vector<int16_t> wave(600);
  for (size_t i = 0; i < wave.size(); ++i)
    wave[i] = static_cast<int16_t>(std::lround(12000 * std::sin(i * 0.21) + 3000 * std::sin(i * 1.3)));
  std::string bytes8(400, '\0');
  for (size_t i = 0; i < bytes8.size(); ++i) bytes8[i] = static_cast<char>(128 + 90 * std::sin(i * 0.17));
  const struct {
    std::string set;
    uint16_t bank;  // the notes' bank (MSB x 128 + LSB)
    bool drum;
  } sets[] = {
      {patchset::PatchSet(wave, 0, true, patchset::Articulation(0.02, 0.4, 0.6, 0.25)), 2, false},
      {patchset::PatchSet(wave, 0, false, patchset::Articulation(0.005, 1.5, 0.0, 0.1)), 0, false},
      {patchset::PatchSet(wave, 0x00000102u, false), 130, false},
      {patchset::PatchSet(wave, 0x80000000u, true, patchset::Articulation(0.001, 0.05, 1.0, 0.5)), 0, true},
      {patchset::PatchSetOf(bytes8, 0, 8, 11025, patchset::Wsmp(64, 100, 250),
                            patchset::Articulation(0.01, 0.3, 0.3, 0.2)),
       0, false},
      {patchset::PatchSetOf(bytes8, 0, 8, 44100, patchset::Wsmp(57, 0, 0), ""), 0, false},
  };
  uint64_t sum = 14695981039346656037u;  // FNV-1a over every sample and length
  auto add = [&sum](uint32_t v) {
    for (int b = 0; b < 4; ++b) sum = (sum ^ ((v >> (8 * b)) & 0xFF)) * 1099511628211u;
  };
  CPatchManager* pm = CPatchManager::GetInstance();
  for (const auto& s : sets) {
    LoadPatchSet(s.set.data(), static_cast<uint32_t>(s.set.size()));
    ASSERT_EQ(1, pm->PreloadInstruments());
    ASSERT_EQ(1, pm->PreloadSamples());
    for (uint8_t key : {30, 57, 60, 64, 79, 100}) {
      for (uint8_t velocity : {20, 100, 127}) {
        for (uint32_t duration : {300u, 5000u, 30000u}) {
          unsigned long extra = 0;
          uint32_t samples = 0;
          int16_t* out = pm->GetPatch(s.bank, 0, key, velocity, 110, s.drum, duration, &extra, &samples);
          ASSERT_NE(nullptr, out) << int{key};
          add(samples);
          add(static_cast<uint32_t>(extra));
          for (uint32_t i = 0; i < samples; ++i) add(static_cast<uint16_t>(out[i]));
          MIDI_Free(out);
        }
      }
    }
  }
  UnloadPatchSet();
  EXPECT_EQ(14166987545590288015u, sum);
}

// Hostile patch sets: a list size that wraps the walk back to where it began, a list whose
// type lies past the patch set's bytes, sizes near 4 GB in every walk. Each is refused or
// read inside its bytes, without looping.
TEST(PatchManager, ListsThatWrapOrEndPastTheBytesAreNotFound) {
  using patchset::Chunk;
  using patchset::List;
  using patchset::U32;
  const std::string sound = patchset::PatchSet(std::vector<int16_t>(100, 1000), 0);
  const struct {
    const char* what;
    std::string bytes;
    uint32_t length;  // the patch set's bytes; any after them must not be read
    int instruments, samples;
  } rows[] = {
      {"a list size that wraps to its own offset", "RIFF" + U32(16) + "DLS LIST" + U32(0xFFFFFFF8u) + "xxxx", 24, 0, 0},
      {"a list size that wraps to the start",
       "RIFF" + U32(28) + "DLS " + Chunk("junk", "abcd") + "LIST" + U32(0xFFFFFFECu) + "xxxx", 36, 0, 0},
      {"a chunk size that wraps", "RIFF" + U32(28) + "DLS junk" + U32(0xFFFFFFF8u) + "xxxx" + List("wvpl", ""), 36, 0,
       0},
      // The last list's header ends with the bytes; its type follows them.
      {"a list type past the end",
       "RIFF" + U32(56) + "DLS " + Chunk("junk", std::string(36, 'j')) + "LIST" + U32(4) + "lins" + List("ins ", ""),
       64, 0, 0},
      {"an instrument list type past the end", "RIFF" + U32(24) + "DLS " + List("lins", "LIST" + U32(4)) + "ins ", 32,
       1, 0},
      {"a sound patch set", sound, static_cast<uint32_t>(sound.size()), 1, 1},
  };
  CPatchManager* pm = CPatchManager::GetInstance();
  for (const auto& row : rows) {
    ASSERT_LE(row.length, row.bytes.size()) << row.what;
    // On the heap exactly as long, where the sanitizer sees a read past them, and followed by
    // the bytes after them, which must make no difference.
    for (size_t held : {size_t{row.length}, row.bytes.size()}) {
      const std::vector<unsigned char> copy(row.bytes.begin(), row.bytes.begin() + held);
      LoadPatchSet(copy.data(), row.length);
      EXPECT_EQ(row.instruments, pm->PreloadInstruments()) << row.what << ", " << held << " bytes held";
      EXPECT_EQ(row.samples, pm->PreloadSamples()) << row.what << ", " << held << " bytes held";
      EXPECT_EQ(row.samples != 0, CPatchBank::FindInstrument(0, 0, false) != nullptr) << row.what;
    }
  }
  UnloadPatchSet();
}

// A sustain level is a fraction of full level: one of 11.0 (or below zero) holds full level
// (or silence), instead of a sample eleven times too loud wrapped to 16 bits.
TEST(PatchManager, SustainLevelsOutsideZeroToOneAreClamped) {
  const struct {
    double sustain;
    int16_t held;
  } rows[] = {{11.0, 10000}, {1.0, 10000}, {0.5, 5000}, {-2.0, 0}};
  CPatchManager* pm = CPatchManager::GetInstance();
  for (const auto& row : rows) {
    const std::string blocks = Block(0, 0x206, TimeCents(0.01)) + Block(0, 0x207, TimeCents(0.1)) +
                               Block(0, 0x20A, static_cast<int32_t>(row.sustain * 65536000)) +
                               Block(0, 0x209, TimeCents(0.05));
    const std::string set = patchset::PatchSet(
        std::vector<int16_t>(100, 10000), 0, true,
        patchset::List("lart", patchset::Chunk("art1", patchset::U32(8) + patchset::U32(4) + blocks)));
    LoadPatchSet(set.data(), static_cast<uint32_t>(set.size()));
    ASSERT_EQ(1, pm->PreloadInstruments());
    ASSERT_EQ(1, pm->PreloadSamples());
    unsigned long extra = 0;
    uint32_t samples = 0;
    int16_t* out = pm->GetPatch(0, 0, 60, 127, 127, false, 22050, &extra, &samples);
    ASSERT_NE(nullptr, out) << row.sustain;
    EXPECT_NEAR(row.held, out[22049], 10) << row.sustain;
    for (uint32_t i = 0; i < samples; ++i) ASSERT_LE(std::abs(out[i]), 10000) << row.sustain << " at " << i;
    MIDI_Free(out);
  }
  UnloadPatchSet();
}
}  // namespace

namespace {
using midifile::Bytes;

// A one-track file of the given note-ons and note-offs (delta ticks from the one before).
struct Events {
  Bytes track;
  void Add(uint32_t delta, unsigned char status, unsigned char key) {
    midifile::PutVarLen(track, delta);
    track.insert(track.end(), {status, key, 100});
  }
  Bytes File() {
    track.insert(track.end(), {0, 0xFF, 0x2F, 0});
    return midifile::File(0, 96, {track});
  }
};

// 64 notes held ten minutes through a looped patch: the first window sounds all of them and
// makes only that window's samples, where it once made each note's whole ten minutes at once
// (1.6 GB, on the audio thread).
TEST(NoteRender, HeldNotesCostTheirWindowNotTheirLength) {
  Events e;
  for (int n = 0; n < 64; ++n)
    e.Add(0, static_cast<unsigned char>(0x90 | (n % 16)), static_cast<unsigned char>(40 + n));
  for (int n = 0; n < 64; ++n) {
    e.Add(n == 0 ? 116100 : 0, static_cast<unsigned char>(0x80 | (n % 16)), static_cast<unsigned char>(40 + n));
  }
  const Bytes file = e.File();
  std::vector<int16_t> wave(300);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<int16_t>(i % 30 < 15 ? 2000 : -2000);
  static std::string set;
  set = patchset::PatchSet(wave, 0, true, patchset::Articulation(0.01, 0.5, 0.5, 0.3));
  CPatchManager* pm = CPatchManager::GetInstance();
  pm->mData = reinterpret_cast<const unsigned char*>(set.data());
  pm->mLength = static_cast<uint32_t>(set.size());
  ASSERT_EQ(1, pm->PreloadInstruments());
  ASSERT_EQ(1, pm->PreloadSamples());
  CMidiDecomp decomp;
  CSound sound{0, file.data(), static_cast<uint32_t>(file.size()), 0};
  decomp.Setup(&sound, false);
  EXPECT_GT(sound.totalSamples, 22050u * 600);
  std::vector<short> out(1024);
  const memtest::PeakGrowth peak;
  for (int w = 0; w < 4; ++w) decomp.Decompress(out.data(), 1024);
  EXPECT_GE(peak.Kb(), 0) << "the peak resident size cannot be measured here";
  EXPECT_LT(peak.Kb(), 4 * 1024);
  size_t sounding = 0;
  for (short s : out) sounding += s != 0;
  EXPECT_GT(sounding, 512u);
  CPatchBank::FreeAll();
  pm->mData = nullptr;
  pm->mLength = 0;
}

// 20000 short notes one after another: each window looks at the notes that start, sound or end
// in it, where it once looked at every note still to come.
TEST(NoteRender, AWindowLooksOnlyAtItsOwnNotes) {
  Events e;
  const int notes = 20000;
  for (int n = 0; n < notes; ++n) {
    e.Add(n == 0 ? 0 : 5, 0x90, static_cast<unsigned char>(60 + n % 12));
    e.Add(5, 0x80, static_cast<unsigned char>(60 + n % 12));
  }
  const Bytes file = e.File();
  CMidiDecomp decomp;
  CSound sound{0, file.data(), static_cast<uint32_t>(file.size()), 0};
  decomp.Setup(&sound, false);
  std::vector<short> out(1024);
  const uint32_t windows = 200;
  for (uint32_t w = 0; w < windows; ++w) decomp.Decompress(out.data(), 1024);
  // A note takes 10 ticks of 114 samples; each is looked at in the windows it meets and once
  // more to be dropped.
  const uint64_t started = windows * 1024 / (10 * 114) + 1;
  EXPECT_LE(decomp.mRenderer.mVisited, 4 * started);
  size_t left = 0;
  for (CNoteHolder* h = decomp.mRenderer.mHead; h != nullptr; h = h->next) ++left;
  EXPECT_GE(left, notes - started);
  EXPECT_LE(left, notes - started + 2);
}
}  // namespace
