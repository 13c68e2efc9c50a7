// Loading a large costume dataset (LoadDset: one read of each file and the relocation pass),
// alone and followed by a bounds-checked walk over every record, beside FlatBuffers reading,
// verifying and walking a buffer of the same content (benchmark only).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include <Sparvo2D/CSceneLoaderDset.h>
#include "BenchDeviceRoot.h"
#include "costume_generated.h"
#include "pxos/DeviceRoot.h"
#include "scene/DsetReader.h"
#include "scene/DsetWriter.h"

namespace {

// 8 levels × 40 components × 25 variations give 8000 variation records.
const int kLevels = 8, kComponents = 40, kVariations = 25;

dsettest::CostumeDesc Content() {
  dsettest::CostumeDesc d;
  // 50 audio entries, each a name and a path.
  for (int a = 0; a < 50; ++a)
    d.audio.push_back({"sound" + std::to_string(a), "sounds/s" + std::to_string(a) + ".wav"});
  for (int l = 0; l < kLevels; ++l) {
    // Level sizes run from 50 to 400, so all of them fit the uint16_t cast used for FlatBuffers.
    dsettest::CostumeDesc::Level level{50 * (l + 1), "art/lod" + std::to_string(l) + ".png", {}};
    for (int c = 0; c < kComponents; ++c) {
      dsettest::CostumeDesc::Component component{"component" + std::to_string(c), {}};
      for (int v = 0; v < kVariations; ++v)
        component.variations.push_back({"variation" + std::to_string(v), {v, c, v + 10, c + 10}, {v + 5, c + 5}});
      level.components.push_back(component);
    }
    d.levels.push_back(level);
  }
  return d;
}

std::vector<uint8_t> FlatBuffer(const dsettest::CostumeDesc& d) {
  // FlatBuffers builds from the inside out: every string and vector has to be created before the
  // table that refers to it, so each loop finishes its children first.
  flatbuffers::FlatBufferBuilder fb;
  std::vector<flatbuffers::Offset<benchfb::Level>> levels;
  for (const auto& level : d.levels) {
    std::vector<flatbuffers::Offset<benchfb::Component>> components;
    for (const auto& component : level.components) {
      std::vector<flatbuffers::Offset<benchfb::Variation>> variations;
      for (const auto& v : component.variations)
        variations.push_back(benchfb::CreateVariation(fb, fb.CreateString(v.name), v.rect[0] << 16, v.rect[1] << 16,
                                                      v.rect[2] << 16, v.rect[3] << 16, v.reg[0] << 16,
                                                      v.reg[1] << 16));
      components.push_back(benchfb::CreateComponent(fb, fb.CreateString(component.name), fb.CreateVector(variations)));
    }
    levels.push_back(benchfb::CreateLevel(fb, static_cast<uint16_t>(level.size), fb.CreateVector(components),
                                          fb.CreateString(level.texture)));
  }
  std::vector<flatbuffers::Offset<benchfb::Audio>> audio;
  for (const auto& a : d.audio)
    audio.push_back(benchfb::CreateAudio(fb, fb.CreateString(a.name), fb.CreateString(a.uri)));
  fb.Finish(benchfb::CreateCostume(fb, fb.CreateVector(levels), fb.CreateVector(audio)));
  // The finished bytes are copied out because the builder owns its buffer and is destroyed on
  // return.
  return std::vector<uint8_t>(fb.GetBufferPointer(), fb.GetBufferPointer() + fb.GetSize());
}

struct Files {
  std::string dset;
  // Both paths are logical; the byte counts feed SetBytesProcessed.
  std::string flat;  // logical path
  size_t dsetBytes = 0, flatBytes = 0;
};

const Files& Prepare() {
  // Function-local statics keep the device root and the files alive across all benchmarks and
  // build them on the first call only; until then dset is empty.
  static benchroot::DeviceRoot root;
  static Files files;
  if (files.dset.empty()) {
    const dsettest::CostumeDesc d = Content();
    const dsettest::DsetWriter w = dsettest::CostumeDset(d);
    benchroot::WriteDeviceFile("/bench/costume.dsetBin", std::string(w.bytes.begin(), w.bytes.end()));
    std::string list;
    // Each link offset is written as four raw bytes in host byte order.
    for (uint32_t at : w.links) list.append(reinterpret_cast<const char*>(&at), 4);
    benchroot::WriteDeviceFile("/bench/costume.relinkBin", list);
    const std::vector<uint8_t> flat = FlatBuffer(d);
    benchroot::WriteDeviceFile("/bench/costume.bin", std::string(flat.begin(), flat.end()));
    // Members in order: dset path, flat path, dset size, flat size.
    files = {"/bench/costume.dsetBin", "/bench/costume.bin", w.bytes.size(), flat.size()};
  }
  return files;
}

// Every record of the costume through the checked reader; false on the first bad one.
bool WalkDset(const tDsetFile& f, int64_t& sum) {
  const CDsetReader& r = f.reader;
  uint32_t levels = 0, audio = 0, levelAt = 0, audioAt = 0;
  // Root record: level count at +0, 16-byte level records through +4, audio count at +8, 8-byte
  // audio records through +12.
  if (!r.U32(f.root, levels) || !r.U32(f.root + 8, audio) || !r.Array(f.root + 4, levels, 16, levelAt) ||
      !r.Array(f.root + 12, audio, 8, audioAt))
    return false;
  Glib::ustring s;
  for (uint32_t i = 0; i < audio; ++i)
    if (!r.String(audioAt + 8 * i, s) || !r.String(audioAt + 8 * i + 4, s)) return false;
  for (uint32_t l = 0; l < levels; ++l) {
    uint16_t size = 0;
    uint32_t count = 0, first = 0;
    const uint32_t at = levelAt + 16 * l;
    // Level record: U16 at +0, component count at +4, 12-byte components through +8, string at
    // +12.
    if (!r.U16(at, size) || !r.U32(at + 4, count) || !r.Array(at + 8, count, 12, first) || !r.String(at + 12, s))
      return false;
    for (uint32_t c = 0; c < count; ++c) {
      uint32_t variations = 0, vfirst = 0;
      const uint32_t cat = first + 12 * c;
      // Component record: string at +0, variation count at +4, 28-byte variations through +8.
      if (!r.String(cat, s) || !r.U32(cat + 4, variations) || !r.Array(cat + 8, variations, 28, vfirst)) return false;
      for (uint32_t v = 0; v < variations; ++v) {
        const uint32_t vat = vfirst + 28 * v;
        if (!r.String(vat, s)) return false;
        // A variation is a string plus six Fixed values at +4 through +24, which is 4 + 6 × 4 = 28
        // bytes.
        for (int k = 0; k < 6; ++k) {
          tFixed value;
          if (!r.Fixed(vat + 4 + 4 * k, value)) return false;
          // Summing the raw values keeps every read live.
          sum += value.raw();
        }
      }
    }
  }
  return true;
}

void BM_LoadDset(benchmark::State& state) {
  const Files& files = Prepare();
  for (auto _ : state) {
    void* root = nullptr;
    boost::shared_array<unsigned char> blob = CSceneLoaderDset::LoadDset(files.dset, root);
    // SkipWithError marks the run as failed; the loop ends at its next check.
    if (!blob) state.SkipWithError("LoadDset failed");
    benchmark::DoNotOptimize(root);
  }
  // Bytes processed use the dset file size, so MB/s compares with the FlatBuffers run, which
  // counts its own file size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.dsetBytes));
}

void BM_LoadDsetAndWalk(benchmark::State& state) {
  const Files& files = Prepare();
  for (auto _ : state) {
    tDsetFile f;
    int64_t sum = 0;
    if (!LoadDsetFile(files.dset, f) || !WalkDset(f, sum)) state.SkipWithError("walk failed");
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.dsetBytes));
}

