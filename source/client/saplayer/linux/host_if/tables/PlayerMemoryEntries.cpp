// The player's memory in 32 KiB units, counted against the client's limit (process-wide).
#include <sys/sysinfo.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "library/SIInterface.h"

namespace {
const uint32_t kUnitBytes = 32768;

struct Block {
  void* mBlock;
  uint16_t mUnits;
  Block* mNext;
};

uint32_t gTotal = 0;
Block* gBlocks = nullptr;  // newest first
bool gExhaustionReported = false;
}  // namespace

// The limit is compared in 64 bits: total + size must not wrap past the limit.
void* SIInterface::SI_Malloc(MM_Object* movie, unsigned short units) {
  WMClientInterface* client = ClientOf(movie);
  if (client == nullptr) return nullptr;
  uint32_t size = static_cast<uint32_t>(units) * kUnitBytes;
  void* result = nullptr;
  if (static_cast<uint64_t>(client->GetMemoryLimit()) >= static_cast<uint64_t>(gTotal) + size) {
    Block* record = new (std::nothrow) Block{nullptr, units, gBlocks};
    void* block = record != nullptr ? std::malloc(size) : nullptr;
    if (block != nullptr) {
      record->mBlock = block;
      gBlocks = record;
      gTotal += size;
      result = block;
    } else {
      delete record;  // the heap could not give it: null, and the count stays as it was
    }
  }
  if (client->GetHighWater() < gTotal) client->SetHighWater(gTotal);
  if (result == nullptr && !gExhaustionReported) {
    gExhaustionReported = true;
    client->OutOfMemory();
  }
  return result;
}

void SIInterface::SI_Free(MM_Object*, void* block) {
  for (Block** link = &gBlocks; *link != nullptr; link = &(*link)->mNext) {
    Block* record = *link;
    if (record->mBlock != block) continue;
    *link = record->mNext;
    gTotal -= static_cast<uint32_t>(record->mUnits) * kUnitBytes;
    std::free(record->mBlock);
    delete record;
    return;
  }
}

unsigned long SIInterface::SI_GetMaxAvailablePlayerMemory(MM_Object*) {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return 0;
  return info.freeram;
}

int SIInterface::SI_UpdateFrameInterval(MM_Object* movie, unsigned long milliseconds) {
  WMClientInterface* client = ClientOf(movie);
  return client != nullptr ? client->UpdateFrameInterval(milliseconds) : 0;
}

short SIInterface::SI_UpdateBackgroundRegion(MM_Object*, FI_Rect*, unsigned short) { return 0; }
