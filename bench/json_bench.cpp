// Parse and write throughput of OZM::Reader / OZM::FastWriter / OZM::StyledWriter beside
// RapidJSON and nlohmann::json, on the same texts: a set shaped like the device's files, larger
// generated documents of a megabyte or more, documents from 1 KiB to 16 MiB and single objects
// of 10 to 300,000 members. Parses also report the peak heap a parsed document takes, pages the
// reader maps counted whole. Arrays built in code, element by element, beside the same with
// RapidJSON. A 16 MiB document parsed on a fresh thread each round, and the memory a process
// keeps once the parsing threads are gone, or once the parse is over on a thread that lives on
// (kept_MiB: resident bytes, each case measured in a process of its own). A document that is one
// long number.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <SparvoJSON/JsonReader.h>
#include <SparvoJSON/JsonValue.h>
#include <SparvoJSON/JsonWriter.h>
#include "../tests/common/JsonDocuments.h"

// Every heap block of the program passes through here: the bytes in use and their peak.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long> gHeapBytes{0};
std::atomic<long> gHeapPeak{0};

void* Counted(void* block) {
  if (block != nullptr) {
    long now = gHeapBytes.fetch_add(static_cast<long>(malloc_usable_size(block)), std::memory_order_relaxed) +
               static_cast<long>(malloc_usable_size(block));
    long peak = gHeapPeak.load(std::memory_order_relaxed);
    while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {}
  }
  return block;
}
void Uncount(void* block) {
  if (block != nullptr) gHeapBytes.fetch_sub(static_cast<long>(malloc_usable_size(block)), std::memory_order_relaxed);
}

// Pieces mapped straight from the system count as heap too: the reader maps its large blocks.
// (The C library's own mappings do not pass through here; its blocks are counted above.)
struct MappedPiece {
  void* at;
  size_t bytes;
};
std::mutex gMappedMutex;
MappedPiece gMapped[256];
size_t gMappedCount = 0;

void CountMapped(void* at, size_t bytes) {
  std::lock_guard<std::mutex> lock(gMappedMutex);
  if (gMappedCount == sizeof(gMapped) / sizeof(gMapped[0])) return;
  gMapped[gMappedCount++] = MappedPiece{at, bytes};
  long now = gHeapBytes.fetch_add(static_cast<long>(bytes)) + static_cast<long>(bytes);
  long peak = gHeapPeak.load();
  while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {}
}

void UncountMapped(void* at) {
  std::lock_guard<std::mutex> lock(gMappedMutex);
  for (size_t i = 0; i < gMappedCount; ++i) {
    if (gMapped[i].at == at) {
      gHeapBytes.fetch_sub(static_cast<long>(gMapped[i].bytes));
      gMapped[i] = gMapped[--gMappedCount];
      return;
    }
  }
}
}  // namespace

extern "C" {
void* malloc(size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size)); }
void* realloc(void* block, size_t size) {
  Uncount(block);
  return Counted(__libc_realloc(block, size));
}
void free(void* block) {
  Uncount(block);
  __libc_free(block);
}
// Seen by the library's calls as malloc is: exported from this program.
__attribute__((visibility("default"))) void* mmap(void* at, size_t bytes, int protection, int flags, int fd,
                                                  off_t offset) {
  void* piece = reinterpret_cast<void*>(syscall(SYS_mmap, at, bytes, protection, flags, fd, offset));
  if (piece != MAP_FAILED && at == nullptr && (flags & MAP_ANONYMOUS) != 0) CountMapped(piece, bytes);
  return piece;
}
__attribute__((visibility("default"))) int munmap(void* at, size_t bytes) {
  UncountMapped(at);
  return static_cast<int>(syscall(SYS_munmap, at, bytes));
}
__attribute__((visibility("default"))) void* mremap(void* at, size_t bytes, size_t wanted, int flags, ...) {
  // Only moves to a place of the kernel's choice pass through here.
  if ((flags & MREMAP_FIXED) != 0) {
    errno = EINVAL;
    return MAP_FAILED;
  }
  void* moved = reinterpret_cast<void*>(syscall(SYS_mremap, at, bytes, wanted, flags));
  if (moved != MAP_FAILED) {
    UncountMapped(at);
    CountMapped(moved, wanted);
  }
  return moved;
}
}

