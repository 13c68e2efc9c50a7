// PX.JSON load and save through the script host, beside nlohmann::json reading and writing the
// same files (both sides replace the file through a synced shadow file, as the device does).
// The script host runs unchecked (values and objects counted, not looked up). The peak memory
// and time of one load of documents large in script values.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "../tests/common/JsonDocuments.h"
#include "../tests/common/PeakMemory.h"
#include "BenchDeviceRoot.h"
#include "ScriptHost.h"
#include "entry/PluginEntry.h"
#include "pxos/DeviceRoot.h"
#include "values/FillJson.h"

namespace {
benchroot::DeviceRoot gRoot;

// Records of mixed members until the compact text reaches `bytes`.
std::string Document(size_t bytes) {
  nlohmann::json doc = nlohmann::json::array();
  size_t size = 2;
  for (int i = 0; size < bytes; ++i) {
    nlohmann::json record = {{"id", i},
                             {"name", "Item number " + std::to_string(i)},
                             {"score", i * 0.5 + 0.25},
                             {"done", i % 2 == 0},
                             {"tags", {"alpha", "beta", i % 7}},
                             {"nested", {{"x", i}, {"y", nullptr}, {"label", "n"}}}};
    size += record.dump().size() + 1;
    doc.push_back(std::move(record));
  }
  return doc.dump();
}

// The file of that size, written once per program.
std::string FileFor(size_t bytes) {
  std::string logical = "/PX/Bulk/Data/bench" + std::to_string(bytes) + ".json";
  if (!std::ifstream(pxos::HostPath(logical)).good()) benchroot::WriteDeviceFile(logical, Document(bytes));
  return logical;
}

struct Plugin {
  Plugin() : host(pxscript::ScriptHost::Checking::Unchecked), record(InitPlugin(nullptr, host.Interface())) {
    host.Attach(record);
  }
  ~Plugin() { record->mDestroyPlugin(record); }
  pxscript::ScriptHost host;
  PluginInfo* record;
};

void PxLoad(benchmark::State& state) {
  const std::string path = FileFor(state.range(0));
  Plugin p;
  for (auto _ : state) {
    void* result = p.host.Call("PX.JSON", "load", {p.host.String(path)});
    p.host.Release(result);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// PX.JSON.load of the JSON benchmark's scene-like 16 MiB document, of the records above, and
// of documents whose script values take many times their text: 11 MiB of empty objects, 21 MiB
// of one-member objects, 8 MiB of zeros. The peak resident memory of one load (peak_MiB) and
// the script values it made.
const char* const kShapes[] = {"scene-like 16 MiB", "records 5 MiB", "{} 11 MiB", "{\"a\":1} 21 MiB", "0 8 MiB"};
std::string ShapeFile(int shape) {
  std::string logical = "/PX/Bulk/Data/shape" + std::to_string(shape) + ".json";
  if (std::ifstream(pxos::HostPath(logical)).good()) return logical;
  std::string text;
  if (shape == 0) text = jsondocs::SceneOf(size_t(16) << 20);
  if (shape == 1) text = Document(size_t(5) << 20);
  const char* items[] = {"{}", "{\"a\":1}", "0"};
  const size_t bytes[] = {size_t(11) << 20, size_t(21) << 20, size_t(8) << 20};
  if (shape >= 2) {
    text = std::string("[") + items[shape - 2];
    while (text.size() < bytes[shape - 2]) text += std::string(",") + items[shape - 2];
    text += "]";
  }
  benchroot::WriteDeviceFile(logical, text);
  return logical;
}

void PxLoadPeak(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  const std::string path = ShapeFile(shape);
  Plugin p;
  size_t objects = 0;
  malloc_trim(0);
  memtest::PeakGrowth peak;
  for (auto _ : state) {
    void* result = p.host.Call("PX.JSON", "load", {p.host.String(path)});
    objects = p.host.LiveObjects();
    p.host.Release(result);
  }
  state.counters["peak_MiB"] = static_cast<double>(peak.Kb()) / 1024;
  state.counters["objects"] = static_cast<double>(objects);
  state.SetLabel(kShapes[shape]);
}

void NlohmannLoad(benchmark::State& state) {
  const std::string host = pxos::HostPath(FileFor(state.range(0)));
  for (auto _ : state) {
    std::ifstream in(host, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    benchmark::DoNotOptimize(nlohmann::json::parse(text.str()));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void PxSave(benchmark::State& state) {
  const std::string path = FileFor(state.range(0));
  Plugin p;
  void* value = p.host.Call("PX.JSON", "load", {p.host.String(path)});
  for (auto _ : state) {
    void* held = p.host.ObjectValue(p.host.ObjectOf(value));
    p.host.Release(p.host.Call("PX.JSON", "save", {p.host.String(path + ".out"), held}));
  }
  p.host.Release(value);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void NlohmannSave(benchmark::State& state) {
  const std::string in = pxos::HostPath(FileFor(state.range(0)));
  const std::string out = in + ".out";
  std::ifstream file(in, std::ios::binary);
  const nlohmann::json doc = nlohmann::json::parse(file);
  for (auto _ : state) {
    const std::string text = doc.dump() + "\n\n";
    const std::string shadow = out + ".atomic";
    FILE* f = std::fopen(shadow.c_str(), "w");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
    fsync(fileno(f));
    std::fclose(f);
    std::rename(shadow.c_str(), out.c_str());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
// The text alone, without the file and its sync: the walk of the script object straight into
// text beside nlohmann's dump of the same document.
void PxSaveText(benchmark::State& state) {
  const std::string path = FileFor(state.range(0));
  Plugin p;
  void* value = p.host.Call("PX.JSON", "load", {p.host.String(path)});
  void* object = p.host.ObjectOf(value);
  for (auto _ : state) {
    std::string text = p.host.IsArray(object) ? JsonTextOfArray(p.host.Interface(), object)
                                              : JsonTextOfObject(p.host.Interface(), object);
    benchmark::DoNotOptimize(text.size());
  }
  p.host.Release(value);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void NlohmannDump(benchmark::State& state) {
  std::ifstream file(pxos::HostPath(FileFor(state.range(0))), std::ios::binary);
  const nlohmann::json doc = nlohmann::json::parse(file);
  for (auto _ : state) {
    std::string text = doc.dump() + "\n";
    benchmark::DoNotOptimize(text.size());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
}  // namespace

BENCHMARK(PxSaveText)->Arg(100 << 10)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannDump)->Arg(100 << 10)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(PxLoad)->Arg(100 << 10)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(PxLoadPeak)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannLoad)->Arg(100 << 10)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(PxSave)->Arg(100 << 10)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannSave)->Arg(100 << 10)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
