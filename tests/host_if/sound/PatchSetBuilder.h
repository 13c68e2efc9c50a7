// Patch sets in the DLS level 1 layout, built in memory for the note rendering tests.
#pragma once
#include <cmath>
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
// one wave of the given sample bytes (8 or 16 bits, at the given rate) with its wave-sample chunk
// and an articulation list, which may be empty.
inline std::string PatchSetOf(const std::string& data, uint32_t bankField, uint16_t bits, uint32_t rate,
                              const std::string& wsmp, const std::string& articulation) {
  std::string rgn = Chunk("rgnh", U16(0) + U16(127) + U16(0) + U16(127) + U16(0) + U16(0)) + Chunk("wsmp", wsmp) +
                    Chunk("wlnk", U16(0) + U16(0) + U32(1) + U32(0)) + articulation;
  std::string ins = Chunk("insh", U32(1) + U32(bankField) + U32(0)) + List("lrgn", List("rgn ", rgn));
  const uint16_t align = static_cast<uint16_t>(bits / 8);
  std::string fmt = U16(1) + U16(1) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
  std::string body =
      "DLS " + List("lins", List("ins ", ins)) + List("wvpl", List("wave", Chunk("fmt ", fmt) + Chunk("data", data)));
  return Chunk("RIFF", body);
}

// A wave-sample chunk: unity note, and one loop when the length is not 0.
inline std::string Wsmp(uint16_t unity, uint32_t loopStart, uint32_t loopLength) {
  std::string wsmp = U32(20) + U16(unity) + U16(0) + U32(0) + U32(0) + U32(loopLength != 0 ? 1 : 0);
  if (loopLength != 0) wsmp += U32(16) + U32(0) + U32(loopStart) + U32(loopLength);
  return wsmp;
}

// One 16-bit wave of the given samples at 22050 Hz, unity note 60. Optional: a loop over the
// whole wave, an articulation list, a wave-sample chunk of its own.
inline std::string PatchSet(const std::vector<int16_t>& wave, uint32_t bankField, bool loop = false,
                            const std::string& articulation = "", const std::string& ownWsmp = "") {
  std::string wsmp = Wsmp(60, 0, loop ? static_cast<uint32_t>(wave.size()) : 0);
  if (!ownWsmp.empty()) wsmp = ownWsmp;
  std::string data(reinterpret_cast<const char*>(wave.data()), wave.size() * 2);
  return PatchSetOf(data, bankField, 16, 22050, wsmp, articulation);
}

// An articulation list of one connection block each for attack, decay, sustain and release
// (times in seconds, sustain as a fraction).
inline std::string Articulation(double attack, double decay, double sustain, double release) {
  auto cents = [](double seconds) { return U32(static_cast<uint32_t>(std::lround(78643200.0 * std::log2(seconds)))); };
  auto block = [](uint16_t destination, const std::string& scale) {
    return U16(0) + U16(0) + U16(destination) + U16(0) + scale;
  };
  std::string blocks = block(0x206, cents(attack)) + block(0x207, cents(decay)) +
                       block(0x20A, U32(static_cast<uint32_t>(sustain * 65536000))) + block(0x209, cents(release));
  return List("lart", Chunk("art1", U32(8) + U32(4) + blocks));
}
}  // namespace patchset
