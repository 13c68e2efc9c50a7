// Test support for the shader assembler: assembling with an error buffer, a counting allocator
// that can refuse a chosen allocation, and a chunk reader that checks every object it reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <tg4/ShaderAssembler.h>

namespace tg4test {

// Allocator that counts live blocks and refuses the allocation numbered failAt (1-based).
struct CountingAllocator {
  static int live;
  static int calls;
  static int failAt;
  static void Reset(int failAtCall = 0) {
    live = 0;
    calls = 0;
    failAt = failAtCall;
  }
  static void* Alloc(size_t bytes);
  static void Free(void* block);
};

struct Symbol {
  std::string name;
  uint32_t section;
  uint32_t typeRef;
  uint32_t flags;
  uint32_t size;
  int32_t value;
  std::vector<uint32_t> references;
};

struct Type {
  std::string name;      // own name (after the last '.')
  std::string fullName;  // the stored string it points into
  uint32_t elementSize, scalarCount, leafCount, offset;
  int32_t code, elementCount, firstMember, nextMember;
};

// A shader object read back chunk by chunk; reading checks the format as it goes.
struct Object {
  std::vector<uint32_t> words;  // the whole object
  uint32_t shaderType = 0, entry = 0;
  uint32_t sizes[8] = {};  // text, const, shared, local, global, attribute, varying, data
  std::vector<uint32_t> text;
  std::vector<std::string> strings;  // in table order
  std::vector<Type> types;
  std::vector<Symbol> symbols;
  std::vector<uint8_t> data;
  const Symbol* Find(const std::string& name) const;
};

// Reads and validates an object; failures are reported to the running test.
Object ReadObject(const ShaderObject* object);

struct Result {
  ShaderObject* object = nullptr;
  std::string error;  // the error buffer after the call
  Object parsed;
  Result() = default;
  Result(const Result&) = delete;
  Result(Result&& other) noexcept
      : object(other.object), error(std::move(other.error)), parsed(std::move(other.parsed)) {
    other.object = nullptr;
  }
  ~Result() { zq_tg4_delete_shader(object, CountingAllocator::Free); }
};

// Assembles the text (the header line is added in front of body) with a 512-byte error buffer.
Result Assemble(const std::string& body);
Result AssembleText(const std::string& text);

// Texts (after the header line) that must be refused with exactly the message.
struct Refusal {
  const char* body;
  const char* message;
};
void ExpectRefusals(const Refusal* rows, size_t count);
template <size_t N>
void ExpectRefusals(const Refusal (&rows)[N]) {
  ExpectRefusals(rows, N);
}

}  // namespace tg4test
