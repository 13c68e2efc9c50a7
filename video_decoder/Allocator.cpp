// Allocator headers: every block names the IAllocator that supplied it.
#include "Allocator.h"

#include <cstring>

namespace {

// The allocator pointer is stored kBlockHeaderSize bytes before the address handed out; the
// returned reference lets Take write it.
IAllocator*& HeaderOf(void* block) {
  return *reinterpret_cast<IAllocator**>(static_cast<unsigned char*>(block) - kBlockHeaderSize);
}

// The header is added in 64 bits, so a size of 0xFFFFFFF0 gives 0x100000000 and is refused rather
// than wrapping. A null allocator, a null table or a missing function also gives nullptr.
void* Take(IAllocator* allocator, uint64_t size, bool zero) {
  if (allocator == nullptr || allocator->mpFunctions == nullptr) return nullptr;
  uint64_t total = size + kBlockHeaderSize;
  if (total > UINT32_MAX) return nullptr;  // the device's sizes are 32-bit
  auto fn = zero ? allocator->mpFunctions->ZeroNew : allocator->mpFunctions->New;
  if (fn == nullptr) return nullptr;
  auto* raw = static_cast<unsigned char*>(fn(allocator, static_cast<unsigned long>(total)));
  if (raw == nullptr) return nullptr;
  void* block = raw + kBlockHeaderSize;
  HeaderOf(block) = allocator;
  return block;
}

}  // namespace

void* IAllocator_Malloc(IAllocator* allocator, unsigned int size) { return Take(allocator, size, false); }

void* IAllocator_MallocLarge(IAllocator* allocator, uint64_t size) { return Take(allocator, size, false); }

// The header names the owning allocator, and Delete receives the raw address that New returned;
// nullptr is ignored.
void IAllocator_Free(void* block) {
  if (block == nullptr) return;
  IAllocator* allocator = HeaderOf(block);
  allocator->mpFunctions->Delete(allocator, static_cast<unsigned char*>(block) - kBlockHeaderSize);
}

// Objects come from ZeroNew, so every field starts at zero before any constructor runs.
void* CFBase::operator new(size_t size, IAllocator* allocator) noexcept { return Take(allocator, size, true); }

void* CFBase::operator new[](size_t size, IAllocator* allocator) noexcept { return Take(allocator, size, true); }

void CFBase::operator delete(void* block) { IAllocator_Free(block); }

void CFBase::operator delete[](void* block) { IAllocator_Free(block); }
