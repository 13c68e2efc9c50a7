// Patch sets in the DLS level 1 layout, built in memory for the note rendering tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace patchset {
inline std::string Chunk(const std::string& id, const std::string& body) {
  std::string c = id;
  uint32_t n = static_cast<uint32_t>(body.size());
  c += std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + body;
  if (n & 1) c += '\0';
  return c;
}
inline std::string List(const std::string& type, const std::string& body) { return Chunk("LIST", type + body); }
inline std::string U16(uint16_t v) { return std::string{char(v), char(v >> 8)}; }
inline std::string U32(uint32_t v) { return U16(uint16_t(v)) + U16(uint16_t(v >> 16)); }

// One melodic instrument (bank 0, program 0) with one region over every key and velocity, and
// one 16-bit wave of the given samples at 22050 Hz. Optional: a loop over the whole wave, an
// articulation list, a wave-sample chunk of its own.
inline std::string PatchSet(const std::vector<int16_t>& wave, uint32_t bankField, bool loop = false,
                            const std::string& articulation = "", const std::string& ownWsmp = "") {
  std::string wsmp = U32(20) + U16(60) + U16(0) + U32(0) + U32(0) + U32(loop ? 1 : 0);
  if (loop) wsmp += U32(16) + U32(0) + U32(0) + U32(static_cast<uint32_t>(wave.size()));
  if (!ownWsmp.empty()) wsmp = ownWsmp;
  std::string rgn = Chunk("rgnh", U16(0) + U16(127) + U16(0) + U16(127) + U16(0) + U16(0)) + Chunk("wsmp", wsmp) +
                    Chunk("wlnk", U16(0) + U16(0) + U32(1) + U32(0)) + articulation;
  std::string ins = Chunk("insh", U32(1) + U32(bankField) + U32(0)) + List("lrgn", List("rgn ", rgn));
  std::string data(reinterpret_cast<const char*>(wave.data()), wave.size() * 2);
  std::string fmt = U16(1) + U16(1) + U32(22050) + U32(44100) + U16(2) + U16(16);
  std::string body =
      "DLS " + List("lins", List("ins ", ins)) + List("wvpl", List("wave", Chunk("fmt ", fmt) + Chunk("data", data)));
  return Chunk("RIFF", body);
}
}  // namespace patchset
