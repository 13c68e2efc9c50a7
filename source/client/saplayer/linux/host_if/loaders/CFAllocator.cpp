// The allocator the layer exports for the player to hand to decoder libraries.
#include <cstdlib>
#include <cstring>

#include <hostif/HostIfExports.h>
#include <velvik/VideoCodec.h>

// The second argument is ignored. Each block comes from malloc and goes back through FreeSysMem,
// which hands it to free.
extern "C" void* AllocateSysMem(unsigned long size, void*) { return std::malloc(size); }

extern "C" void FreeSysMem(void* block, void*) { std::free(block); }

extern "C" void MemSet(void* block, unsigned char value, unsigned long size) { std::memset(block, value, size); }

extern "C" void* CFAllocator_New(IAllocator*, unsigned long size) { return AllocateSysMem(size, nullptr); }

// The block is zeroed only when the allocation succeeded, so a failed request returns null without
// touching memory.
extern "C" void* CFAllocator_ZeroNew(IAllocator*, unsigned long size) {
  void* block = AllocateSysMem(size, nullptr);
  if (block != nullptr) MemSet(block, 0, size);
  return block;
}

extern "C" void CFAllocator_Delete(IAllocator*, void* block) { FreeSysMem(block, nullptr); }

// A null result slot is refused like a null allocator on release.
extern "C" int CFAllocator_CreateComponentSingleton(IAllocator** out) {
  if (out == nullptr) return -3;
  *out = nullptr;
  // The two blocks are taken separately. *out was already cleared, so either failure leaves it
  // null.
  IAllocatorFunctions* table = static_cast<IAllocatorFunctions*>(AllocateSysMem(sizeof(IAllocatorFunctions), nullptr));
  IAllocator* allocator = static_cast<IAllocator*>(AllocateSysMem(sizeof(IAllocator), nullptr));
  // Both pointers are freed whatever failed; freeing the null one is a no-op, so a single success
  // is still given back. -2 reports the lack of memory, and -3 a null slot.
  if (table == nullptr || allocator == nullptr) {
    FreeSysMem(table, nullptr);
    FreeSysMem(allocator, nullptr);
    return -2;
  }
  table->New = CFAllocator_New;
  table->ZeroNew = CFAllocator_ZeroNew;
  table->Delete = CFAllocator_Delete;
  // The function table belongs to this allocator and is freed with it in
  // CFAllocator_FreeComponentSingleton.
  allocator->mpFunctions = table;
  *out = allocator;
  return 0;
}

extern "C" int CFAllocator_FreeComponentSingleton(IAllocator* allocator) {
  if (allocator == nullptr) return -3;
  // The table goes first, because its address is read from the allocator that is freed next.
  FreeSysMem(const_cast<IAllocatorFunctions*>(allocator->mpFunctions), nullptr);
  FreeSysMem(allocator, nullptr);
  return 0;
}