namespace {

// Runs parse() once outside the timing and reports the heap it held at its peak: on a thread of
// its own, which starts without pieces kept from an earlier parse. Then once on this thread, as
// the timed rounds do.
template <typename Parse>
void PeakHeap(benchmark::State& state, Parse parse) {
  long before = gHeapBytes.load();
  gHeapPeak.store(before);
  std::thread(parse).join();
  state.counters["peak_heap"] = static_cast<double>(gHeapPeak.load() - before);
  parse();
}

// 0-3: the sets above; 10 + k: a scene-like document of 1, 16, 256, 4096 and 16384 KiB;
// 20 + k: one object of 10, 1,000, 10,000, 100,000, 300,000 members.
const std::vector<std::string>& Corpus(int which) {
  static std::map<int, std::vector<std::string>> corpora;
  auto found = corpora.find(which);
  if (found != corpora.end()) return found->second;
  std::vector<std::string> docs;
  static const int kMembers[] = {10, 1000, 10000, 100000, 300000};
  if (which == 0) docs = jsondocs::DeviceFiles();
  if (which == 1) docs = {jsondocs::Scene()};
  if (which == 2) docs = {jsondocs::Numbers()};
  if (which == 3) docs = {jsondocs::Texts()};
  static const int kShifts[] = {0, 4, 8, 12, 14};
  if (which >= 10 && which < 15) docs = {jsondocs::SceneOf(size_t(1024) << kShifts[which - 10])};
  if (which >= 20 && which < 25) docs = {jsondocs::ObjectOf(kMembers[which - 20])};
  return corpora[which] = docs;
}

size_t Bytes(const std::vector<std::string>& docs) {
  size_t total = 0;
  for (const auto& d : docs) total += d.size();
  return total;
}

void Label(benchmark::State& state, int which) {
  static const char* names[] = {"device files", "scene", "numbers", "texts"};
  std::string name = which < 4 ? names[which] : which < 20 ? "scene-like" : "object";
  if (which >= 20) name += " of " + std::to_string(std::count(Corpus(which)[0].begin(), Corpus(which)[0].end(), ':'));
  state.SetLabel(name + " " + std::to_string(Bytes(Corpus(which)) / 1024) + " KiB");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(Corpus(which))));
}

void Parse_OZM(benchmark::State& state) {
  const auto& docs = Corpus(static_cast<int>(state.range(0)));
  PeakHeap(state, [&] {
    std::vector<OZM::Value> roots(docs.size());
    for (size_t i = 0; i < docs.size(); ++i)
      OZM::Reader().parse(docs[i].data(), docs[i].data() + docs[i].size(), roots[i]);
  });
  for (auto _ : state) {
    for (const auto& d : docs) {
      OZM::Reader reader;
      OZM::Value root;
      bool ok = reader.parse(d.data(), d.data() + d.size(), root);
      benchmark::DoNotOptimize(ok);
    }
  }
  Label(state, static_cast<int>(state.range(0)));
}

void Parse_RapidJSON(benchmark::State& state) {
  const auto& docs = Corpus(static_cast<int>(state.range(0)));
  PeakHeap(state, [&] {
    std::vector<rapidjson::Document> roots(docs.size());
    for (size_t i = 0; i < docs.size(); ++i) roots[i].Parse(docs[i].data(), docs[i].size());
  });
  for (auto _ : state) {
    for (const auto& d : docs) {
      rapidjson::Document doc;
      doc.Parse(d.data(), d.size());
      benchmark::DoNotOptimize(doc.HasParseError());
    }
  }
  Label(state, static_cast<int>(state.range(0)));
}

void Parse_Nlohmann(benchmark::State& state) {
  const auto& docs = Corpus(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const auto& d : docs) {
      nlohmann::json j = nlohmann::json::parse(d);
      benchmark::DoNotOptimize(j.size());
    }
  }
  Label(state, static_cast<int>(state.range(0)));
}

