// Standard MIDI files written in memory, for the MIDI setup tests and benchmark.
#pragma once
#include <cstdint>
#include <vector>

namespace midifile {
typedef std::vector<unsigned char> Bytes;

inline void PutVarLen(Bytes& b, uint32_t v) {
  unsigned char tmp[5];
  int n = 0;
  do {
    tmp[n++] = static_cast<unsigned char>(v & 0x7F);
    v >>= 7;
  } while (v != 0);
  while (n > 1) b.push_back(tmp[--n] | 0x80);
  b.push_back(tmp[0]);
}

inline void PutU32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}

// The header chunk, then each track's bytes in a track chunk.
inline Bytes File(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks) {
  Bytes f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<unsigned char>(format)};
  f.push_back(static_cast<unsigned char>(tracks.size() >> 8));
  f.push_back(static_cast<unsigned char>(tracks.size()));
  f.push_back(static_cast<unsigned char>(division >> 8));
  f.push_back(static_cast<unsigned char>(division));
  for (const Bytes& t : tracks) {
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    PutU32(f, static_cast<uint32_t>(t.size()));
    f.insert(f.end(), t.begin(), t.end());
  }
  return f;
}
}  // namespace midifile
