// Speed of the shader assembler on a large generated shader: thousands of functions, labels and
// instructions (branches stay within the 20-bit reach). Reports megabytes of source per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <tg4/ShaderAssembler.h>

namespace {
std::string Shader(int functions) {
  std::string text =
      "tg4_asm V1.0\n.shadertype vertex\n"
      ".section attribute\nposition: .type vec4\n.section varying\ncolour: .type vec4\n"
      ".section uniform\nmatrix: .type mat4, #4\n.text\n";
  for (int f = 0; f < functions; ++f) {
    std::string name = "function_" + std::to_string(f);
    text += name + ": .func " + (f == 0 ? "kernel" : "static") + "\n";
    for (int l = 0; l < 8; ++l) {
      text += "label_" + std::to_string(l) + ":  // a local label\n";
      text += "  add.f32.p0_lt.stall $r1, $r2, matrix + 16\n";
      text += "  mad.f32 $r3, position + 4, $r4, $r5\n";
      text += "  load.global $r6, $r7, 1000\n";
      text += "  bra.p0 label_" + std::to_string(l) + "\n";
    }
    text += "  bra function_0\n  end\n";
  }
  return text;
}

// Assembles the text once per iteration.
void AssembleEach(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    ShaderObject* object = _zq_tg4_asm_do_(text.c_str(), std::malloc, std::free, nullptr);
    if (object == nullptr) {
      state.SkipWithError("assembly failed");
      break;
    }
    zq_tg4_delete_shader(object, std::free);
  }
}

void BM_AssembleLargeShader(benchmark::State& state) {
  std::string text = Shader(static_cast<int>(state.range(0)));
  AssembleEach(state, text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["source_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_AssembleLargeShader)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Symbol-heavy text: uniforms, each referred to, and exported functions; the time per symbol
// shows whether the symbol passes grow faster than the symbols.
std::string Symbols(int count) {
  std::string text = "tg4_asm V1.0\n.shadertype vertex\n.export gl_Position\n.section uniform\n";
  for (int i = 0; i < count; ++i) text += "u" + std::to_string(i) + ": .type vec4, #2\n";
  text += ".text\nmain: .func kernel\n";
  for (int i = 0; i < count; ++i) text += "add.s32 $r1, $r2, u" + std::to_string(i) + " + 4\n";
  text += "end\n";
  for (int i = 0; i < count; ++i)
    text += "f" + std::to_string(i) + ": .func static\nend\n.globl f" + std::to_string(i) + "\n";
  return text;
}

void BM_AssembleManySymbols(benchmark::State& state) {
  AssembleEach(state, Symbols(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_AssembleManySymbols)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
