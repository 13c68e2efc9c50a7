// Fuzz target: the shader assembler on arbitrary text, as given and behind a valid header line.
// Every object it makes must be whole: the header chunk covers exactly the words it has and the
// six chunks after it follow in order, each within the object.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <tg4/ShaderAssembler.h>

namespace {
void Check(ShaderObject* object) {
  if (object == nullptr) return;
  const unsigned int* words = object->object;
  size_t count = object->size / 4;
  if (count < 2 || words[0] != 0xC1D00000u || words[1] != count - 2) std::abort();
  size_t at = 2;
  for (unsigned int tag = 0xC1D00001u; tag <= 0xC1D00006u; ++tag) {
    if (at + 2 > count || words[at] != tag || words[at + 1] > count - at - 2) std::abort();
    at += 2 + words[at + 1];
  }
  if (at != count) std::abort();
  zq_tg4_delete_shader(object, std::free);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char error[256];
  _zq_tg4_asm_seterror_buffer(sizeof error, error);
  std::string text(reinterpret_cast<const char*>(data), size);
  Check(_zq_tg4_asm_do_(text.c_str(), std::malloc, std::free, nullptr));
  text.insert(0, "tg4_asm V1.0\n");
  Check(_zq_tg4_asm_do_(text.c_str(), std::malloc, std::free, nullptr));
  _zq_tg4_asm_seterror_buffer(0, nullptr);
  return 0;
}
