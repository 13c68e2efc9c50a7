// Cost of one asset lookup on a device-like folder tree: a running title with its own
// sounds and fonts, the English pack with country sounds, the common pack, and forty
// installed packages for the widget search. Each lookup probes its candidates in order, so
// the cases differ by how far down the list the file is found.
#include <benchmark/benchmark.h>

#include <string>

#include <SparvoJSON/SystemData.h>
#include "BenchDeviceRoot.h"

namespace {

const std::string kTitle = "/PX/Bulk/ProgramFiles/Title07/";

using benchroot::WriteDeviceFile;

// Folders of realistic size: a few hundred files each, so the probes meet full directories.
void MakeTree() {
  const std::string en = "/PX/Bulk/LanguagePack_en/", common = "/PX/Bulk/LanguagePack/";
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(i);
    WriteDeviceFile(kTitle + "Audio/title_" + n + ".ogg", "x");
    WriteDeviceFile(en + "Art_en/lang_" + n + ".png", "x");
    WriteDeviceFile(en + "Art/art_" + n + ".png", "x");
    WriteDeviceFile(en + "Audio_us/us_voice_" + n + ".wav", "x");
    WriteDeviceFile(en + "Audio/voice_" + n + ".wav", "x");
    WriteDeviceFile(common + "Art/common_" + n + ".png", "x");
    WriteDeviceFile(common + "Audio/sfx_" + n + ".wav", "x");
    WriteDeviceFile(common + "Video/clip_" + n + ".flv", "x");
  }
  WriteDeviceFile(common + "Art/missingAsset.png", "x");
  WriteDeviceFile(common + "Audio/h_QUIL_AudioNotFoundSfx_6.wav", "x");
  WriteDeviceFile(kTitle + "Fonts/TitleFont.ttf", "x");
  WriteDeviceFile("/PX/Base/Fonts/PXCurry.ttf", "x");
  WriteDeviceFile(kTitle + "meta.inf", "Type=Application\nPackageID=WEK3-0x00170107-000001\nVersion=1.0\n");
  for (int i = 0; i < 40; ++i) {
    const std::string folder = "/PX/Bulk/ProgramFiles/Package" + std::to_string(i) + "/";
    WriteDeviceFile(folder + "meta.inf", "Type=Application\nPackageID=WEK3-0x001701" + std::to_string(10 + i) +
                                             "-000001\nVersion=1.0\nName=Package" + std::to_string(i) +
                                             "\nDeviceHidden=" + (i % 4 == 0 ? "1" : "0") + "\nAppSo=w.so\n");
  }
  WriteDeviceFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000001\nLocale=en-us\n");
}

template <typename Lookup>
void Run(benchmark::State& state, Lookup lookup, const char* name) {
  CSystemData* data = CSystemData::Instance();
  data->SetCurrentTitlePath(kTitle);
  if (lookup(data, name).empty()) state.SkipWithError("nothing found");
  for (auto _ : state) benchmark::DoNotOptimize(lookup(data, name));
}

auto Art = [](CSystemData* d, const char* n) { return d->FindArt(n); };
auto Audio = [](CSystemData* d, const char* n) { return d->FindAudio(n); };

// First candidate.
void BM_FindArtLanguageCopy(benchmark::State& s) { Run(s, Art, "lang_150.png"); }
// Third and last folder.
void BM_FindArtCommonPack(benchmark::State& s) { Run(s, Art, "common_150.png"); }
// Three misses, then the placeholder's three probes.
void BM_FindArtMissing(benchmark::State& s) { Run(s, Art, "absent.png"); }
// The title's own sound: the ".wav" probe misses, the named file is found.
void BM_FindAudioTitle(benchmark::State& s) { Run(s, Audio, "title_150.ogg"); }
// The country folder's ".wav" copy of an ".ogg" name.
void BM_FindAudioCountry(benchmark::State& s) { Run(s, Audio, "voice_150.ogg"); }
// Seven probes, the eighth candidate found in the common pack.
void BM_FindAudioCommonPack(benchmark::State& s) { Run(s, Audio, "sfx_150.ogg"); }
void BM_FindFontTitle(benchmark::State& s) {
  Run(
      s, [](CSystemData* d, const char* n) { return d->FindFont(n); }, "TitleFont.ttf");
}
void BM_FindVideoCommonPack(benchmark::State& s) {
  Run(
      s, [](CSystemData* d, const char* n) { return d->FindVideo(n); }, "clip_150.flv");
}
// Walks the installed packages, reading each meta.inf until the match.
void BM_FindWidget(benchmark::State& s) {
  Run(
      s, [](CSystemData* d, const char* n) { return d->FindWidget(n); }, "Package36");
}

BENCHMARK(BM_FindArtLanguageCopy);
BENCHMARK(BM_FindArtCommonPack);
BENCHMARK(BM_FindArtMissing);
BENCHMARK(BM_FindAudioTitle);
BENCHMARK(BM_FindAudioCountry);
BENCHMARK(BM_FindAudioCommonPack);
BENCHMARK(BM_FindFontTitle);
BENCHMARK(BM_FindVideoCommonPack);
BENCHMARK(BM_FindWidget);

}  // namespace

int main(int argc, char** argv) {
  benchroot::DeviceRoot root;
  if (!root.ok()) return 1;
  MakeTree();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
