// Speed of the graphics driver's runtime beside plain peers: 256x256 RGBA uploads into each
// stored format against a memcpy of the same bytes (the bandwidth ceiling), device-memory
// allocation under a recorded trace against glibc malloc, and name lookups against
// std::unordered_map.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include <tg4/Memory.h>
#include <tg4/NamedHashList.h>
#include <tg4/Texture.h>

namespace {

constexpr int kSide = 256;
// GL_RGBA and GL_UNSIGNED_BYTE, the source layout every upload reads.
constexpr uint32_t kRgba = 0x1908, kUByte = 0x1401;

// 256 x 256 x 4 = 262,144 bytes from a fixed seed, so every run and every benchmark sees the same
// texels. Each byte is the low byte of one generator output.
std::vector<uint8_t> Pixels() {
  std::vector<uint8_t> pixels(kSide * kSide * 4);
  std::mt19937 random(1);
  for (uint8_t& p : pixels) p = uint8_t(random());
  return pixels;
}

void BM_MemcpyCeiling(benchmark::State& state) {
  std::vector<uint8_t> pixels = Pixels(), target(pixels.size());
  for (auto _ : state) {
    memcpy(target.data(), pixels.data(), pixels.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_MemcpyCeiling);

// Level format and type; the caller always hands over GL_RGBA/GL_UNSIGNED_BYTE texels.
void BM_UploadRgba(benchmark::State& state, uint32_t format, uint32_t type) {
  std::vector<uint8_t> pixels = Pixels();
  EGL::TextureLevel level;
  // The level is created once, so only the conversion into it is timed.
  if (!level.Create(format, type, kSide, kSide)) {
    state.SkipWithError("no level");
    return;
  }
  uint32_t sourceFormat = format == 0x8D64 ? format : kRgba;  // ETC1 blocks are copied as they are
  for (auto _ : state) {
    if (!level.CopyBits(pixels.data(), sourceFormat, kUByte, 4, 0, 0, kSide, kSide)) state.SkipWithError("upload");
    benchmark::ClobberMemory();
  }
  // Counted in source bytes, 262,144 per iteration whatever the stored format, so the rate
  // compares directly with the memcpy ceiling.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK_CAPTURE(BM_UploadRgba, A8, 0x1906, kUByte);
BENCHMARK_CAPTURE(BM_UploadRgba, L8, 0x1909, kUByte);
BENCHMARK_CAPTURE(BM_UploadRgba, LA88, 0x190A, kUByte);
BENCHMARK_CAPTURE(BM_UploadRgba, RGB565, 0x8D62, 0x8363);
BENCHMARK_CAPTURE(BM_UploadRgba, RGBA4444, 0x8056, 0x8033);
BENCHMARK_CAPTURE(BM_UploadRgba, RGBA5551, 0x8057, 0x8034);
BENCHMARK_CAPTURE(BM_UploadRgba, RGBA8888_same_layout, 0x8058, kUByte);
BENCHMARK_CAPTURE(BM_UploadRgba, ETC1_blocks, 0x8D64, kUByte);

void BM_GenerateMipmap565(benchmark::State& state) {
  std::vector<uint8_t> pixels = Pixels();
  EGL::Texture* texture = new EGL::Texture;
  // Level 0 is created as RGB565 and filled once; each iteration then rebuilds the smaller levels
  // from it.
  texture->CreateLevel(0, 0, 0x8D62, 0x8363, kSide, kSide)
      ->CopyBits(pixels.data(), kRgba, kUByte, 4, 0, 0, kSide, kSide);
  for (auto _ : state) texture->GenerateMipmap();
  texture->Release();
}
BENCHMARK(BM_GenerateMipmap565);

// A recorded allocation trace: sizes of vertex data, uniforms, shader code and texture levels,
// with frees in the order the objects die. Positive entries allocate, negative ones free slot -n-1.
struct Step {
  // Index into the benchmark's slot array. Each allocation takes the next number, so it stays
  // below the trace length.
  int32_t slot;
  uint32_t size;
  uint32_t align;
  bool alloc;
};
const std::vector<Step>& Trace() {
  // Built once from seed 7. While fewer than 400 blocks are live, an allocation is chosen 52 times
  // in 100, and always when none are live; otherwise a random live block is freed. A size is one
  // of six bases divided by 1 to 4 (e.g. 65536 / 3 = 21845), aligned to 64 one time in four and to
  // 4 otherwise.
  static std::vector<Step> trace = [] {
    std::vector<Step> steps;
    std::mt19937 random(7);
    std::vector<int32_t> live;
    const uint32_t sizes[] = {64, 256, 1024, 4096, 16384, 65536};
    for (int32_t next = 0; steps.size() < 20000;) {
      if (live.size() < 400 && (live.empty() || random() % 100 < 52)) {
        uint32_t size = sizes[random() % 6] / (1 + random() % 4);
        steps.push_back({next, size, random() % 4 == 0 ? 64u : 4u, true});
        live.push_back(next++);
      } else {
        size_t i = random() % live.size();
        steps.push_back({live[i], 0, 0, false});
        live.erase(live.begin() + long(i));
      }
    }
    // Blocks still live after the 20,000 steps are freed at the end, so each pass over the trace
    // leaves nothing allocated.
    for (int32_t slot : live) steps.push_back({slot, 0, 0, false});
    return steps;
  }();
  return trace;
}

void BM_TraceDeviceMemory(benchmark::State& state) {
  const std::vector<Step>& trace = Trace();
  // One entry per trace step is enough, since slot numbers grow by one per allocation.
  std::vector<EGL::MemoryNode*> slots(trace.size());
  for (auto _ : state) {
    for (const Step& s : trace) {
      if (s.alloc) {
        slots[size_t(s.slot)] = EGL::MemoryNode::Malloc(s.size, s.align);
      } else if (slots[size_t(s.slot)] != nullptr) {
        slots[size_t(s.slot)]->Free();
      }
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(trace.size()));
}
BENCHMARK(BM_TraceDeviceMemory);

void BM_TraceGlibcMalloc(benchmark::State& state) {
  const std::vector<Step>& trace = Trace();
  std::vector<void*> slots(trace.size());
  for (auto _ : state) {
    for (const Step& s : trace) {
      if (s.alloc) {
        // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded
        // up: 21845 with alignment 64 becomes 342 x 64 = 21888.
        slots[size_t(s.slot)] = aligned_alloc(s.align, (s.size + s.align - 1) / s.align * s.align);
        benchmark::DoNotOptimize(slots[size_t(s.slot)]);
      } else {
        free(slots[size_t(s.slot)]);
      }
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(trace.size()));
}
BENCHMARK(BM_TraceGlibcMalloc);

constexpr uint32_t kNames = 4096;

// 65,536 lookups from seed 3, each a name from 1 to 4096, so every lookup hits an entry the
// benchmarks set.
std::vector<uint32_t> Lookups() {
  std::vector<uint32_t> names(1 << 16);
  std::mt19937 random(3);
  for (uint32_t& n : names) n = 1 + random() % kNames;
  return names;
}

void BM_NameTableLookup(benchmark::State& state) {
  named_hash_t* table = named_hash_list_create();
  for (uint32_t n = 1; n <= kNames; ++n) named_hash_list_set_data(table, n, reinterpret_cast<void*>(uintptr_t(n)));
  std::vector<uint32_t> names = Lookups();
  for (auto _ : state)
    for (uint32_t n : names) benchmark::DoNotOptimize(named_hash_list_get_data(table, n, 0));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
  named_hash_list_destroy(table, nullptr, nullptr);
}
BENCHMARK(BM_NameTableLookup);

void BM_UnorderedMapLookup(benchmark::State& state) {
  std::unordered_map<uint32_t, void*> map;
  for (uint32_t n = 1; n <= kNames; ++n) map[n] = reinterpret_cast<void*>(uintptr_t(n));
  std::vector<uint32_t> names = Lookups();
  for (auto _ : state)
    for (uint32_t n : names) benchmark::DoNotOptimize(map.find(n)->second);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}
BENCHMARK(BM_UnorderedMapLookup);

}  // namespace

BENCHMARK_MAIN();