void BM_FlatBuffersReadVerifyWalk(benchmark::State& state) {
  const Files& files = Prepare();
  const std::string host = pxos::HostPath(files.flat);
  for (auto _ : state) {
    std::ifstream in(host, std::ios::binary);
    // The whole file is read into memory each iteration, so the read is timed as LoadDset's is.
    const std::vector<uint8_t> buffer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The verifier checks offsets and sizes before anything is accessed, as the checked reader
    // does in WalkDset.
    flatbuffers::Verifier verifier(buffer.data(), buffer.size());
    if (!benchfb::VerifyCostumeBuffer(verifier)) state.SkipWithError("verify failed");
    const benchfb::Costume* costume = benchfb::GetCostume(buffer.data());
    int64_t sum = 0;
    // String sizes and field values are summed so the compiler cannot drop the accessors.
    for (const auto* a : *costume->audio()) sum += a->name()->size() + a->uri()->size();
    for (const auto* level : *costume->levels()) {
      sum += level->size() + level->texture()->size();
      for (const auto* component : *level->components()) {
        sum += component->name()->size();
        for (const auto* v : *component->variations())
          sum += v->name()->size() + v->left() + v->top() + v->right() + v->bottom() + v->reg_x() + v->reg_y();
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.flatBytes));
}

}  // namespace

BENCHMARK(BM_LoadDset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadDsetAndWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatBuffersReadVerifyWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