// Writes every document with a fresh writer of the kind given.
template <class Writer>
void WriteWith_OZM(benchmark::State& state) {
  const auto& docs = Corpus(static_cast<int>(state.range(0)));
  std::vector<OZM::Value> roots(docs.size());
  for (size_t i = 0; i < docs.size(); ++i) OZM::Reader().parse(docs[i], roots[i]);
  for (auto _ : state) {
    for (const auto& root : roots) {
      Writer writer;
      Glib::ustring text = writer.write(root);
      benchmark::DoNotOptimize(text.bytes());
    }
  }
  Label(state, static_cast<int>(state.range(0)));
}

void Write_OZM(benchmark::State& state) { WriteWith_OZM<OZM::FastWriter>(state); }
void WriteStyled_OZM(benchmark::State& state) { WriteWith_OZM<OZM::StyledWriter>(state); }

typedef rapidjson::Writer<rapidjson::StringBuffer> RapidWriter;
typedef rapidjson::PrettyWriter<rapidjson::StringBuffer> RapidPrettyWriter;
void Indent(RapidWriter&) {}
// One item a line, no indent: the styled writer's layout.
void Indent(RapidPrettyWriter& writer) { writer.SetIndent(' ', 0); }

template <class Writer>
void WriteWith_RapidJSON(benchmark::State& state) {
  const auto& docs = Corpus(static_cast<int>(state.range(0)));
  std::vector<rapidjson::Document> roots(docs.size());
  for (size_t i = 0; i < docs.size(); ++i) roots[i].Parse(docs[i].data(), docs[i].size());
  for (auto _ : state) {
    for (const auto& root : roots) {
      rapidjson::StringBuffer buffer;
      Writer writer(buffer);
      Indent(writer);
      root.Accept(writer);
      std::string text(buffer.GetString(), buffer.GetSize());
      benchmark::DoNotOptimize(text.size());
    }
  }
  Label(state, static_cast<int>(state.range(0)));
}

void Write_RapidJSON(benchmark::State& state) { WriteWith_RapidJSON<RapidWriter>(state); }
void WritePretty_RapidJSON(benchmark::State& state) { WriteWith_RapidJSON<RapidPrettyWriter>(state); }

void Write_Nlohmann(benchmark::State& state) {
  const auto& docs = Corpus(static_cast<int>(state.range(0)));
  std::vector<nlohmann::json> roots;
  for (const auto& d : docs) roots.push_back(nlohmann::json::parse(d));
  for (auto _ : state) {
    for (const auto& root : roots) {
      std::string text = root.dump();
      benchmark::DoNotOptimize(text.size());
    }
  }
  Label(state, static_cast<int>(state.range(0)));
}

