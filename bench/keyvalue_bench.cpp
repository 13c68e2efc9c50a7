// Key=value files: parsing and rewriting a typical meta.inf and settings.cfg (files per
// second). Package scans parse a meta.inf per package on every menu. Also one Write of a large
// file after another writer put a key in front of all the others.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/MetaInfFile.h>
#include <SparvoJSON/SettingsCfgFile.h>
#include "BenchDeviceRoot.h"

namespace {
const char* kFolder = "/PX/Bulk/ProgramFiles/Game";
const char* kSettings = "/PX/Bulk/settings.cfg";

const char* kMetaInf =
    "MetaVersion=\"1.0\"\nDevice=\"TumbletRanger\"\nPackageID=\"SLAT-0x001E0011-000000\"\n"
    "ProductID=0x001E0011\nVersion=\"1.2.3.4\"\nName=\"Space Adventure Deluxe\"\nShortName=\"Space\"\n"
    "BinFile=\"SpaceAdventure.so\"\nPartNumber=\"152-11111\"\nType=\"Application\"\nPublisher=\"Studio\"\n"
    "Developer=\"Team\"\nIcon=\"icon.png\"\nHidden=0x00000000\nDepends=\"Base\",\"Fonts\",\"Audio\"\n"
    "ProfileAccess=0,1,2\nPersistentData=\"save\"\nSize=0x00A00000\nDeviceAccess=0x00000000\n"
    "Curriculum=\"Maths\"\nLocale=\"en-US\"\nAgeFrom=0x00000004\nAgeTo=0x00000007\n";

const char* kSettingsCfg =
    "CurrProfile=0x00000001\nLocale=\"en-US\"\nDateAndTime=0x4B1D0000,0x00000E10\nContrast=0x00000007\n"
    "Cheats=0x00000000\nRestartAsPlayerID=0x00000000\nRTCAccuracy=0x00000000\nClockInUI=0x00000001\n"
    "SerialNumber=\"SN0123456789\"\n";

// The device root of the whole program, with the two files in place.
struct Root : benchroot::DeviceRoot {
  Root() {
    if (!ok()) abort();
    benchroot::WriteDeviceFile(std::string(kFolder) + "/meta.inf", kMetaInf);
    benchroot::WriteDeviceFile(kSettings, kSettingsCfg);
  }
};
const Root gRoot;

void BM_MetaInfParse(benchmark::State& state) {
  for (auto _ : state) {
    CMetaInfFile m(kFolder);
    benchmark::DoNotOptimize(m.GetPackageName());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MetaInfParse);

// What a menu scan asks of each package.
void BM_MetaInfScanQueries(benchmark::State& state) {
  for (auto _ : state) {
    CMetaInfFile m(kFolder);
    bool use = m.IsValid() && !m.IsHidden() && (m.GetDeviceAccess() == 1 || m.ProfileHasAccess(1));
    benchmark::DoNotOptimize(use);
    benchmark::DoNotOptimize(m.GetPackageId());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MetaInfScanQueries);

void BM_SettingsParse(benchmark::State& state) {
  for (auto _ : state) {
    CSettingsCfgFile s;
    s.Open(kSettings);
    benchmark::DoNotOptimize(s.GetUInt("CurrProfile"));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsParse);

// A changed key and the atomic rewrite of the whole file (shadow file, fsync, rename).
void BM_MetaInfRewrite(benchmark::State& state) {
  CMetaInfFile m(kFolder);
  unsigned int n = 0;
  for (auto _ : state) {
    m.SetSize(++n);
    benchmark::DoNotOptimize(m.Write());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MetaInfRewrite);

// Settings are written through on every change.
void BM_SettingsWriteThrough(benchmark::State& state) {
  CSettingsCfgFile s;
  s.Open(kSettings);
  s.SetImmediateSynch(true);
  unsigned int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s.SetUInt("Contrast", ++n & 15));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsWriteThrough);

// A file of `megabytes` MB in lines of `length` bytes: 36 as in an ordinary settings file, or
// 256, the longest the reader takes, which cost the table least per byte (12 MB of them is about
// the largest file the 16 MB bound takes).
std::string LargeFile(int64_t megabytes, int64_t length) {
  const std::string value(static_cast<size_t>(length) - 10, 'v');
  const size_t size = static_cast<size_t>(megabytes) << 20;
  std::string text;
  text.reserve(size);
  char key[16];
  for (unsigned i = 0; text.size() + static_cast<size_t>(length) <= size; ++i) {
    snprintf(key, sizeof(key), "K%07u", i);
    text += key;
    text += '=';
    text += value;
    text += '\n';
  }
  return text;
}

// An object reads the file, another writer puts one key in front of all the others, and the
// object writes one change of its own: the time of that Write.
void BM_WriteAfterAFrontInsert(benchmark::State& state) {
  const char* path = "/PX/Bulk/Data/large.cfg";
  const std::string file = LargeFile(state.range(0), state.range(1));
  const std::string inserted = "Front=1\n" + file;
  unsigned int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    benchroot::WriteDeviceFile(path, file);
    {
      CFileIO mine;
      if (!mine.Open(path)) state.SkipWithError("the file was not read");
      benchroot::WriteDeviceFile(path, inserted);
      mine.SetUInt("Mine", ++n);
      state.ResumeTiming();
      benchmark::DoNotOptimize(mine.Write());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(inserted.size()));
}
BENCHMARK(BM_WriteAfterAFrontInsert)
    ->Args({1, 36})
    ->Args({4, 36})
    ->Args({4, 256})
    ->Args({12, 256})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
