// MIDI and melody files as a movie hands them over: parsed into notes, a few windows rendered;
// and the MPEG frame-header scan over the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/MidiDecomp.h"
#include "sound/SoundObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMidiDecomp::drumChannel = 9;
  CMidiDecomp decomp;
  CSound sound{0, data, static_cast<uint32_t>(size), 0};
  decomp.mChannelFilter = size > 0 ? data[0] % 2 ? 255 : data[0] & 15 : 255;
  decomp.Setup(&sound, false);
  std::vector<short> out(1024);
  for (int i = 0; i < 4 && uint64_t{1024} * i < sound.totalSamples; ++i) decomp.Decompress(out.data(), 1024);
  decomp.Setup(&sound, false);
  unsigned long total = 0, rate = 0;
  int channels = 0;
  SoundObject::GetMP3SoundInfo(data, size, &total, &rate, &channels);
  return 0;
}
