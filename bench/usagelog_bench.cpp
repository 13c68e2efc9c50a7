// Appending usage-log records: CLogFile::Append opens, extends and closes the log for every
// record, so that nothing waits in a buffer. Baseline: the same records written to a stream
// that stays open, without that per-record flush.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <SparvoJSON/LogDataSparvo.h>
#include <SparvoJSON/LogFile.h>
#include "BenchDeviceRoot.h"
#include "pxos/DeviceRoot.h"

namespace {

const char kLog[] = "/PX/Bulk/Data/Uploads/0/profile.log";

// Room left under the cap once the three headers are counted.
const size_t kRoom = CLogFile::kMaxTotalSize - 3 * 104;

// Starts the logs afresh, so that the cap is never what is measured.
void FreshLogs() {
  CLogFile::Destroy();
  std::error_code ec;
  std::filesystem::remove_all(pxos::HostPath("/PX/Bulk/Data/Uploads"), ec);
  CLogFile::Instance()->SetCurrentProfile(kPlayerID_0);
}

void BM_AppendFlushedPerRecord(benchmark::State& state) {
  LogData::Sparvo::CCorrectAnswer record(17, const_cast<char*>("question-12"), const_cast<char*>("answer-3"));
  const size_t size = record.GetPack()->GetSize();
  FreshLogs();
  size_t used = 0;
  for (auto _ : state) {
    if (used + size >= kRoom) {
      state.PauseTiming();
      FreshLogs();
      used = 0;
      state.ResumeTiming();
    }
    CLogFile::Instance()->Append(record);
    used += size;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
  if (std::filesystem::file_size(pxos::HostPath(kLog)) != 104 + used) state.SkipWithError("records were lost");
}
BENCHMARK(BM_AppendFlushedPerRecord);

void BM_AppendToOpenStream(benchmark::State& state) {
  LogData::Sparvo::CCorrectAnswer record(17, const_cast<char*>("question-12"), const_cast<char*>("answer-3"));
  CLogDataPack const* pack = record.GetPack();
  FreshLogs();
  FILE* stream = fopen(pxos::HostPath(kLog).c_str(), "ab");
  if (stream == nullptr) {
    state.SkipWithError("the log cannot be opened");
    return;
  }
  size_t used = 0;
  for (auto _ : state) {
    if (used + pack->GetSize() >= kRoom) {
      state.PauseTiming();
      fflush(stream);
      if (ftruncate(fileno(stream), 104) != 0) state.SkipWithError("the log cannot be emptied");
      used = 0;
      state.ResumeTiming();
    }
    fwrite(pack->GetData(), 1, pack->GetSize(), stream);
    used += pack->GetSize();
  }
  fclose(stream);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pack->GetSize()));
}
BENCHMARK(BM_AppendToOpenStream);

}  // namespace

int main(int argc, char** argv) {
  benchroot::DeviceRoot root;
  if (!root.ok()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CLogFile::Destroy();
  return 0;
}
