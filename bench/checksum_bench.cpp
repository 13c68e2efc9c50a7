// CRC-32 speed: BaseUtils::CalculateChecksum (Boost.CRC) on a 64 MiB file against zlib's
// crc32 over the same bytes, read the same way and straight from memory. Prints the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <boost/crc.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <SparvoJSON/BaseUtils.h>
#include "BenchDeviceRoot.h"
#include "pxos/DeviceRoot.h"

namespace {

const char kFile[] = "/PX/Bulk/checksum_bench.bin";
// Each benchmark opens this logical path, and pxos::HostPath maps it to the real file; main writes
// the file before any benchmark runs.
const size_t kFileSize = 64u << 20;
// main fills this before benchmarks run; the in-memory benchmarks read it, and main writes it to
// kFile.
std::vector<unsigned char> gBytes;

void SetBytes(benchmark::State& state) {
  // Bytes per run are iterations times the 64 MiB file, so throughput is comparable across all
  // four benchmarks; both factors are cast to int64_t before multiplying.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

void BM_CalculateChecksum(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(BaseUtils::Instance()->CalculateChecksum(kFile, BaseUtils::kSelectAll));
  }
  SetBytes(state);
}
BENCHMARK(BM_CalculateChecksum)->Unit(benchmark::kMillisecond);

// zlib with the same file reading as CalculateChecksum (64 KiB pieces).
void BM_ZlibCrc32File(benchmark::State& state) {
  // With 64 KiB pieces, one pass over the 64 MiB file takes 1024 reads.
  std::vector<unsigned char> buffer(64 * 1024);
  // The host path is resolved once, outside the timed loop.
  const std::string host = pxos::HostPath(kFile);
  for (auto _ : state) {
    // The file is opened and closed inside each iteration, as CalculateChecksum does when given a
    // path.
    const int fd = open(host.c_str(), O_RDONLY);
    // crc32 with a null buffer returns zlib's starting value for a new checksum.
    uLong crc = crc32(0L, Z_NULL, 0);
    ssize_t n;
    // The loop stops when read returns 0 at end of file or -1 on error.
    while ((n = read(fd, buffer.data(), buffer.size())) > 0) { crc = crc32(crc, buffer.data(), static_cast<uInt>(n)); }
    close(fd);
    benchmark::DoNotOptimize(crc);
  }
  SetBytes(state);
}
BENCHMARK(BM_ZlibCrc32File)->Unit(benchmark::kMillisecond);

void BM_ZlibCrc32Memory(benchmark::State& state) {
  for (auto _ : state) {
    // The whole buffer goes in one call; 64 MiB fits in uInt.
    benchmark::DoNotOptimize(crc32(crc32(0L, Z_NULL, 0), gBytes.data(), static_cast<uInt>(gBytes.size())));
  }
  SetBytes(state);
}
BENCHMARK(BM_ZlibCrc32Memory)->Unit(benchmark::kMillisecond);

void BM_BoostCrcMemory(benchmark::State& state) {
  for (auto _ : state) {
    // A new crc_32_type each iteration, so every pass starts from the initial state.
    boost::crc_32_type crc;
    crc.process_bytes(gBytes.data(), gBytes.size());
    benchmark::DoNotOptimize(crc.checksum());
  }
  SetBytes(state);
}
BENCHMARK(BM_BoostCrcMemory)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      // Only per-iteration runs are kept, not the aggregates added when repetitions are asked for;
      // a later run with the same name replaces an earlier one.
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> times;
};

void PrintRatio(const RatioReporter& r, const char* a, const char* b) {
  auto ia = r.times.find(a), ib = r.times.find(b);
  // Nothing is printed if either benchmark was filtered out or the divisor time is not positive.
  if (ia == r.times.end() || ib == r.times.end() || ib->second <= 0) return;
  // For example, 30 ms against 10 ms prints 3.00x.
  printf("%s / %s: %.2fx the time\n", a, b, ia->second / ib->second);
}

}  // namespace

int main(int argc, char** argv) {
  benchroot::DeviceRoot root;
  if (!root.ok()) return 1;

  gBytes.resize(kFileSize);
  // The fixed seed gives the same bytes on every run.
  std::mt19937_64 gen(1);
  for (size_t i = 0; i < kFileSize; i += 8) {
    const uint64_t v = gen();
    // Bytes are taken low byte first, whatever the host's byte order.
    for (size_t k = 0; k < 8; ++k) gBytes[i + k] = static_cast<unsigned char>(v >> (8 * k));
  }
  {
    std::ofstream out(pxos::HostPath(kFile), std::ios::binary);
    out.write(reinterpret_cast<const char*>(gBytes.data()), static_cast<std::streamsize>(gBytes.size()));
  }
  const uLong expected = crc32(crc32(0L, Z_NULL, 0), gBytes.data(), static_cast<uInt>(gBytes.size()));
  // Timing stops before it starts if the function under test gives a different CRC than zlib.
  if (BaseUtils::Instance()->CalculateChecksum(kFile, BaseUtils::kSelectAll) != expected) {
    fprintf(stderr, "CalculateChecksum disagrees with zlib\n");
    return 1;
  }

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatio(reporter, "BM_CalculateChecksum", "BM_ZlibCrc32File");
  PrintRatio(reporter, "BM_BoostCrcMemory", "BM_ZlibCrc32Memory");
  benchmark::Shutdown();
  return 0;
}
