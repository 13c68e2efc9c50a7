// MIDI and melody files as a movie hands them over: parsed into notes, a few windows rendered
// through a patch set (a looped wave with an envelope), whose notes may be held for minutes;
// and the MPEG frame-header scan over the same bytes.
#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PatchSetBuilder.h"
#include "sound/MidiDecomp.h"
#include "sound/PatchManager.h"
#include "sound/SoundObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string set = [] {
    std::vector<int16_t> wave(200);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<int16_t>(i % 20 < 10 ? 8000 : -8000);
    return patchset::PatchSet(wave, 0, true, patchset::Articulation(0.01, 0.2, 0.5, 0.1));
  }();
  CPatchManager* pm = CPatchManager::GetInstance();
  if (pm->mWaves.empty()) {
    pm->mData = reinterpret_cast<const unsigned char*>(set.data());
    pm->mLength = static_cast<uint32_t>(set.size());
    pm->PreloadInstruments();
    pm->PreloadSamples();
  }
  CMidiDecomp::drumChannel = 9;
  CMidiDecomp decomp;
  CSound sound{0, data, static_cast<uint32_t>(size), 0};
  decomp.mChannelFilter = size > 0 ? data[0] % 2 ? 255 : data[0] & 15 : 255;
  decomp.Setup(&sound, false);
  std::vector<short> out(1024);
  const size_t before = __sanitizer_get_current_allocated_bytes();
  for (int i = 0; i < 4 && uint64_t{1024} * i < sound.totalSamples; ++i) decomp.Decompress(out.data(), 1024);
  // A window makes its own samples only: however long its notes are held, it keeps no more.
  const size_t after = __sanitizer_get_current_allocated_bytes();
  if (after > before + (size_t{16} << 20)) {
    std::fprintf(stderr, "four windows kept %zu bytes\n", after - before);
    std::abort();
  }
  decomp.Setup(&sound, false);
  unsigned long total = 0, rate = 0;
  int channels = 0;
  SoundObject::GetMP3SoundInfo(data, size, &total, &rate, &channels);
  return 0;
}
