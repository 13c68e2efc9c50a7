// Speed of the shader linker on large generated shaders: many uniforms, exported functions and
// references. Name lookups are linear scans, so this shows how a link grows with the symbols.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <tg4/ShaderLinker.h>

namespace {
// Builds a vertex shader with `symbols` uniforms (vec4, #2 each), one add referring to each
// uniform at offset 4, and `symbols` exported static functions. For 1000, that is 1000 of each.
std::string Vertex(int symbols) {
  std::string text =
      "tg4_asm V1.0\n.shadertype vertex\n.export gl_Position\n"
      ".section attribute\nposition: .type vec4\n.section varying\ncolour: .type vec4\n.section uniform\n";
  for (int i = 0; i < symbols; ++i) text += "u" + std::to_string(i) + ": .type vec4, #2\n";
  text += ".text\nmain: .func kernel\nmad.f32 $r1, position, $r2, $r3\nintp colour, $r1\n";
  for (int i = 0; i < symbols; ++i) text += "add.s32 $r1, $r2, u" + std::to_string(i) + " + 4\n";
  text += "end\n";
  for (int i = 0; i < symbols; ++i)
    text += "f" + std::to_string(i) + ": .func static\nend\n.globl f" + std::to_string(i) + "\n";
  return text;
}

// A minimal fragment shader using the same varying name, colour, as the vertex shader.
const char kFragment[] =
    "tg4_asm V1.0\n.shadertype fragment\n.section varying\ncolour: .type vec4\n.text\nmain: .func kernel\n"
    "intp colour, $r1\nend\n";

void BM_LinkLargeShader(benchmark::State& state) {
  // Both shaders are assembled once, outside the timing loop, so only linking is measured.
  ShaderObject* vertex =
      _zq_tg4_asm_do_(Vertex(static_cast<int>(state.range(0))).c_str(), std::malloc, std::free, nullptr);
  ShaderObject* fragment = _zq_tg4_asm_do_(kFragment, std::malloc, std::free, nullptr);
  if (vertex == nullptr || fragment == nullptr) {
    state.SkipWithError("assembly failed");
  } else {
    for (auto _ : state) {
      LinkedProgram* p =
          _zq_tg4_link_program_(1, vertex, 1, fragment, 0, nullptr, 0, std::malloc, std::free, nullptr, 0, nullptr);
      // A failed link marks the run skipped and ends it. Each successful link's program is deleted
      // within the same iteration.
      if (p == nullptr) {
        state.SkipWithError("link failed");
        break;
      }
      zq_tg4_delete_program(p, std::free);
    }
  }
  zq_tg4_delete_shader(vertex, std::free);
  zq_tg4_delete_shader(fragment, std::free);
}
BENCHMARK(BM_LinkLargeShader)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
