// The linker's entry point and the small exports on a linked program.
#include <cstring>

#include "asm/Error.h"
#include "link/Link.h"

namespace {
// Frees the constants and the array-type table only when they are set, then the program block
// itself, all through the free function passed in.
void FreeProgram(LinkedProgram* p, zq_tg4_free_fn free) {
  if (p->constants != nullptr) free(p->constants);
  if (p->arrayTypes != nullptr) free(p->arrayTypes);
  free(p);
}

// Runs the steps in a fixed order and stops at the first one that returns false. Both stage passes
// must finish before LinkPlaceAttributes, which fills unassigned indexes from the declarations
// those passes collected. LinkLayout then uses the varying slots and globals they recorded.
bool Link(LinkState* s, int vertexCount, const ShaderObject* vertex, int fragmentCount, const ShaderObject* fragment,
          int bindingCount, const _zq_tg4_attribute_mapping_* bindings, int minimumLocalBytes) {
  return LinkBindings(s, bindingCount, bindings) && LinkAllocateWork(s, vertexCount, vertex, fragmentCount, fragment) &&
         LinkStagePass(s, kStageFragment) && LinkStagePass(s, kStageVertex) && LinkPlaceAttributes(s) &&
         LinkLayout(s, minimumLocalBytes) && LinkBuildImage(s) && LinkCheckLimits(s) && LinkPatchReferences(s) &&
         LinkFinishProgram(s);
}
}  // namespace

extern "C" LinkedProgram* _zq_tg4_link_program_(int vertexCount, const ShaderObject* vertexObjects, int fragmentCount,
                                                const ShaderObject* fragmentObjects, int bindingCount,
                                                const _zq_tg4_attribute_mapping_* bindings, int minimumLocalBytes,
                                                zq_tg4_alloc_fn alloc, zq_tg4_free_fn free, zq_tg4_log_fn log,
                                                int errorSize, char* errorBuffer) {
  // Empties the caller's buffer first, so a link that reports nothing leaves an empty log and not
  // text from an earlier call.
  if (errorBuffer != nullptr && errorSize > 0) errorBuffer[0] = '\0';
  _zq_tg4_asm_seterror_buffer(errorSize, errorBuffer);
  g_zq_tg4_asm_log = log;
  // The error state is cleared before any step runs, so the flag read after the link only concerns
  // this call.
  _zq_tg4_asm_clearerror_();
  // Without both callbacks nothing can be allocated or freed, so the link fails before any state
  // exists. The buffer is unbound before returning so later errors do not write into it.
  if (alloc == nullptr || free == nullptr) {
    LinkFail(1421, "memory allocation error\n");
    _zq_tg4_asm_seterror_buffer(0, nullptr);
    return nullptr;
  }
  // Zero-initialised so that program and work start null; the cleanup below tests both of them.
  LinkState state{};
  LinkState* s = &state;
  s->alloc = alloc;
  s->free = free;
  bool linked =
      Link(s, vertexCount, vertexObjects, fragmentCount, fragmentObjects, bindingCount, bindings, minimumLocalBytes);
  // Reads whatever program the steps left, whether or not Link succeeded, so a partly built one is
  // still freed below.
  LinkedProgram* program = s->program;
  if (program != nullptr) {
    // Points at the caller's buffer rather than a copy, so the log is only valid while the caller
    // keeps that buffer.
    program->infoLog = errorBuffer;
    program->infoLogLength =
        errorBuffer != nullptr && errorSize > 0 ? static_cast<unsigned int>(std::strlen(errorBuffer)) : 0;
  }
  // A program is also dropped when every step returned true but an error was still written to the
  // caller's buffer. With no usable buffer, only the result of Link decides.
  bool reported = errorBuffer != nullptr && errorSize > 0 && AsmErrorFlag();
  if (program != nullptr && (!linked || reported)) {
    FreeProgram(program, free);
    program = nullptr;
  }
  // The work block holds the temporary records from LinkAllocateWork and is freed on both
  // outcomes.
  if (s->work != nullptr) free(s->work);
  _zq_tg4_asm_seterror_buffer(0, nullptr);
  return program;
}

extern "C" void zq_tg4_delete_program(LinkedProgram* program, zq_tg4_free_fn free) {
  if (program != nullptr && free != nullptr) FreeProgram(program, free);
}

extern "C" char* zq_tg4_get_program_info_log(LinkedProgram* program) {
  return program != nullptr ? program->infoLog : nullptr;
}

extern "C" unsigned int zq_tg4_get_program_info_log_length(LinkedProgram* program) {
  return program != nullptr ? program->infoLogLength : 0;
}

// Copies image words 19 to 30 into the outputs in order, so r19 gets image[19] and r30 gets
// image[30]. Null output pointers are skipped. Returns -1 and writes nothing when there is no
// program or image.
extern "C" int _zq_tg4_get_registers(LinkedProgram* program, unsigned int* r19, unsigned int* r20, unsigned int* r21,
                                     unsigned int* r22, unsigned int* r23, unsigned int* r24, unsigned int* r25,
                                     unsigned int* r26, unsigned int* r27, unsigned int* r28, unsigned int* r29,
                                     unsigned int* r30) {
  if (program == nullptr || program->image == nullptr) return -1;
  unsigned int* out[12] = {r19, r20, r21, r22, r23, r24, r25, r26, r27, r28, r29, r30};
  for (int i = 0; i < 12; ++i) {
    if (out[i] != nullptr) *out[i] = program->image[19 + i];
  }
  return 1;
}
