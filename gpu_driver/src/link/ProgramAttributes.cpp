// Attribute queries: one row per attribute index a declared attribute takes.
#include <cstring>

#include "link/Program.h"

namespace {
// Copies at most size - 1 characters and the terminator; the number of characters copied.
int CopyName(const char* from, int size, char* to) {
  // Returns 0 without writing when there is no buffer or no room; size 4 with "color" stores "col"
  // and returns 3.
  int n = 0;
  if (to == nullptr || size <= 0) return 0;
  while (from[n] != '\0' && n < size - 1) {
    to[n] = from[n];
    ++n;
  }
  to[n] = '\0';
  return n;
}
}  // namespace

extern "C" int _zq_tg4_get_active_attribute_count(LinkedProgram* program) {
  // Word 11 of the image is the attribute row count; -1 marks an invalid program.
  return ProgramValid(program) ? static_cast<int>(ImageWords(program)[11]) : -1;
}

extern "C" int _zq_tg4_get_active_attribute_max_length(LinkedProgram* program) {
  // Word 16 is a stored maximum name length, returned as is.
  return ProgramValid(program) ? static_cast<int>(ImageWords(program)[16]) : -1;
}

extern "C" int _zq_tg4_get_active_attribute(LinkedProgram* program, int index, int bufferSize, int* length, char* name,
                                            int* type, int* size, int* location) {
  if (!ProgramValid(program) || index < 0 || static_cast<uint32_t>(index) >= ImageWords(program)[11]) return -1;
  const uint32_t* row = AttributeRow(program, static_cast<uint32_t>(index));
  const char* text = ImageName(program, row[0]);
  // The full name length is reported even when the buffer truncates the copy.
  if (length != nullptr) *length = static_cast<int>(std::strlen(text));
  CopyName(text, bufferSize, name);
  // A row holds the name offset, size, type and location in its first four words.
  if (type != nullptr) *type = static_cast<int>(row[2]);
  if (size != nullptr) *size = static_cast<int>(row[1]);
  if (location != nullptr) *location = static_cast<int>(row[3]);
  return 1;
}

extern "C" int _zq_tg4_get_active_attribute_location(LinkedProgram* program, const char* name) {
  if (!ProgramValid(program) || name == nullptr) return -1;
  // Rows are scanned in order, and the first row with a matching name gives the location.
  for (uint32_t i = 0; i < ImageWords(program)[11]; ++i) {
    const uint32_t* row = AttributeRow(program, i);
    if (std::strcmp(ImageName(program, row[0]), name) == 0) return static_cast<int>(row[3]);
  }
  return -1;
}

extern "C" unsigned int _zq_tg4_get_active_attribute_mask(LinkedProgram* program) {
  if (!ProgramValid(program)) return 0;
  unsigned int mask = 0;
  for (uint32_t i = 0; i < ImageWords(program)[11]; ++i) {
    uint32_t index = AttributeRow(program, i)[3];
    // Only locations 0 to 31 have a bit, so higher ones are left out of the mask.
    if (index < 32) mask |= 1u << index;
  }
  return mask;
}
