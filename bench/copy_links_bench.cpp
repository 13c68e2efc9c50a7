// Recursive copies and the folder checksum over a graph of links: n0 .. n(L-1) side by side, each
// with one file and, but the last, two links to the next. Walked through its links the graph
// holds 2^L paths to the last folder; walked as the file system lays it out, L folders.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/FileUtils.h>
#include "BenchDeviceRoot.h"
#include "pxos/DeviceRoot.h"

namespace {

std::string GraphOf(int levels) {
  const std::string logical = "/PX/Bulk/graph" + std::to_string(levels);
  if (std::filesystem::exists(pxos::HostPath(logical))) return logical;
  for (int i = 0; i < levels; ++i) {
    const std::string n = logical + "/n" + std::to_string(i);
    benchroot::WriteDeviceFile(n + "/f", std::string(64, 'f'));
    if (i + 1 == levels) continue;
    const std::string next = "../n" + std::to_string(i + 1);
    std::filesystem::create_directory_symlink(next, pxos::HostPath(n + "/a"));
    std::filesystem::create_directory_symlink(next, pxos::HostPath(n + "/b"));
  }
  return logical;
}

template <typename Copy>
void CopyGraph(benchmark::State& state, Copy copy) {
  const std::string graph = GraphOf(static_cast<int>(state.range(0)));
  const std::string copyHost = pxos::HostPath("/PX/Bulk/copy");
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(copyHost);
    state.ResumeTiming();
    benchmark::DoNotOptimize(copy(graph, std::string("/PX/Bulk/copy")));
  }
}

void BM_BaseUtilsRecursiveCopy(benchmark::State& state) {
  CopyGraph(state, [](const std::string& from, const std::string& to) {
    return BaseUtils::Instance()->RecursiveCopy(from, to + "/");
  });
}
BENCHMARK(BM_BaseUtilsRecursiveCopy)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_FileUtilsRecursiveCopy(benchmark::State& state) {
  CopyGraph(state, [](const std::string& from, const std::string& to) {
    return CFileUtils::RecursiveCopy(from.c_str(), to.c_str());
  });
}
BENCHMARK(BM_FileUtilsRecursiveCopy)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_FolderChecksum(benchmark::State& state) {
  const std::string graph = GraphOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(BaseUtils::Instance()->CalculateChecksum(graph, BaseUtils::kSelectAll));
}
BENCHMARK(BM_FolderChecksum)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchroot::DeviceRoot root;
  if (!root.ok()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
