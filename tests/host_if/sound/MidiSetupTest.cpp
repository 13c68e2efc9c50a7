// Setup of MIDI and melody files: the note list, its times and the rendered samples stay what
// they were for a table of generated files, and hostile files cost work in proportion to their
// events.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MidiFileWriter.h"
#include "PatchSetBuilder.h"
#include "sound/MidiDecomp.h"
#include "sound/PatchManager.h"

namespace {
namespace midisetup {
using midifile::Bytes;
using midifile::File;
using midifile::PutU32;
using midifile::PutVarLen;

// A track writer that drops repeated statuses when asked (running status).
struct Track {
  Bytes bytes;
  bool running;
  unsigned char last = 0;
  void Event(uint32_t delta, unsigned char status, std::initializer_list<unsigned char> data) {
    PutVarLen(bytes, delta);
    if (!running || status != last || status >= 0xF0) bytes.push_back(status);
    if (status < 0xF0) last = status;
    bytes.insert(bytes.end(), data);
  }
  void Tempo(uint32_t delta, uint32_t tempo) {
    Event(delta, 0xFF,
          {0x51, 3, static_cast<unsigned char>(tempo >> 16), static_cast<unsigned char>(tempo >> 8),
           static_cast<unsigned char>(tempo)});
  }
  Bytes End(uint32_t delta) {
    Event(delta, 0xFF, {0x2F, 0});
    return bytes;
  }
};

struct Random {
  uint64_t s;
  uint32_t Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  }
  uint32_t Below(uint32_t n) { return Next() % n; }
};

// Ordinary music made from a seed: overlapping notes of a few keys on a few channels, offs as
// 0x80 or as velocity 0 (some of keys not sounding), tempo changes, the sustain pedal, volume,
// expression, bank and program changes, pressure and pitch bend, sysex and text.
struct Shape {
  const char* name;
  uint64_t seed;
  uint16_t format, division;
  int tracks, events;
  int keys, channels;
  int tempoWeight, pedalWeight;
  bool running;
};

Bytes Generate(const Shape& s) {
  Random r{s.seed};
  std::vector<Bytes> tracks;
  for (int t = 0; t < s.tracks; ++t) {
    Track tr{{}, s.running};
    if (t == 0) tr.Tempo(0, 400000 + r.Below(400000));
    for (int e = 0; e < s.events; ++e) {
      const uint32_t delta = r.Below(4) == 0 ? 0 : r.Below(s.division / 4u);
      const unsigned char ch = static_cast<unsigned char>((t + r.Below(s.channels)) & 15);
      const unsigned char key = static_cast<unsigned char>(60 + r.Below(s.keys));
      const uint32_t pick = r.Below(100);
      if (pick < 35) {
        tr.Event(delta, 0x90 | ch, {key, static_cast<unsigned char>(1 + r.Below(127))});
      } else if (pick < 55) {
        tr.Event(delta, 0x80 | ch, {key, static_cast<unsigned char>(r.Below(128))});
      } else if (pick < 70) {
        tr.Event(delta, 0x90 | ch, {key, 0});
      } else if (pick < 70u + s.tempoWeight) {
        tr.Tempo(delta, 150000 + r.Below(600000));
      } else if (pick < 70u + s.tempoWeight + s.pedalWeight) {
        tr.Event(delta, 0xB0 | ch, {64, static_cast<unsigned char>(r.Below(128))});
      } else {
        switch (r.Below(9)) {
          case 0: tr.Event(delta, 0xB0 | ch, {7, static_cast<unsigned char>(r.Below(128))}); break;
          case 1: tr.Event(delta, 0xB0 | ch, {11, static_cast<unsigned char>(r.Below(128))}); break;
          case 2:
            tr.Event(delta, 0xB0 | ch,
                     {static_cast<unsigned char>(r.Below(2) * 32), static_cast<unsigned char>(r.Below(3))});
            break;
          case 3: tr.Event(delta, 0xC0 | ch, {static_cast<unsigned char>(r.Below(3))}); break;
          case 4: tr.Event(delta, 0xE0 | ch, {0, static_cast<unsigned char>(r.Below(128))}); break;
          case 5: tr.Event(delta, 0xD0 | ch, {static_cast<unsigned char>(r.Below(128))}); break;
          case 6: tr.Event(delta, 0xF0, {3, 0x7E, 0x01, 0xF7}); break;
          case 7: tr.Event(delta, 0xFF, {0x01, 4, 't', 'e', 'x', 't'}); break;
          default: tr.Event(delta, 0xB0 | ch, {121, 0}); break;
        }
      }
    }
    tracks.push_back(tr.End(r.Below(s.division)));
  }
  return File(s.format, s.division, tracks);
}

// A melody file of one or more tracks: notes with gate times, tempo and volume messages.
Bytes Melody(uint64_t seed, int tracks, int events) {
  Random r{seed};
  Bytes f = {'m', 'e', 'l', 'o', 0, 0, 0, 0, 0, 11, 1, 0, static_cast<unsigned char>(tracks),
             'n', 'o', 't', 'e', 0, 2, 0, 1};
  for (int t = 0; t < tracks; ++t) {
    Bytes ev;
    for (int e = 0; e < events; ++e) {
      ev.push_back(static_cast<unsigned char>(r.Below(24)));
      const uint32_t pick = r.Below(10);
      if (pick == 0) {
        ev.insert(ev.end(), {0xFF, static_cast<unsigned char>(0xC0 | (1 + r.Below(6))),
                             static_cast<unsigned char>(40 + r.Below(160))});
      } else if (pick == 1) {
        ev.insert(ev.end(), {0xFF, 0xE2, static_cast<unsigned char>(r.Below(256))});
      } else {
        ev.push_back(static_cast<unsigned char>(r.Below(4) * 64 + r.Below(6)));
        ev.push_back(static_cast<unsigned char>(r.Below(48)));
        ev.push_back(static_cast<unsigned char>(r.Below(256)));
      }
    }
    f.insert(f.end(), {'t', 'r', 'a', 'c'});
    PutU32(f, static_cast<uint32_t>(ev.size()));
    f.insert(f.end(), ev.begin(), ev.end());
  }
  return f;
}

struct Hash {
  uint64_t h = 1469598103934665603ull;
  void Add(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  }
};

// The samples of a whole sound set up in decomp, rendered in windows of the given size through
// the patch set (its one instrument answers bank 0, program 0), and some samples past its end
// for the release tails; their hash, and how many were not zero.
uint64_t RenderThrough(CMidiDecomp* decomp, const CSound& sound, const std::string& set, uint32_t window, uint32_t past,
                       size_t* sounding) {
  CPatchManager* pm = CPatchManager::GetInstance();
  pm->mData = reinterpret_cast<const unsigned char*>(set.data());
  pm->mLength = static_cast<uint32_t>(set.size());
  EXPECT_EQ(1, pm->PreloadInstruments());
  EXPECT_EQ(1, pm->PreloadSamples());
  Hash samples;
  std::vector<short> out(window);
  for (uint32_t done = 0; done < sound.totalSamples + past; done += window) {
    decomp->Decompress(out.data(), window);
    for (short s : out) {
      samples.Add(static_cast<uint16_t>(s), 2);
      *sounding += s != 0;
    }
  }
  CPatchBank::FreeAll();
  pm->mData = nullptr;
  pm->mLength = 0;
  return samples.h;
}

// The setup's whole result: total, then every note field in list order; and separately the
// samples of a full render through a patch set whose one instrument answers bank 0, program 0.
struct Outcome {
  uint64_t notes, samples;
  size_t count;
  size_t sounding;  // non-zero samples: the patch set took part
};

Outcome SetupAndRender(const Bytes& file) {
  CMidiDecomp::drumChannel = 9;
  CMidiDecomp decomp;
  CSound sound{0, file.data(), static_cast<uint32_t>(file.size()), 0};
  decomp.Setup(&sound, false);
  Hash notes;
  notes.Add(sound.totalSamples, 4);
  notes.Add(sound.word250, 4);
  size_t count = 0;
  for (CNoteHolder* h = decomp.mRenderer.mHead; h != nullptr; h = h->next, ++count) {
    const CNote& n = *h->note;
    notes.Add(n.mStart, 4);
    notes.Add(n.mStop, 4);
    notes.Add(n.mKey, 1);
    notes.Add(n.mVelocity, 1);
    notes.Add(n.mVolume, 1);
    notes.Add(n.mReleaseVelocity, 1);
    notes.Add(n.mBank, 2);
    notes.Add(n.mProgram, 1);
    notes.Add(n.mChannel, 1);
    notes.Add(n.mHeld, 1);
    notes.Add(n.mDrum, 1);
    notes.Add(h->channel, 1);
    notes.Add(h->key, 1);
    notes.Add(h->closed, 1);
  }
  std::vector<int16_t> wave(400);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<int16_t>((i * 2654435761u >> 16) & 0x3FFF);
  size_t sounding = 0;
  const uint64_t samples = RenderThrough(&decomp, sound, patchset::PatchSet(wave, 0, true), 1024, 2048, &sounding);
  return {notes.h, samples, count, sounding};
}

// Hashes recorded from the setup before the note and tempo lookups were indexed.
TEST(MidiSetup, SameNotesAndSamplesAsBefore) {
  const Shape shapes[] = {
      // name, seed, format, division, tracks, events, keys, channels, tempo %, pedal %, running status
      {"single track, few keys", 1, 0, 96, 1, 400, 3, 1, 0, 0, true},
      {"single track, tempo changes", 2, 0, 480, 1, 600, 6, 2, 6, 0, true},
      {"pedal and overlapping notes", 3, 0, 192, 1, 800, 2, 1, 2, 8, false},
      {"several tracks, tempo in each", 4, 1, 120, 4, 300, 5, 3, 3, 3, true},
      {"many channels, no running status", 5, 1, 24, 3, 500, 12, 8, 1, 2, false},
      {"long file", 6, 1, 960, 2, 1000, 8, 4, 2, 2, true},
  };
  const struct {
    uint64_t notes, samples;
    size_t count;
  } want[] = {
      {0x4c1350d8970bb4b0ull, 0x4afb06d2d488bef8ull, 129}, {0x40fe93133d90eba7ull, 0xcd2921ab8018d57cull, 204},
      {0xeaedea0dff2d446eull, 0x8f8360bf614f0d56ull, 261}, {0xc693162ee44e6a42ull, 0x34d5719f40a4f724ull, 425},
      {0x50ccc594c3877d43ull, 0x9b1b65b5cf336e21ull, 514}, {0xc27508ec1e50fd66ull, 0x03cd6d055f790ae9ull, 726},
  };
  for (size_t i = 0; i < sizeof shapes / sizeof shapes[0]; ++i) {
    SCOPED_TRACE(shapes[i].name);
    Outcome got = SetupAndRender(Generate(shapes[i]));
    EXPECT_EQ(want[i].count, got.count);
    EXPECT_EQ(want[i].notes, got.notes);
    EXPECT_EQ(want[i].samples, got.samples);
    EXPECT_GT(got.sounding, 0u);
  }
  const struct {
    uint64_t seed;
    int tracks, events;
    uint64_t notes, samples;
    size_t count;
  } melodies[] = {
      {7, 1, 300, 0x4ff4b927245f8ec5ull, 0x914ca66039720c94ull, 241},
      {8, 4, 200, 0xf2d4194545dbecb7ull, 0x3c5d5da4d7e301e4ull, 630},
  };
  for (const auto& m : melodies) {
    SCOPED_TRACE(m.seed);
    Outcome got = SetupAndRender(Melody(m.seed, m.tracks, m.events));
    EXPECT_EQ(m.count, got.count);
    EXPECT_EQ(m.notes, got.notes);
    EXPECT_EQ(m.samples, got.samples);
    EXPECT_GT(got.sounding, 0u);
  }
}
// Every kind of patch a note can sound through: looped and not, 8-bit and 16-bit waves at other
// rates, keys far above and below the unity note, the four envelope stages with their release
// tails cut where they fall silent, an attack longer than short notes; in windows that are and
// are not the audio callback's. Hashes recorded from the renderer that made each note's whole
// buffer at once and walked every note at every window.
TEST(MidiSetup, SamplesThroughEveryKindOfPatchAsBefore) {
  std::string loud, soft, bytes8;
  for (int i = 0; i < 300; ++i) {
    const int16_t a = static_cast<int16_t>(((i * 2654435761u) >> 13 & 0xFFFF) - 32768);
    const int16_t b = static_cast<int16_t>(i % 50 < 25 ? 40 * (i % 25) : -30 * (i % 25));
    loud += patchset::U16(static_cast<uint16_t>(a));
    soft += patchset::U16(static_cast<uint16_t>(b));
    bytes8 += static_cast<char>((i * 37) & 0xFF);
  }
  const struct {
    const char* name;
    std::string set;
  } sets[] = {
      {"looped, loud, no articulation", patchset::PatchSetOf(loud, 0, 16, 22050, patchset::Wsmp(60, 0, 300), "")},
      {"unlooped, soft, envelope", patchset::PatchSetOf(soft, 0, 16, 22050, patchset::Wsmp(64, 0, 0),
                                                        patchset::Articulation(0.01, 0.1, 0.5, 0.05))},
      {"8-bit at 11025 Hz, inner loop, long release",
       patchset::PatchSetOf(bytes8, 0, 8, 11025, patchset::Wsmp(55, 20, 60),
                            patchset::Articulation(0.002, 0.4, 0.1, 0.8))},
      {"16-bit at 44100 Hz, looped, slow attack", patchset::PatchSetOf(soft, 0, 16, 44100, patchset::Wsmp(72, 100, 150),
                                                                       patchset::Articulation(0.3, 0.2, 0.8, 0.02))},
  };
  const Bytes files[] = {
      Generate({"pedal and overlapping notes", 3, 0, 192, 1, 800, 2, 1, 2, 8, false}),
      Generate({"several tracks, tempo in each", 4, 1, 120, 4, 300, 5, 3, 3, 3, true}),
      Generate({"many channels, no running status", 5, 1, 24, 3, 500, 40, 8, 1, 2, false}),
      Melody(8, 4, 200),
  };
  const uint64_t want[4][4] = {
      {0x86d62f23c2163a80ull, 0x86580431f1e817e0ull, 0xb45d62eec7d55840ull, 0xd4f4b22f86bf8080ull},
      {0x841b35faa15634c0ull, 0xa2f5e225f95cc660ull, 0x92da78e8398aed00ull, 0x10a9f23c9ac5bcccull},
      {0xf967fa8677053ddfull, 0x88d39983dc27e417ull, 0x297f4a6763335740ull, 0x9fa8f6631936bbb2ull},
      {0xefa3f82e19d535c0ull, 0xbdbbed91adca0dcdull, 0xf498230ef75b1a80ull, 0x4de765707d02debaull},
  };
  for (size_t s = 0; s < 4; ++s) {
    for (size_t f = 0; f < 4; ++f) {
      SCOPED_TRACE(std::string(sets[s].name) + ", file " + std::to_string(f));
      uint64_t hash = 0;
      for (uint32_t window : {1024u, 1000u}) {
        CMidiDecomp::drumChannel = 9;
        CMidiDecomp decomp;
        CSound sound{0, files[f].data(), static_cast<uint32_t>(files[f].size()), 0};
        decomp.Setup(&sound, false);
        size_t sounding = 0;
        hash = hash * 31 + RenderThrough(&decomp, sound, sets[s].set, window, 44100, &sounding);
        EXPECT_GT(sounding, 0u);
      }
      EXPECT_EQ(want[s][f], hash);
    }
  }
}

// Files that made every event walk the whole note list or tempo map. The work counted is the
// holders and tempo segments looked at; it stays within a small multiple of the events (one
// binary search over the tempo map per note at most), where it grew with their square.
TEST(MidiSetup, HostileFilesCostWorkInProportionToTheirEvents) {
  const uint32_t n = 20000;
  struct Case {
    const char* name;
    Bytes file;
    uint64_t events;
    size_t notes;
  };
  std::vector<Case> cases;
  {
    Track t{{}, false};
    for (uint32_t i = 0; i < n; ++i) t.Event(0, 0x90, {60, 100});
    for (uint32_t i = 0; i < n; ++i) t.Event(1, 0x80, {61, 0});
    cases.push_back({"note-offs of an absent key", File(0, 96, {t.End(0)}), 2 * n, n});
  }
  {
    Track t{{}, true};
    for (uint32_t i = 0; i < n; ++i) t.Event(0, 0x90, {60, 100});
    for (uint32_t i = 0; i < n; ++i) t.Event(1, 0x90, {60, 0});
    cases.push_back({"offs of one key after its ons", File(0, 96, {t.End(0)}), 2 * n, n});
  }
  {
    Track t{{}, false};
    t.Event(0, 0xB0, {64, 127});
    for (uint32_t i = 0; i < n; ++i) t.Event(0, 0x90, {static_cast<unsigned char>(i % 128), 100});
    for (uint32_t i = 0; i < n; ++i) t.Event(1, 0x80, {static_cast<unsigned char>(i % 128), 0});
    for (uint32_t i = 0; i < n; ++i) {
      t.Event(1, 0xB0, {64, 0});
      t.Event(0, 0xB0, {64, 127});
    }
    cases.push_back({"pedal released again and again", File(0, 96, {t.End(0)}), 4 * n, n});
  }
  {
    Track t{{}, false};
    for (uint32_t i = 0; i < n; ++i) t.Tempo(1, 300000 + i);
    for (uint32_t i = 0; i < n; ++i) {
      t.Event(1, 0x90, {60, 100});
      t.Event(0, 0x80, {60, 0});
    }
    cases.push_back({"a tempo at every tick", File(0, 96, {t.End(0)}), 3 * n, n});
  }
  {
    Track tempo{{}, false};
    for (uint32_t i = 0; i < n; ++i) tempo.Tempo(1, 300000 + i);
    std::vector<Bytes> tracks = {tempo.End(0)};
    const uint32_t notes = 2000;
    for (uint32_t i = 0; i < notes; ++i) {
      Track t{{}, false};
      t.Event(n + i, 0x90, {60, 100});
      t.Event(1, 0x80, {60, 0});
      tracks.push_back(t.End(0));
    }
    cases.push_back({"tracks after a long tempo map", File(1, 96, tracks), n + 2 * notes, notes});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMidiDecomp decomp;
    CSound sound{0, c.file.data(), static_cast<uint32_t>(c.file.size()), 0};
    decomp.Setup(&sound, false);
    size_t count = 0;
    for (CNoteHolder* h = decomp.mRenderer.mHead; h != nullptr; h = h->next) ++count;
    EXPECT_EQ(c.notes, count);
    EXPECT_GT(sound.totalSamples, 0u);
    EXPECT_LE(decomp.mRenderer.mScanned + decomp.mTempoScanned, 32 * c.events);
  }
}
}  // namespace midisetup
}  // namespace
