// Selection of the written symbols and types, the string table, and the object writer.
#include <cstring>

#include "asm/Builtins.h"
#include "asm/Error.h"
#include "asm/Object.h"
#include "asm/Passes.h"
#include "asm/State.h"

namespace {
AsmState& WriterState() { return g_zq_tg4_asm_state; }

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
uint32_t Round4(int64_t bytes) { return static_cast<uint32_t>((bytes + 3) & ~int64_t{3}); }

void MarkWritten(AsmTypeInfo* type) {
  // Stopping at types already marked means a type shared by several symbols is walked only once.
  if (type->written) return;
  type->written = true;
  for (AsmTypeInfo* m = type->firstMember; m != nullptr; m = m->nextMember) MarkWritten(m);
}

// Counts that size the object's chunks; names comes from the caller's allocator and AsmWriteObject
// frees it.
struct Selection {
  uint32_t symbols = 0;
  uint32_t references = 0;
  uint32_t types = 0;
  uint32_t stringBytes = 0;
  AsmName** names = nullptr;
  size_t nameCount = 0;
};

// After the link-constant bit is cleared, a symbol is written only when it is referred to or
// exported.
bool IsWritten(const AsmSymbol* symbol) { return symbol->flags != 0; }

bool Select(Selection* out) {
  AsmState& s = WriterState();
  for (AsmSymbol* symbol = s.symbols.first; symbol != nullptr; symbol = symbol->next) {
    // Clears the link-constant bit first, so a symbol with only that flag is left out and no
    // written symbol carries it.
    symbol->flags &= ~kSymbolLinkConstant;
    if (!IsWritten(symbol)) continue;
    ++out->symbols;
    out->references += symbol->references.count;
    // Built-in types, with indices below kAsmBuiltinTypeCount, are not marked here.
    if (symbol->type != nullptr && symbol->type->index >= static_cast<int32_t>(kAsmBuiltinTypeCount)) {
      MarkWritten(symbol->type);
    }
  }
  int32_t index = 0;
  for (AsmTypeInfo* type = s.types.first; type != nullptr; type = type->next) {
    // Written types are renumbered 0, 1, 2 in list order; unwritten built-ins get their negated
    // code (code 3 gives -3), and other types keep their index.
    if (type->written)
      type->index = index++;
    else if (type->code >= 0)
      type->index = -type->code;
  }
  out->types = static_cast<uint32_t>(index);
  if (out->types > kMaxWrittenTypes) {
    AsmFail(-1, "too many types (%d) to write, at most %d\n", index, kMaxWrittenTypes);
    return false;
  }
  // Sorting by bytes gives the string table its order.
  if (!AsmNamesSorted(&out->names, &out->nameCount)) {
    AsmFail(-1, "memory allocation error (%d)\n", 4836);
    return false;
  }
  for (size_t i = 0; i < out->nameCount; ++i) {
    AsmName* name = out->names[i];
    // Kept names get back-to-back offsets with their NULs: "ab" then "c" give offsets 0 and 3 and
    // 5 string bytes.
    name->kept = (name->symbol != nullptr && IsWritten(name->symbol)) || (name->type != nullptr && name->type->written);
    if (!name->kept) continue;
    name->offset = out->stringBytes;
    out->stringBytes += name->length + 1;
  }
  return true;
}

// Cursor over the object's bytes; every word is stored little-endian.
struct Out {
  uint8_t* base;
  uint32_t at;  // word index
  // Stores the value low byte first, whatever the host's byte order.
  void Word(uint32_t v) {
    uint8_t* p = base + 4 * static_cast<size_t>(at++);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
  }
  void Chunk(uint32_t tag, uint32_t length) {
    Word(tag);
    Word(length);
  }
  // Zeroes the span so padding and unfilled bytes are 0, then returns its start for byte-wise
  // filling.
  uint8_t* Bytes(uint32_t words) {
    uint8_t* p = base + 4 * static_cast<size_t>(at);
    std::memset(p, 0, 4 * static_cast<size_t>(words));
    at += words;
    return p;
  }
};

// A missing member or sibling is written as -1.
int32_t MemberIndex(const AsmTypeInfo* type) { return type != nullptr ? type->index : -1; }

bool WriteText(Out* out, uint32_t textWords) {
  uint32_t written = 0;
  for (AsmInstruction* in = WriterState().instructions.first; in != nullptr; in = in->next) {
    // Records under one word are skipped.
    if (in->size < 4) continue;
    uint32_t n = in->size / 4;
    for (uint32_t i = 0; i < n && i < kMaxInstructionWords; ++i) {
      // Stops at textWords so the chunk never takes more words than the text section size gave.
      if (written == textWords) break;
      out->Word(in->words[i]);
      ++written;
    }
    // An instruction longer than kMaxInstructionWords forces the mismatch below.
    if (n > kMaxInstructionWords) written = textWords + 1;
  }
  if (written != textWords) {
    AsmFail(-1, "critical error (%d)\n", 4877);
    return false;
  }
  return true;
}

void WriteStrings(Out* out, const Selection& sel) {
  // The padding after the last string stays zero from Bytes.
  uint8_t* p = out->Bytes((sel.stringBytes + 3) / 4);
  for (size_t i = 0; i < sel.nameCount; ++i) {
    const AsmName* name = sel.names[i];
    if (name->kept) std::memcpy(p + name->offset, AsmNameText(name), name->length + 1);
  }
}

void WriteTypes(Out* out, const Selection& sel) {
  out->Word(sel.types);
  for (AsmTypeInfo* type = WriterState().types.first; type != nullptr; type = type->next) {
    if (!type->written) continue;
    // Points into the full name's string at the type's own part.
    out->Word(type->name->offset + static_cast<uint32_t>(type->nameOffset));
    out->Word(static_cast<uint32_t>(type->elementSize));
    out->Word(static_cast<uint32_t>(type->scalarCount));
    out->Word(static_cast<uint32_t>(type->leafCount));
    out->Word(static_cast<uint32_t>(type->offset));
    out->Word(static_cast<uint32_t>(type->code));
    out->Word(static_cast<uint32_t>(type->elementCount));
    out->Word(static_cast<uint32_t>(MemberIndex(type->firstMember)));
    out->Word(static_cast<uint32_t>(MemberIndex(type->nextMember)));
  }
}

void WriteSymbols(Out* out, const Selection& sel) {
  out->Word(sel.symbols);
  for (AsmSymbol* symbol = WriterState().symbols.first; symbol != nullptr; symbol = symbol->next) {
    if (!IsWritten(symbol)) continue;
    // The type index keeps only its low 8 bits in bits 8 to 15 of the second word; the section
    // goes in bits 0 to 7 and the flags from bit 16.
    uint32_t typeRef =
        symbol->type != nullptr ? static_cast<uint8_t>(symbol->type->index) : static_cast<uint32_t>(kUntypedReference);
    out->Word(symbol->name->offset);
    out->Word(static_cast<uint32_t>(symbol->section & 0xFF) | typeRef << 8 | symbol->flags << 16);
    out->Word(static_cast<uint32_t>(symbol->size));
    out->Word(static_cast<uint32_t>(symbol->value));
    out->Word(symbol->references.count);
    // Each reference word follows its symbol, matching the references count in symbolWords.
    for (AsmReference* r = symbol->references.first; r != nullptr; r = r->next) out->Word(r->word);
  }
}

// Initialized data, little-endian byte by byte; an item that would leave the section is refused.
bool WriteData(Out* out, uint32_t dataBytes) {
  // dataBytes is already a multiple of 4, so no byte is lost.
  uint8_t* p = out->Bytes(dataBytes / 4);
  for (AsmDataItem* item = WriterState().data.first; item != nullptr; item = item->next) {
    if (item->count <= 0) continue;
    // The sum is taken in 64 bits so a large offset cannot wrap past the check.
    if (item->offset < 0 || static_cast<uint64_t>(item->offset) + static_cast<uint64_t>(item->count) > dataBytes) {
      AsmFail(-1, "critical error (%d)\n", 4976);
      return false;
    }
    uint8_t* at = p + item->offset;
    if (item->value->kind == NODE_STRING) {
      std::memcpy(at, AsmNodeText(item->value), static_cast<size_t>(item->count));
    } else {
      uint32_t v = static_cast<uint32_t>(AsmNodeInt(item->value));
      // Writes the low count bytes, at most 4; count 2 with 0x12345678 gives 0x78, 0x56.
      for (int32_t i = 0; i < item->count && i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
    }
  }
  return true;
}
}  // namespace

ShaderObject* AsmWriteObject() {
  AsmState& s = WriterState();
  uint32_t entry = 0;
  // The entry flag is 1 only for an exported "main" in the text section.
  if (const AsmName* main = AsmNameFind("main")) {
    const AsmSymbol* symbol = main->symbol;
    if (symbol != nullptr && symbol->section == _zq_tg4_asm_section_text && (symbol->flags & kSymbolExported))
      entry = 1;
  }
  Selection sel;
  if (!Select(&sel)) {
    if (sel.names != nullptr) s.free(sel.names);
    return nullptr;
  }
  // The stacks join the local section before the sizes are read.
  if (AsmGrowSection(_zq_tg4_asm_section_local, int64_t{s.kernelStack} + s.staticStack, -1) < 0) {
    if (sel.names != nullptr) s.free(sel.names);
    return nullptr;
  }
  uint32_t sizes[8];
  // Sections 1 to 8, each rounded to 4; sizes[0] is text and sizes[7] is data.
  for (int i = 0; i < 8; ++i) sizes[i] = Round4(s.sectionSize[i + 1]);
  uint32_t textWords = sizes[0] / 4;
  uint32_t stringWords = (sel.stringBytes + 3) / 4;
  uint32_t typeWords = kTypeWords * sel.types + 1;
  uint32_t symbolWords = 1 + kSymbolWords * sel.symbols + sel.references;
  uint32_t dataWords = sizes[7] / 4;
  // The 24 fixed words are the seven chunk headers (14), the shader type and entry (2), and the
  // eight sizes (8).
  uint64_t total = 24ull + textWords + stringWords + typeWords + symbolWords + dataWords;
  ShaderObject* object = nullptr;
  // Below 2^28 words, the byte count 4 times total fits in 32 bits.
  if (total < 0x10000000ull) object = static_cast<ShaderObject*>(s.alloc(sizeof(ShaderObject) + 4 * total));
  if (object == nullptr) {
    AsmFail(-1, "memory allocation error (%d)\n", 4836);
    if (sel.names != nullptr) s.free(sel.names);
    return nullptr;
  }
  object->size = static_cast<uint32_t>(4 * total);
  // The words follow the ShaderObject in the same allocation.
  object->object = reinterpret_cast<unsigned int*>(object + 1);
  object->infoLog = nullptr;
  object->infoLogLength = 0;

  Out out{reinterpret_cast<uint8_t*>(object + 1), 0};
  // The header's length counts every word after its own two.
  out.Chunk(ASM_CHUNK_HEADER, static_cast<uint32_t>(total - 2));
  out.Chunk(ASM_CHUNK_SECTIONS, kSectionsWords);
  out.Word(static_cast<uint32_t>(s.shaderType));
  out.Word(entry);
  for (uint32_t size : sizes) out.Word(size);
  out.Chunk(ASM_CHUNK_TEXT, textWords);
  bool ok = WriteText(&out, textWords);
  if (ok) {
    out.Chunk(ASM_CHUNK_STRINGS, stringWords);
    WriteStrings(&out, sel);
    out.Chunk(ASM_CHUNK_TYPES, typeWords);
    WriteTypes(&out, sel);
    out.Chunk(ASM_CHUNK_SYMBOLS, symbolWords);
    WriteSymbols(&out, sel);
    out.Chunk(ASM_CHUNK_DATA, dataWords);
    ok = WriteData(&out, sizes[7]);
  }
  // The cursor must land exactly on the computed total.
  if (ok && out.at != total) ok = AsmFail(-1, "critical error (%d)\n", 4976) >= 0;
  // The sorted name array is freed on every path.
  if (sel.names != nullptr) s.free(sel.names);
  return object;  // the caller drops it when an error was reported
}
