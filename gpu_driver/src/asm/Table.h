// Name-sorted tables of the assembler (directives, instructions, built-in types, qualifiers),
// searched by binary search. An empty name finds nothing.
#pragma once

#include <cstddef>
#include <cstring>

template <class Row>
const Row* AsmLookup(const Row* rows, size_t count, const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  size_t low = 0, high = count;
  while (low < high) {
    size_t mid = (low + high) / 2;
    int c = std::strcmp(name, rows[mid].name);
    if (c == 0) return &rows[mid];
    if (c < 0)
      high = mid;
    else
      low = mid + 1;
  }
  return nullptr;
}

template <class Row, size_t N>
const Row* AsmLookup(const Row (&rows)[N], const char* name) {
  return AsmLookup(rows, N, name);
}

// A row of a small name-to-code table.
struct AsmCode {
  const char* name;
  int code;
};
