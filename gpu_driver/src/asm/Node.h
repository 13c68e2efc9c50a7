// Parse tree of the shader assembler: nodes carved from a pool of blocks taken from the caller's
// allocator. Links are pointer-sized; the payload (integer, float or text) follows the node.
#pragma once

#include <cstdint>
#include <cstring>

#include <tg4/ShaderAssembler.h>

enum AsmNodeKind : int32_t {
  NODE_UNIT = 1,
  NODE_LABEL = 2,
  NODE_DIRECTIVE = 3,
  NODE_INSTRUCTION = 4,
  NODE_SUFFIX = 5,
  NODE_SCOPE = 6,
  NODE_IDENTIFIER = 7,
  NODE_INTEGER = 8,
  NODE_FLOAT = 9,
  NODE_STRING = 10,
  NODE_PLUS = 11,
};

struct AsmNode {
  AsmNode* next;   // following node of the same list
  AsmNode* child;  // first node of the sub-list
  int32_t kind;
  int32_t line;
  // payload follows
};

inline char* AsmNodeText(AsmNode* node) { return reinterpret_cast<char*>(node + 1); }
inline const char* AsmNodeText(const AsmNode* node) { return reinterpret_cast<const char*>(node + 1); }
inline int32_t AsmNodeInt(const AsmNode* node) {
  int32_t v;
  std::memcpy(&v, node + 1, sizeof v);
  return v;
}
inline float AsmNodeFloat(const AsmNode* node) {
  float v;
  std::memcpy(&v, node + 1, sizeof v);
  return v;
}

// The unit handle: a NODE_UNIT node whose payload keeps what unloading needs.
struct AsmUnitPayload {
  zq_tg4_free_fn free;
  void* firstBlock;
};

// Pool of equally sized blocks; each block starts with the address of the next one.
struct AsmNodePool {
  void* firstBlock;
  void* currentBlock;
  size_t used;      // bytes used in the current block (after its link)
  size_t capacity;  // bytes of room for nodes in the first block; no node may take more
  size_t room;      // bytes of room for nodes in the current block
  bool grow;        // each new block has twice the room of the one before (up to a bound)
  zq_tg4_alloc_fn alloc;
  zq_tg4_free_fn free;
  zq_tg4_log_fn log;
};

// The pool and the parse result of the assembly in progress.
extern AsmNodePool g_zq_tg4_asm_pool;
extern AsmNode* g_zq_tg4_asm_result;

// Scanner input and line counter.
extern const char* g_zq_tg4_asm_yyinstr;
extern int g_zq_tg4_asm_yyinsize;
extern int g_zq_tg4_asm_linenumber;

// Makes a node of the kind from text (decoded for NODE_STRING; null gives an empty text), or
// reports through the parser's error routine and returns null when the pool cannot hold it.
AsmNode* AsmAllocNode(int32_t kind, const char* text);
AsmNode* AsmAllocNodeN(int32_t kind, const char* text, size_t length);
AsmNode* AsmAllocInteger(int32_t value);
AsmNode* AsmAllocFloat(float value);

// Pool setup and release.
// Blocks of poolBytes, or growing from poolBytes when grow is set; no node may take more than
// the first block's room either way.
bool AsmPoolCreate(AsmNodePool* pool, int poolBytes, zq_tg4_alloc_fn alloc, zq_tg4_free_fn free, zq_tg4_log_fn log,
                   bool grow);
// The front end with a pool that grows or not (the exported entry's pool does not).
AsmNode* AsmLoad(const char* text, zq_tg4_alloc_fn alloc, zq_tg4_free_fn free, zq_tg4_log_fn log, int poolBytes,
                 bool grow);
void AsmPoolFreeBlocks(void* firstBlock, zq_tg4_free_fn free);

// Generated parts: the parser and the scanner cleanup.
int zq_tg4_asm_yyparse();
void zq_tg4_asm_yyerror(const char* message);
void zq_tg4_asm_scanner_reset();
void yy_cleanup();
