// Cost of the two CSystemData calls every asset lookup makes: the current player and the
// locale code. Baselines: a fresh settings object per call (what a call costs when the
// settings file has changed), and the manufacturing-record fallback of an unset locale.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include <SparvoJSON/System.h>
#include <SparvoJSON/SystemData.h>
#include "BenchDeviceRoot.h"

namespace {

using benchroot::WriteDeviceFile;

// A manufacturing record in both flash copies whose locale is "fr-fr".
void WriteRecord() {
  std::string record(4096, '\0');
  record.replace(104, 5, "fr-fr");
  const uint32_t sum = static_cast<uint32_t>(~crc32(0xFFFFFFFFul, reinterpret_cast<const Bytef*>(record.data()), 4092));
  for (int b = 0; b < 4; ++b) record[4092 + b] = static_cast<char>(sum >> (8 * b));
  WriteDeviceFile("/proc/mtd",
                  "dev:    size   erasesize  name\nmtd3: 00001000 00001000 \"MfgData0\"\n"
                  "mtd4: 00001000 00001000 \"MfgData1\"\n");
  WriteDeviceFile("/dev/mtd3", record);
  WriteDeviceFile("/dev/mtd4", record);
}

void BM_GetCurrentPlayerID(benchmark::State& state) {
  CSystemData* data = CSystemData::Instance();
  for (auto _ : state) benchmark::DoNotOptimize(data->GetCurrentPlayerID());
}
BENCHMARK(BM_GetCurrentPlayerID);

// Reading the settings through a fresh settings object on every call.
void BM_FreshSettingsPlayer(benchmark::State& state) {
  for (auto _ : state) {
    OZM::CSystem settings;
    benchmark::DoNotOptimize(settings.GetCurrentPlayerID());
  }
}
BENCHMARK(BM_FreshSettingsPlayer);

// No locale chosen and none in the settings: the record is read on every call.
void BM_GetLocaleCodeFromRecord(benchmark::State& state) {
  CSystemData* data = CSystemData::Instance();
  if (data->GetLocaleCode() != "fr-fr") state.SkipWithError("the record's locale was not found");
  for (auto _ : state) benchmark::DoNotOptimize(data->GetLocaleCode());
}
BENCHMARK(BM_GetLocaleCodeFromRecord);

void BM_GetLocaleCodeCached(benchmark::State& state) {
  CSystemData* data = CSystemData::Instance();
  data->SetLocaleCode("en-gb");
  for (auto _ : state) benchmark::DoNotOptimize(data->GetLocaleCode());
}
BENCHMARK(BM_GetLocaleCodeCached);

}  // namespace

int main(int argc, char** argv) {
  benchroot::DeviceRoot root;
  if (!root.ok()) return 1;
  WriteDeviceFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000001\nCheats=0x00000000\n");
  WriteRecord();
  // The player is kept between calls once the settings file is older than the file
  // system's clock granularity; a device's settings file is nearly always that old.
  sleep(2);
  if (CSystemData::Instance()->GetCurrentPlayerID() != kPlayerID_1) {
    fprintf(stderr, "the current player was not read\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
