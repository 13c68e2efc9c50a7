// _zq_tg4_asm_do_: one shader's text to a shader object, through the front end and the passes.
#include <cstring>

#include "asm/Error.h"
#include "asm/Node.h"
#include "asm/Passes.h"
#include "asm/State.h"

namespace {
void Reset(zq_tg4_alloc_fn alloc, zq_tg4_free_fn free) {
  AsmState& s = g_zq_tg4_asm_state;
  std::memset(&s, 0, sizeof s);
  s.alloc = alloc;
  s.free = free;
  s.section = _zq_tg4_asm_section_text;
  s.shaderType = kShaderUnset;
}

void Release() {
  AsmState& s = g_zq_tg4_asm_state;
  AsmNameTableRelease();
  AsmPoolRelease(&s.records);
  AsmPoolRelease(&s.names);
}

ShaderObject* Run(AsmNode* sentences) {
  AsmState& s = g_zq_tg4_asm_state;
  if (!AsmPoolStart(&s.names) || !AsmPoolStart(&s.records)) {
    AsmFail(-1, "memory allocation error\n");
    return nullptr;
  }
  if (!AsmMakeBuiltins() || !AsmTypePass(sentences) || !AsmLayoutPass(sentences) || !AsmInjectVertexVaryings() ||
      !AsmEncodePass(sentences)) {
    return nullptr;
  }
  AsmSettleLabels();
  if (!AsmLayOutInterface() || !AsmResolvePass()) return nullptr;
  return AsmWriteObject();
}
}  // namespace

extern "C" ShaderObject* _zq_tg4_asm_do_(const char* text, zq_tg4_alloc_fn alloc, zq_tg4_free_fn free,
                                         zq_tg4_log_fn log) {
  g_zq_tg4_asm_log = log;
  _zq_tg4_asm_clearerror_();
  if (alloc == nullptr) return AsmFail(-1, "critical error (%d)\n", 4098), nullptr;
  if (free == nullptr) return AsmFail(-1, "critical error (%d)\n", 4103), nullptr;
  // Blocks from 4096 bytes up, so a large text takes few calls of the allocator.
  AsmNode* unit = AsmLoad(text, alloc, free, log, 4096, true);
  if (unit == nullptr) {
    // The front end reports syntax errors; a pool it could not get is said here.
    if (text != nullptr && !AsmErrorFlag()) AsmFail(-1, "memory allocation error\n");
    return nullptr;
  }

  Reset(alloc, free);
  ShaderObject* object = Run(unit->next);
  Release();
  _zq_tg4_asm_unload_(unit);
  if (object != nullptr && AsmErrorFlag()) {
    free(object);
    return nullptr;
  }
  return object;
}
