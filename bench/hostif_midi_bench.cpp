// Setup of MIDI files by the platform layer (parsed into its note list) side by side with
// libsmf loading the same bytes into its event lists, on ordinary music and on files whose
// note closing and tempo lookups once walked every note or tempo segment for each event; and
// rendering through a patch set: ordinary music, many notes waiting (each window once walked
// them all), and notes held for minutes (each once made its whole buffer in its first window).
#include <benchmark/benchmark.h>
#include <smf.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "MidiFileWriter.h"
#include "PatchSetBuilder.h"
#include "sound/MidiDecomp.h"
#include "sound/PatchManager.h"

namespace {
using midifile::Bytes;
using midifile::PutVarLen;

struct Track {
  Bytes bytes;
  void Event(uint32_t delta, std::initializer_list<unsigned char> data) {
    PutVarLen(bytes, delta);
    bytes.insert(bytes.end(), data);
  }
  void Tempo(uint32_t delta, uint32_t tempo) {
    Event(delta, {0xFF, 0x51, 3, static_cast<unsigned char>(tempo >> 16), static_cast<unsigned char>(tempo >> 8),
                  static_cast<unsigned char>(tempo)});
  }
  Bytes End() {
    Event(0, {0xFF, 0x2F, 0});
    return bytes;
  }
};

Bytes File(const std::vector<Bytes>& tracks) { return midifile::File(tracks.size() > 1 ? 1 : 0, 96, tracks); }

constexpr uint32_t kEvents = 20000;

// Four tracks of chords and melody: each note ends before the next starts on its key.
const Bytes& Ordinary() {
  static const Bytes file = [] {
    std::vector<Bytes> tracks;
    Track tempo;
    for (int i = 0; i < 16; ++i) tempo.Tempo(i == 0 ? 0 : 384, 400000 + 20000 * i);
    tracks.push_back(tempo.End());
    uint32_t seed = 1;
    for (int t = 0; t < 4; ++t) {
      Track tr;
      for (uint32_t i = 0; i < kEvents / 8; ++i) {
        seed = seed * 1103515245u + 12345u;
        const unsigned char key = static_cast<unsigned char>(48 + (seed >> 16) % 36);
        tr.Event(i % 3 == 0 ? 0 : 12, {static_cast<unsigned char>(0x90 | t), key, 90});
        tr.Event(24 + (seed >> 8) % 48, {static_cast<unsigned char>(0x80 | t), key, 0});
      }
      tracks.push_back(tr.End());
    }
    return File(tracks);
  }();
  return file;
}

const Bytes& AbsentKeyOffs() {
  static const Bytes file = [] {
    Track t;
    for (uint32_t i = 0; i < kEvents; ++i) t.Event(0, {0x90, 60, 100});
    for (uint32_t i = 0; i < kEvents; ++i) t.Event(1, {0x80, 61, 0});
    return File({t.End()});
  }();
  return file;
}

const Bytes& PedalReleases() {
  static const Bytes file = [] {
    Track t;
    t.Event(0, {0xB0, 64, 127});
    for (uint32_t i = 0; i < kEvents; ++i) t.Event(0, {0x90, static_cast<unsigned char>(i % 128), 100});
    for (uint32_t i = 0; i < kEvents; ++i) t.Event(1, {0x80, static_cast<unsigned char>(i % 128), 0});
    for (uint32_t i = 0; i < kEvents; ++i) {
      t.Event(1, {0xB0, 64, 0});
      t.Event(0, {0xB0, 64, 127});
    }
    return File({t.End()});
  }();
  return file;
}

const Bytes& TempoEveryTick() {
  static const Bytes file = [] {
    Track t;
    for (uint32_t i = 0; i < kEvents; ++i) t.Tempo(1, 300000 + i);
    for (uint32_t i = 0; i < kEvents; ++i) {
      t.Event(1, {0x90, 60, 100});
      t.Event(0, {0x80, 60, 0});
    }
    return File({t.End()});
  }();
  return file;
}

void LayerSetup(benchmark::State& state, const Bytes& (*file)()) {
  const Bytes& bytes = file();
  for (auto _ : state) {
    CMidiDecomp decomp;
    CSound sound{0, bytes.data(), static_cast<uint32_t>(bytes.size()), 0};
    decomp.Setup(&sound, false);
    benchmark::DoNotOptimize(sound.totalSamples);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void SmfLoad(benchmark::State& state, const Bytes& (*file)()) {
  const Bytes& bytes = file();
  for (auto _ : state) {
    smf_t* smf = smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size()));
    if (smf == nullptr) {
      state.SkipWithError("libsmf refused the file");
      break;
    }
    benchmark::DoNotOptimize(smf->number_of_tracks);
    smf_delete(smf);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
// 500000 short notes one after another (a 4 MB file).
const Bytes& ManyWaiting() {
  static const Bytes file = [] {
    Track t;
    for (uint32_t i = 0; i < 500000; ++i) {
      const unsigned char key = static_cast<unsigned char>(48 + i % 24);
      t.Event(i == 0 ? 0 : 2, {0x90, key, 90});
      t.Event(2, {0x80, key, 0});
    }
    return File({t.End()});
  }();
  return file;
}

// 64 notes held ten minutes.
const Bytes& HeldMinutes() {
  static const Bytes file = [] {
    Track t;
    for (int n = 0; n < 64; ++n)
      t.Event(0, {static_cast<unsigned char>(0x90 | (n % 16)), static_cast<unsigned char>(40 + n), 100});
    for (int n = 0; n < 64; ++n) {
      t.Event(n == 0 ? 116100 : 0,
              {static_cast<unsigned char>(0x80 | (n % 16)), static_cast<unsigned char>(40 + n), 0});
    }
    return File({t.End()});
  }();
  return file;
}

// A looped wave with an envelope, the patch set's one instrument.
void OpenPatchSet() {
  static const std::string set = [] {
    std::vector<int16_t> wave(300);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<int16_t>((i * 2654435761u >> 16) & 0x1FFF);
    return patchset::PatchSet(wave, 0, true, patchset::Articulation(0.01, 0.5, 0.5, 0.3));
  }();
  CPatchManager* pm = CPatchManager::GetInstance();
  if (pm->mData == reinterpret_cast<const unsigned char*>(set.data())) return;
  pm->mData = reinterpret_cast<const unsigned char*>(set.data());
  pm->mLength = static_cast<uint32_t>(set.size());
  pm->PreloadInstruments();
  pm->PreloadSamples();
}

// The first `windows` audio callbacks (1024 samples each) of a file set up outside the timing.
void LayerRender(benchmark::State& state, const Bytes& (*file)(), int windows) {
  OpenPatchSet();
  const Bytes& bytes = file();
  std::vector<short> out(1024);
  for (auto _ : state) {
    state.PauseTiming();
    CMidiDecomp* decomp = new CMidiDecomp;
    CSound sound{0, bytes.data(), static_cast<uint32_t>(bytes.size()), 0};
    decomp->Setup(&sound, false);
    state.ResumeTiming();
    for (int w = 0; w < windows; ++w) decomp->Decompress(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
    state.PauseTiming();
    delete decomp;
    state.ResumeTiming();
  }
  state.counters["windows"] = benchmark::Counter(static_cast<double>(state.iterations()) * windows,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK_CAPTURE(LayerRender, ordinary, Ordinary, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LayerRender, many_waiting, ManyWaiting, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LayerRender, held_minutes, HeldMinutes, 43)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LayerSetup, ordinary, Ordinary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SmfLoad, ordinary, Ordinary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LayerSetup, absent_key_offs, AbsentKeyOffs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SmfLoad, absent_key_offs, AbsentKeyOffs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LayerSetup, pedal_releases, PedalReleases)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SmfLoad, pedal_releases, PedalReleases)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LayerSetup, tempo_every_tick, TempoEveryTick)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SmfLoad, tempo_every_tick, TempoEveryTick)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
