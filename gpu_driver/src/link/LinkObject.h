// Bounded view of one shader object as the linker reads it: every chunk, record and name is
// checked against the object's size before the linker trusts it.
#pragma once

#include <cstddef>
#include <cstdint>

#include <tg4/ShaderAssembler.h>

struct ObjectView {
  const uint32_t* sections;  // 10 words
  const uint32_t* text;
  uint32_t textWords;
  const char* strings;  // null when the object has no strings chunk
  uint32_t stringBytes;
  uint32_t stringWords;
  const uint32_t* types;  // first record; null when there is no types chunk
  int32_t typeCount;
  const uint32_t* symbols;  // first record; null when there is no symbols chunk
  uint32_t symbolCount;
  const uint32_t* data;
  uint32_t dataWords;
};

// Reads the chunks of a shader object; false for an object the linker must refuse.
bool ReadObjectView(const ShaderObject* object, ObjectView* view);

// The record of type i (9 words).
inline const uint32_t* TypeRecord(const ObjectView& view, int32_t i) { return view.types + 9 * i; }

// Walks the symbols of a checked view in order.
struct SymbolCursor {
  const uint32_t* at;
  uint32_t left;
  explicit SymbolCursor(const ObjectView& view)
      : at(view.symbols), left(view.strings != nullptr && view.symbols != nullptr ? view.symbolCount : 0) {}
  bool Done() const { return left == 0; }
  void Next() {
    at += 5 + at[4];
    --left;
  }
};

inline int32_t SymbolSection(const uint32_t* symbol) { return static_cast<int8_t>(symbol[1] & 0xFF); }
inline int32_t SymbolTypeReference(const uint32_t* symbol) { return static_cast<int8_t>((symbol[1] >> 8) & 0xFF); }
inline bool SymbolExported(const uint32_t* symbol) { return (symbol[1] >> 17) & 1; }
inline const char* SymbolName(const ObjectView& view, const uint32_t* symbol) { return view.strings + symbol[0]; }
