// Arbitrary bytes as the patch set: instruments and waves preloaded from them, then a few
// notes of every kind (melodic in two banks, drum; short and long) looked up and rendered.
// The bytes sit on the heap exactly as long, so that any read past them is seen.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound/MidiRenderer.h"
#include "sound/PatchManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (size_t{1} << 20)) return 0;
  const std::vector<unsigned char> set(data, data + size);
  CPatchManager* pm = CPatchManager::GetInstance();
  pm->mData = set.data();
  pm->mLength = static_cast<uint32_t>(set.size());
  pm->PreloadInstruments();
  pm->PreloadSamples();
  static const struct {
    uint16_t bank;
    uint8_t program, key, velocity, volume;
    bool drum;
    uint32_t duration;
  } kNotes[] = {
      {0, 0, 60, 127, 127, false, 2000}, {130, 0, 84, 100, 100, false, 300}, {0, 5, 30, 20, 90, false, 22050},
      {0, 0, 36, 90, 127, true, 4000},   {7, 127, 127, 1, 1, false, 100},
  };
  for (const auto& n : kNotes) {
    unsigned long extra = 0;
    uint32_t samples = 0;
    int16_t* out = pm->GetPatch(n.bank, n.program, n.key, n.velocity, n.volume, n.drum, n.duration, &extra, &samples);
    MIDI_Free(out);
  }
  CPatchBank::FreeAll();
  pm->mWaves.clear();
  pm->mData = nullptr;
  pm->mLength = 0;
  return 0;
}
