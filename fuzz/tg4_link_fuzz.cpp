// Fuzz target: the shader linker on damaged objects. Two realistic objects are assembled once;
// each input either edits words of both (so the damage sits inside chunks the linker walks) or
// is taken whole as the fragment object. A link must end in a program or a message, never a
// crash, and whatever links must answer every query inside its own memory, and it may ask for
// no block larger than its objects and the constants the core can hold account for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <tg4/ShaderLinker.h>
#include "link/Link.h"

namespace {
const char kVertex[] =
    "tg4_asm V1.0\n.shadertype vertex\n.export gl_Position\n"
    ".typeinfo S, 12\n.typeinfo S.a, float, +0\n.typeinfo S.b, vec2, +4\n"
    ".section attribute\npos: .type vec4\nm: .type mat2\n.section varying\nuv: .type vec2\n"
    ".section uniform\nk: .type vec4\ns: .type S, #2\nw: .type float, #3\n.section const\nd: .type int, #2\n.word "
    "1\n.word 2\n"
    ".section local\nl: .size 8\n.export s\n.export w\n.export m\n.text\n"
    "main: .func kernel\nmad.f32 $r1, pos, $r2, $r3\nintp uv, $r1\nadd.s32 $r1, $r2, k + 4\nadd.s32 $r1, $r2, d\n"
    "add.s32 $r1, $r2, l\nmad.f32 $r1, VERTEX_STRIDE, $r2, $r3\nbra helper\nend\nhelper: .func static\nend\n";
const char kFragment[] =
    "tg4_asm V1.0\n.shadertype fragment\n.section varying\nuv: .type vec2\n.section uniform\nk: .type vec4\n"
    ".text\nmain: .func kernel\nintp uv, $r1\nadd.s32 $r1, $r2, k\nend\next: .func static\nend\n.globl ext\n";

// Every block of a link is its objects' words many times over at most (working records, copied
// chunks, rows and tables), plus the constants, which the linker bounds: a larger request is a
// size the linker let through, and ends the run.
size_t g_largestBlock = 0;
void* Alloc(size_t bytes) {
  if (bytes > g_largestBlock) {
    std::fprintf(stderr, "link asked for a block of %zu bytes, past its bound of %zu\n", bytes, g_largestBlock);
    std::abort();
  }
  return std::malloc(bytes);
}

std::vector<uint32_t> Assembled(const char* text) {
  ShaderObject* o = _zq_tg4_asm_do_(text, std::malloc, std::free, nullptr);
  if (o == nullptr) std::abort();
  std::vector<uint32_t> words(o->object, o->object + o->size / 4);
  zq_tg4_delete_shader(o, std::free);
  return words;
}

void Query(LinkedProgram* p) {
  char name[64];
  int length, type, size, location;
  int count = _zq_tg4_get_active_attribute_count(p);
  for (int i = 0; i < count && i < 16; ++i) {
    _zq_tg4_get_active_attribute(p, i, sizeof name, &length, name, &type, &size, &location);
    _zq_tg4_get_active_attribute_location(p, name);
  }
  _zq_tg4_get_active_attribute_mask(p);
  float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (int i = 0; i < 64; ++i) {
    if (_zq_tg4_get_active_uniform(p, i, sizeof name, &length, name, &type, &size, &location, i & 1) != 1) break;
    int found = _zq_tg4_get_active_uniform_location(p, name);
    _zq_tg4_uniformfv(p, found, 16, values);
    _zq_tg4_get_uniformfv(p, location, values);
    _zq_tg4_get_uniformiv(p, found, reinterpret_cast<int*>(values));
    _zq_tg4_uniforms(p, location, values, sizeof values);
    _zq_tg4_get_active_uniform_size(p, location);
    _zq_tg4_uniform_array_count(p, location);
  }
  unsigned int r[12];
  _zq_tg4_get_registers(p, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6], &r[7], &r[8], &r[9], &r[10], &r[11]);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint32_t> vertex = Assembled(kVertex);
  static const std::vector<uint32_t> fragment = Assembled(kFragment);
  if (size < 1) return 0;
  std::vector<uint32_t> words[2] = {vertex, fragment};
  if (data[0] & 1) {
    words[1].assign((size - 1) / 4, 0);
    if (!words[1].empty()) std::memcpy(words[1].data(), data + 1, words[1].size() * 4);
  } else {
    // Edits of 7 bytes: object and word index, then the word that replaces it.
    for (size_t at = 1; at + 7 <= size; at += 7) {
      std::vector<uint32_t>& w = words[data[at] & 1];
      size_t index = (data[at] >> 1 | data[at + 1] << 7) % w.size();
      std::memcpy(&w[index], data + at + 3, 4);
      if (data[at + 2] & 1) w[index] = w[index] % 64;  // small values reach counts and lengths
    }
  }
  ShaderObject objects[2];
  for (int i = 0; i < 2; ++i) {
    objects[i] = ShaderObject{static_cast<unsigned int>(words[i].size() * 4), words[i].data(), nullptr, 0};
  }
  g_largestBlock = static_cast<size_t>(kMaxConstantBytes) + 64 * 4 * (words[0].size() + words[1].size()) + 65536;
  _zq_tg4_attribute_mapping_ binding = {static_cast<unsigned int>(data[0] >> 5), "m"};
  static char error[256];
  bool buffer = (data[0] & 2) != 0;
  LinkedProgram* p = _zq_tg4_link_program_(1, &objects[0], 1, &objects[1], (data[0] & 4) ? 1 : 0, &binding, 0, Alloc,
                                           std::free, nullptr, buffer ? sizeof error : 0, buffer ? error : nullptr);
  if (p != nullptr) {
    Query(p);
    zq_tg4_delete_program(p, std::free);
  }
  return 0;
}
