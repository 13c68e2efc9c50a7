// Test support for the shader linker.
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tg4test {

const char kFragmentMain[] = ".shadertype fragment\nmain: .func kernel\nend\n";
const char kVertexMain[] = ".shadertype vertex\n.export gl_Position\nmain: .func kernel\nend\n";

std::string VertexWith(const std::string& declarations) {
  return ".shadertype vertex\n" + declarations + "\n.export gl_Position\n.text\nmain: .func kernel\nend\n";
}

std::string FragmentWith(const std::string& declarations) {
  return ".shadertype fragment\n" + declarations + "\n.text\nmain: .func kernel\nend\n";
}

// The Result stays in assembled for the rest of the test; a refused source fails the test and
// yields an empty ShaderObject, which the link then refuses.
ShaderObject Objects::Add(const std::string& body) {
  assembled.push_back(Assemble(body));
  const Result& r = assembled.back();
  EXPECT_NE(nullptr, r.object) << body << r.error;
  return r.object != nullptr ? *r.object : ShaderObject{};
}

ShaderObject Objects::Build(const std::vector<uint32_t>& words) {
  // One word more than given, so even an empty vector gets a real block; built owns it until the
  // Objects is destroyed.
  built.emplace_back(new uint32_t[words.size() + 1]);
  uint32_t* at = built.back().get();
  if (!words.empty()) std::memcpy(at, words.data(), words.size() * 4);
  // The size is in bytes, four per word.
  return ShaderObject{static_cast<unsigned int>(words.size() * 4), at, nullptr, 0};
}

std::vector<uint32_t> WordsOf(const ShaderObject& object) {
  // Takes size / 4 words, so a size that is not a whole number of words loses its tail bytes.
  return std::vector<uint32_t>(object.object, object.object + object.size / 4);
}

Linked Link(const Objects& objects, const LinkOptions& options) {
  static char buffer[512];
  // Filled with 'x' before each link, so an empty error string means the linker itself wrote a
  // terminator at the start of the buffer.
  std::memset(buffer, 'x', sizeof buffer);
  Linked linked;
  // Without an error buffer, the link gets a null pointer and size 0, and error stays empty.
  char* errors = options.errorBuffer ? buffer : nullptr;
  linked.program = _zq_tg4_link_program_(
      static_cast<int>(objects.vertex.size()), objects.vertex.data(), static_cast<int>(objects.fragment.size()),
      objects.fragment.data(), static_cast<int>(options.bindings.size()), options.bindings.data(),
      options.minimumLocalBytes, CountingAllocator::Alloc, CountingAllocator::Free, options.log,
      options.errorBuffer ? static_cast<int>(sizeof buffer) : 0, errors);
  if (errors != nullptr) linked.error = errors;
  return linked;
}

Linked LinkSources(const std::string& vertex, const std::string& fragment, const LinkOptions& options) {
  Objects objects;
  objects.AddVertex(vertex);
  objects.AddFragment(fragment);
  return Link(objects, options);
}

}  // namespace tg4test
