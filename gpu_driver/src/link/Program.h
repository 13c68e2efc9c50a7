// Reading a linked program for the queries: header words, rows, types, names and the uniform
// location encoding.
#pragma once

#include <cstdint>

#include <tg4/ShaderLinker.h>

inline bool ProgramValid(const LinkedProgram* p) { return p != nullptr && p->image != nullptr; }
inline const uint32_t* ImageWords(const LinkedProgram* p) { return p->image; }
inline const char* ImageName(const LinkedProgram* p, uint32_t offset) {
  return reinterpret_cast<const char*>(p->image) + offset;
}
inline const uint32_t* AttributeRow(const LinkedProgram* p, uint32_t i) { return p->image + p->image[12] + 6 * i; }
inline const uint32_t* UniformRow(const LinkedProgram* p, uint32_t i) { return p->image + p->image[14] + 5 * i; }
inline const uint32_t* ImageType(const LinkedProgram* p, int32_t i) { return p->image + p->image[10] + 9 * i; }

// A decoded location: its built-in code, byte offset and element count.
struct UniformPlace {
  int32_t code;
  uint32_t offset;
  uint32_t count;
};

// Decodes a location; false when it is not valid for the program.
bool DecodeLocation(const LinkedProgram* p, int32_t location, UniformPlace* place);
// Encodes {code, element count, byte offset}; -1 when it cannot be expressed.
int32_t EncodeLocation(const LinkedProgram* p, int32_t code, uint32_t count, uint64_t offset);
