// Record and name pools of the assembler passes.
#include <cstdint>
#include <cstring>

#include "asm/Error.h"
#include "asm/State.h"

// The one state every pass shares; its alloc and free members supply and take back each pool
// block.
AsmState g_zq_tg4_asm_state;

namespace {
// Counts the link word, so a pool's first block has kFirstBlock minus one pointer of room.
constexpr size_t kFirstBlock = 4096;
// Each block begins with a pointer to the next block, and allocations start after it.
constexpr size_t kLink = sizeof(void*);
constexpr size_t kPoolAlign = 8;
// Doubling from one block to the next stops once a block's room reaches 1 MiB.
constexpr size_t kPoolMaxRoom = size_t{1} << 20;

// Allocates the link word plus room and clears the link, but leaves chaining the block to the
// caller.
void* PoolNewBlock(AsmPool* pool, size_t room) {
  AsmState& s = g_zq_tg4_asm_state;
  void* block = s.alloc(kLink + room);
  if (block == nullptr) return nullptr;
  *static_cast<void**>(block) = nullptr;
  pool->total += kLink + room;
  return block;
}
}  // namespace

bool AsmPoolStart(AsmPool* pool) {
  *pool = AsmPool{};
  pool->room = kFirstBlock - kLink;
  pool->first = pool->current = PoolNewBlock(pool, pool->room);
  return pool->first != nullptr;
}

void* AsmPoolTake(AsmPool* pool, size_t bytes) {
  // Rounds up to a multiple of 8; for example 13 becomes 16.
  bytes = (bytes + kPoolAlign - 1) & ~(kPoolAlign - 1);
  if (pool->current == nullptr) return nullptr;
  // For example, with room 4088 and 4080 used, a 16-byte request opens a new block of 8176.
  if (pool->used + bytes > pool->room) {
    // Each block has twice the room of the one before (up to a bound), or more for a large request.
    size_t room = pool->room < kPoolMaxRoom ? 2 * pool->room : pool->room;
    while (room < bytes) {
      if (room > (SIZE_MAX >> 2)) return nullptr;
      room *= 2;
    }
    void* block = PoolNewBlock(pool, room);
    if (block == nullptr) return nullptr;
    *static_cast<void**>(pool->current) = block;
    pool->current = block;
    pool->room = room;
    pool->used = 0;
  }
  void* at = static_cast<char*>(pool->current) + kLink + pool->used;
  pool->used += bytes;
  return at;
}

void AsmPoolRelease(AsmPool* pool) {
  void* block = pool->first;
  while (block != nullptr) {
    // Reads the link before the block is freed.
    void* next = *static_cast<void**>(block);
    g_zq_tg4_asm_state.free(block);
    block = next;
  }
  *pool = AsmPool{};
}

// Returns a zero-filled record, or reports the failure against the given line and gives null.
void* AsmNewRecord(size_t bytes, int line) {
  void* record = AsmPoolTake(&g_zq_tg4_asm_state.records, bytes);
  if (record == nullptr) {
    AsmFail(line, "memory allocation error\n");
    return nullptr;
  }
  std::memset(record, 0, bytes);
  return record;
}