// An array built in code, as the framework and the script plug-in build theirs: `n` elements
// appended one by one, then each read back by index.
void Build_OZM(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    OZM::Value array(OZM::arrayValue);
    for (int i = 0; i < count; ++i) array.append(OZM::Value(i));
    const OZM::Value& read = array;
    long sum = 0;
    for (int i = 0; i < count; ++i) sum += read[i].asInt();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void Build_RapidJSON(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    rapidjson::Document array(rapidjson::kArrayType);
    for (int i = 0; i < count; ++i) array.PushBack(i, array.GetAllocator());
    long sum = 0;
    for (int i = 0; i < count; ++i) sum += array[static_cast<rapidjson::SizeType>(i)].GetInt();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// One parse of a document that leaves nothing behind: reader and value, or document, are gone.
void ParseOnce_OZM(const std::string& text) {
  OZM::Reader reader;
  OZM::Value root;
  bool ok = reader.parse(text.data(), text.data() + text.size(), root);
  benchmark::DoNotOptimize(ok);
}

void ParseOnce_RapidJSON(const std::string& text) {
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  benchmark::DoNotOptimize(doc.HasParseError());
}

// A document that is one number of `range(0)` MiB of digits, beyond the range of a double:
// its peak heap beside its text, and its time.
void LongNumber_OZM(benchmark::State& state) {
  std::string text(size_t(state.range(0)) << 20, '0');
  text.front() = '[';
  text[1] = '1';
  text.back() = ']';
  PeakHeap(state, [&] { ParseOnce_OZM(text); });
  for (auto _ : state) ParseOnce_OZM(text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// A thread that starts with none of the process's per-thread caches, as a loader thread does.
template <void (*Parse)(const std::string&)>
void FreshThread(benchmark::State& state) {
  const auto& docs = Corpus(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::thread thread([&] {
      for (const auto& d : docs) Parse(d);
    });
    thread.join();
  }
  Label(state, static_cast<int>(state.range(0)));
}

void FreshThread_OZM(benchmark::State& state) { FreshThread<ParseOnce_OZM>(state); }
void FreshThread_RapidJSON(benchmark::State& state) { FreshThread<ParseOnce_RapidJSON>(state); }

long ResidentBytes() {
  long pages = 0, resident = 0;
  FILE* statm = fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  if (fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
  fclose(statm);
  return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

// `count` threads that parse `text` at once, then end.
void ParseOnThreads(void (*parse)(const std::string&), const std::string& text, int count) {
  std::mutex mutex;
  std::condition_variable go;
  bool started = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&] {
      {
        std::unique_lock<std::mutex> lock(mutex);
        go.wait(lock, [&] { return started; });
      }
      parse(text);
    });
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    started = true;
  }
  go.notify_all();
  for (auto& thread : threads) thread.join();
}

const char kKeptOption[] = "--kept=";

// In a process of its own: the resident bytes that one case of parsing leaves behind, printed.
// `what` is "<parser>:<case>", case 0 one thread, 1 eight threads at once, 2 one more thread
// after a first one, 3 this thread, which lives on as the launcher's main thread does.
int KeptChild(const char* what) {
  void (*parse)(const std::string&) = strncmp(what, "ozm:", 4) == 0 ? ParseOnce_OZM : ParseOnce_RapidJSON;
  int which = atoi(strchr(what, ':') + 1);
  const std::string& text = Corpus(14)[0];
  if (which == 2) ParseOnThreads(parse, text, 1);
  long before = ResidentBytes();
  if (which == 3) {
    parse(text);
  } else {
    ParseOnThreads(parse, text, which == 1 ? 8 : 1);
  }
  printf("%ld\n", ResidentBytes() - before);
  return 0;
}

template <bool kOurs>
void Kept(benchmark::State& state) {
  static const char* names[] = {"one thread", "eight threads at once", "one more thread after the first",
                                "a thread that lives on"};
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) {
    state.SkipWithError("no path to this program");
    return;
  }
  self[length] = '\0';
  std::string command =
      std::string("'") + self + "' " + kKeptOption + (kOurs ? "ozm:" : "rapidjson:") + std::to_string(state.range(0));
  double kept = -1;
  for (auto _ : state) {
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr || fscanf(child, "%lf", &kept) != 1) kept = -1;
    if (child != nullptr) pclose(child);
  }
  if (kept < 0) state.SkipWithError("the measuring process failed");
  state.counters["kept_MiB"] = kept / (1 << 20);
  state.SetLabel(std::string(names[state.range(0)]) + ", scene-like 16384 KiB");
}

void Kept_OZM(benchmark::State& state) { Kept<true>(state); }
void Kept_RapidJSON(benchmark::State& state) { Kept<false>(state); }

}  // namespace

// The device set, the large documents, then the growth in size and in members of one object.
void Cases(benchmark::internal::Benchmark* b) {
  b->DenseRange(0, 3)->DenseRange(10, 14)->DenseRange(20, 24)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Parse_OZM)->Apply(Cases);
BENCHMARK(Parse_RapidJSON)->Apply(Cases);
BENCHMARK(Parse_Nlohmann)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Write_OZM)->Apply(Cases);
BENCHMARK(Write_RapidJSON)->Apply(Cases);
BENCHMARK(Write_Nlohmann)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteStyled_OZM)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(WritePretty_RapidJSON)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Build_OZM)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Build_RapidJSON)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LongNumber_OZM)->Arg(64)->Arg(320)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(FreshThread_OZM)->Arg(14)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FreshThread_RapidJSON)->Arg(14)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Kept_OZM)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Kept_RapidJSON)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc == 2 && strncmp(argv[1], kKeptOption, sizeof(kKeptOption) - 1) == 0) {
    return KeptChild(argv[1] + sizeof(kKeptOption) - 1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
