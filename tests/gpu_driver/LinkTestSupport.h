// Test support for the shader linker: objects assembled from small sources or built by hand,
// and a link helper with an error buffer and the counting allocator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <tg4/ShaderLinker.h>
#include "AsmTestSupport.h"

namespace tg4test {

// A linked program (or null) and the error buffer after the link.
struct Linked {
  LinkedProgram* program = nullptr;
  std::string error;
  Linked() = default;
  Linked(const Linked&) = delete;
  Linked(Linked&& other) noexcept : program(other.program), error(std::move(other.error)) { other.program = nullptr; }
  Linked& operator=(Linked&& other) noexcept {
    std::swap(program, other.program);
    std::swap(error, other.error);
    return *this;
  }
  ~Linked() { zq_tg4_delete_program(program, CountingAllocator::Free); }
  uint32_t Header(int word) const { return program->image[word]; }
};

struct LinkOptions {
  std::vector<_zq_tg4_attribute_mapping_> bindings;
  bool errorBuffer = true;
  int minimumLocalBytes = 0;
  zq_tg4_log_fn log = nullptr;
};

// Objects kept alive for the length of a test; each source gets the assembler's header line.
struct Objects {
  std::vector<Result> assembled;
  std::vector<std::unique_ptr<uint32_t[]>> built;
  std::vector<ShaderObject> vertex;
  std::vector<ShaderObject> fragment;
  // Assembles and adds one object; a refused source fails the test.
  void AddVertex(const std::string& body) { vertex.push_back(Add(body)); }
  void AddFragment(const std::string& body) { fragment.push_back(Add(body)); }
  // A block over words given by the test (the object as it would sit in memory).
  ShaderObject Build(const std::vector<uint32_t>& words);
  ShaderObject Add(const std::string& body);
};

Linked Link(const Objects& objects, const LinkOptions& options = {});
// One vertex and one fragment object from their sources.
Linked LinkSources(const std::string& vertex, const std::string& fragment, const LinkOptions& options = {});

// The words of an assembled object, to damage or to rebuild by hand.
std::vector<uint32_t> WordsOf(const ShaderObject& object);

// Sources that link: a fragment main, and a vertex main that writes gl_Position.
extern const char kFragmentMain[];
extern const char kVertexMain[];
// Shaders with a main around the test's declarations.
std::string VertexWith(const std::string& declarations);
std::string FragmentWith(const std::string& declarations);

// Every block the linker or the assembler took is given back by the end of each test.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override { CountingAllocator::Reset(); }
  void TearDown() override { EXPECT_EQ(0, CountingAllocator::live) << "blocks left"; }
};

}  // namespace tg4test
