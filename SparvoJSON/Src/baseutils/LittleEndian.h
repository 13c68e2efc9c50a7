// Little-endian 32-bit words in stored bytes (files, records, socket messages): the same
// bytes on the device and on any host, whatever its own byte order.
#pragma once
#include <cstdint>

namespace SparvoInternal {

// A number of 1 to 4 bytes (record fields are 1, 2 or 4 bytes wide).
inline uint32_t LoadLE(const unsigned char* p, unsigned width) {
  uint32_t value = 0;
  for (unsigned i = 0; i < width && i < 4; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
  return value;
}

inline void StoreLE(unsigned char* p, uint32_t value, unsigned width) {
  for (unsigned i = 0; i < width && i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint32_t LoadLE32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

inline void StoreLE32(unsigned char* p, uint32_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
  p[2] = static_cast<unsigned char>(value >> 16);
  p[3] = static_cast<unsigned char>(value >> 24);
}

}  // namespace SparvoInternal
