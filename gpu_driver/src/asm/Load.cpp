// Front-end entry: parse a text into a tree held by a unit handle, and release it again.
#include "asm/Error.h"
#include "asm/Node.h"

// The scanner's input text and length. They are set only for the duration of the parse and cleared
// afterwards.
const char* g_zq_tg4_asm_yyinstr = nullptr;
int g_zq_tg4_asm_yyinsize = 0;
// The line counter the scanner advances; it is reset to 1 for each load.
int g_zq_tg4_asm_linenumber = 1;
// The parser leaves its sentence list here. It is cleared before and after each load.
AsmNode* g_zq_tg4_asm_result = nullptr;

namespace {
AsmNode* MakeUnit(AsmNode* sentences) {
  // The unit node carries the pool's free callback and first block as raw bytes, so
  // _zq_tg4_asm_unload_ can release exactly this load's blocks later.
  AsmUnitPayload payload{g_zq_tg4_asm_pool.free, g_zq_tg4_asm_pool.firstBlock};
  char room[sizeof payload];
  std::memcpy(room, &payload, sizeof payload);
  AsmNode* unit = AsmAllocNodeN(NODE_UNIT, room, sizeof room);
  if (unit == nullptr) return nullptr;
  unit->next = sentences;
  return unit;
}
}  // namespace

AsmNode* AsmLoad(const char* text, zq_tg4_alloc_fn alloc, zq_tg4_free_fn free, zq_tg4_log_fn log, int poolBytes,
                 bool grow) {
  // A null text or callback, or a pool under one byte, fails before the error flag is cleared.
  if (text == nullptr || alloc == nullptr || free == nullptr || poolBytes < 1) return nullptr;
  g_zq_tg4_asm_result = nullptr;
  _zq_tg4_asm_clearerror_();
  if (!AsmPoolCreate(&g_zq_tg4_asm_pool, poolBytes, alloc, free, log, grow)) return nullptr;
  g_zq_tg4_asm_log = log;

  size_t length = std::strlen(text);
  g_zq_tg4_asm_yyinstr = text;
  // Lengths above the int range are clamped, because the scanner size is an int.
  g_zq_tg4_asm_yyinsize = length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(length);
  zq_tg4_asm_scanner_reset();
  g_zq_tg4_asm_linenumber = 1;
  // A parse failure with no message yet gets a generic one, so every failed parse leaves the error
  // flag set.
  if (zq_tg4_asm_yyparse() != 0 && !AsmErrorFlag()) zq_tg4_asm_yyerror("parse error");
  g_zq_tg4_asm_yyinstr = nullptr;
  g_zq_tg4_asm_yyinsize = 0;

  AsmNode* unit = AsmErrorFlag() ? nullptr : MakeUnit(g_zq_tg4_asm_result);
  // On any failure the pool blocks are freed here and the pool is emptied, since the caller gets
  // no handle to unload.
  if (unit == nullptr) {
    AsmPoolFreeBlocks(g_zq_tg4_asm_pool.firstBlock, free);
    g_zq_tg4_asm_pool.firstBlock = g_zq_tg4_asm_pool.currentBlock = nullptr;
    yy_cleanup();
  }
  g_zq_tg4_asm_result = nullptr;
  return unit;
}

extern "C" AsmNode* _zq_tg4_asm_load_(const char* text, zq_tg4_alloc_fn alloc, zq_tg4_free_fn free, zq_tg4_log_fn log,
                                      int poolBytes) {
  // The C entry never lets the pool grow.
  return AsmLoad(text, alloc, free, log, poolBytes, false);
}

extern "C" void _zq_tg4_asm_unload_(AsmNode* handle) {
  // Only unit nodes are released; a null handle or any other node does nothing.
  if (handle == nullptr || handle->kind != NODE_UNIT) return;
  AsmUnitPayload payload;
  std::memcpy(&payload, AsmNodeText(handle), sizeof payload);
  AsmPoolFreeBlocks(payload.firstBlock, payload.free);
  yy_cleanup();
}
