// The TSE microcode tables of each mode (12-byte records of three little-endian words).
#pragma once
#include <cstdint>

namespace EGL {

// Table `selector` (1 or 2) of `mode` (0 to 4); null for anything else.
const uint8_t* GetTseTable(int mode, int selector, uint32_t* bytes);

}  // namespace EGL
