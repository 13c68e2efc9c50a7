// PX.File "w": construct, write, close (shadow, flush, fdatasync, rename) through the script
// host, beside GLib's g_file_set_contents (temporary file, fsync, rename) writing the same
// bytes to the same device root. Sizes: 4 KB and 1 MB. The script host runs unchecked.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <string>

#include "BenchDeviceRoot.h"
#include "ScriptHost.h"
#include "entry/PluginEntry.h"
#include "pxos/DeviceRoot.h"

namespace {
// A namespace-scope object, so it is built before main runs and every benchmark below writes under
// it.
benchroot::DeviceRoot gRoot;
const char kPluginFile[] = "/PX/Bulk/Data/bench-plugin.txt";
const char kGLibFile[] = "/PX/Bulk/Data/bench-glib.txt";

// Repeats numbered lines until the text reaches `bytes`, then resize cuts the last line, so the
// result is exactly `bytes` long (4096 or 1048576 here) and need not end in a newline.
std::string Payload(size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) text += "line " + std::to_string(i) + " of the payload\n";
  text.resize(bytes);
  return text;
}

void PxFileWrite(benchmark::State& state) {
  const std::string payload = Payload(state.range(0));
  // The file already exists before the first timed iteration, so every iteration replaces an
  // existing file.
  benchroot::WriteDeviceFile(kPluginFile, "");
  pxscript::ScriptHost host(pxscript::ScriptHost::Checking::Unchecked);
  PluginInfo* record = InitPlugin(nullptr, host.Interface());
  host.Attach(record);
  for (auto _ : state) {
    // Each iteration runs the whole life of one object: construct with path and mode, write,
    // close, destroy, releasing each returned value.
    void* file = host.Construct("PX.File", {host.String(kPluginFile), host.String("w")});
    host.Release(host.Invoke(file, "write", {host.String(payload)}));
    host.Release(host.Invoke(file, "close"));
    host.Destroy(file);
  }
  record->mDestroyPlugin(record);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void GLibSetContents(benchmark::State& state) {
  const std::string payload = Payload(state.range(0));
  benchroot::WriteDeviceFile(kGLibFile, "");
  // g_file_set_contents needs the host path, while the plugin side takes the logical device path.
  const std::string path = pxos::HostPath(kGLibFile);
  for (auto _ : state) {
    GError* error = nullptr;
    if (!g_file_set_contents(path.c_str(), payload.data(), static_cast<gssize>(payload.size()), &error)) {
      // The benchmark library expects the loop to be left after SkipWithError, hence the break
      // once the error is freed.
      state.SkipWithError(error != nullptr ? error->message : "g_file_set_contents failed");
      g_clear_error(&error);
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
}  // namespace

BENCHMARK(PxFileWrite)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(GLibSetContents)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
