// Node pool of the parse tree: equally sized blocks from the caller's allocator, nodes carved in
// order, string escapes decoded into the node.
#include <cstddef>

#include "asm/Node.h"

AsmNodePool g_zq_tg4_asm_pool;

namespace {
constexpr size_t kAlign = alignof(AsmNode);
constexpr size_t kNodePoolLink = sizeof(void*);

size_t RoundUp(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

// Bytes a node takes: its links and fields, then a payload of at least one 32-bit word that
// leaves room for the text's terminator.
size_t NodeBytes(size_t textLength) { return sizeof(AsmNode) + RoundUp(textLength + 1 < 4 ? 4 : textLength + 1); }

char* BlockRoom(void* block) { return static_cast<char*>(block) + kNodePoolLink; }

// Growing pools stop doubling at this room: past it the allocator's calls are few anyway.
constexpr size_t kMaxRoom = size_t{1} << 20;

void* NewBlock(AsmNodePool* pool) {
  void* block = pool->alloc(kNodePoolLink + pool->room);
  if (block != nullptr) *static_cast<void**>(block) = nullptr;
  return block;
}

AsmNode* Carve(size_t bytes) {
  AsmNodePool* pool = &g_zq_tg4_asm_pool;
  if (pool->currentBlock == nullptr) return nullptr;
  // A node that a first block cannot hold is refused instead of overrunning the block.
  if (bytes >= pool->capacity) return nullptr;
  if (pool->used + bytes >= pool->room) {
    size_t room = pool->room;
    if (pool->grow && pool->room < kMaxRoom) pool->room *= 2;
    void* block = NewBlock(pool);
    if (block == nullptr) {
      pool->room = room;
      return nullptr;
    }
    *static_cast<void**>(pool->currentBlock) = block;
    pool->currentBlock = block;
    pool->used = 0;
  }
  AsmNode* node = reinterpret_cast<AsmNode*>(BlockRoom(pool->currentBlock) + pool->used);
  pool->used += bytes;
  return node;
}

AsmNode* NewNode(int32_t kind, size_t textLength) {
  AsmNode* node = Carve(NodeBytes(textLength));
  if (node == nullptr) {
    zq_tg4_asm_yyerror("*E: _zq_tg4_asm : memory allocation failed");
    return nullptr;
  }
  node->next = nullptr;
  node->child = nullptr;
  node->kind = kind;
  node->line = g_zq_tg4_asm_linenumber;
  std::memset(node + 1, 0, 4);
  return node;
}

char Escape(char c, bool* keep) {
  *keep = true;
  switch (c) {
    case '"': return '"';
    case '\'': return '\'';
    case '0': return '\0';
    case '?': return '?';
    case '\\': return '\\';
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    default: *keep = false; return 0;  // unknown escapes vanish with their backslash
  }
}

void DecodeString(char* out, const char* in, size_t length) {
  size_t o = 0;
  for (size_t i = 0; i < length; ++i) {
    if (in[i] == '\\' && i + 1 < length) {
      bool keep;
      char c = Escape(in[++i], &keep);
      if (keep) out[o++] = c;
    } else {
      out[o++] = in[i];
    }
  }
  out[o] = '\0';
}
}  // namespace

bool AsmPoolCreate(AsmNodePool* pool, int poolBytes, zq_tg4_alloc_fn alloc, zq_tg4_free_fn free, zq_tg4_log_fn log,
                   bool grow) {
  pool->alloc = alloc;
  pool->free = free;
  pool->log = log;
  pool->used = 0;
  // The block's words after its link word hold nodes.
  size_t words = (static_cast<size_t>(poolBytes) + 3) / 4;
  pool->capacity = words > 1 ? ((words - 1) * 4) & ~(kAlign - 1) : 0;
  pool->room = pool->capacity;
  pool->grow = grow;
  pool->firstBlock = pool->currentBlock = NewBlock(pool);
  return pool->firstBlock != nullptr;
}

void AsmPoolFreeBlocks(void* firstBlock, zq_tg4_free_fn free) {
  while (firstBlock != nullptr) {
    void* next = *static_cast<void**>(firstBlock);
    free(firstBlock);
    firstBlock = next;
  }
}

AsmNode* AsmAllocNodeN(int32_t kind, const char* text, size_t length) {
  AsmNode* node = NewNode(kind, length);
  if (node == nullptr) return nullptr;
  if (kind == NODE_STRING) {
    DecodeString(AsmNodeText(node), text, length);
  } else {
    if (length > 0) std::memcpy(AsmNodeText(node), text, length);
    AsmNodeText(node)[length] = '\0';
  }
  return node;
}

AsmNode* AsmAllocNode(int32_t kind, const char* text) {
  return AsmAllocNodeN(kind, text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0);
}

AsmNode* AsmAllocInteger(int32_t value) {
  AsmNode* node = NewNode(NODE_INTEGER, 0);
  if (node != nullptr) std::memcpy(node + 1, &value, sizeof value);
  return node;
}

AsmNode* AsmAllocFloat(float value) {
  AsmNode* node = NewNode(NODE_FLOAT, 0);
  if (node != nullptr) std::memcpy(node + 1, &value, sizeof value);
  return node;
}
