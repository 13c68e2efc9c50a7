// EGL::MemoryHeap: one block of contiguous device memory and its node list.
#include <fcntl.h>
#include <sys/mman.h>

#include <new>

#include <tg4/Memory.h>
#include "memory/FreeIndex.h"
#include "memory/HeapAssert.h"
#include "pxgpu/GpuOs.h"

namespace EGL {

int MemoryHeap::m_hVMem = 0;
int MemoryHeap::m_hMem = 0;
int MemoryHeap::m_iDrvRefCount = 0;
MemoryHeap* MemoryHeap::m_pRoot = nullptr;
MemoryHeap* MemoryHeap::m_pFree = nullptr;

namespace {
constexpr unsigned long kVMemAllocate = 0x6E7804;
constexpr unsigned long kVMemRelease = 0x6E7805;
constexpr int kMemOpenFlags = 0x1002;  // O_RDWR | O_DSYNC on the device
constexpr uint32_t kMinBlock = 0x40000;
constexpr uint32_t kMaxBlock = 0x80000000u;  // the largest power of two a 32-bit size holds

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// The 24-byte little-endian record of both block requests.
void MakeRecord(uint8_t* r, uint32_t handle, uint32_t size, uint32_t physical) {
  Put32(r, handle);
  Put32(r + 4, 0);
  r[8] = 64, r[9] = 0, r[10] = 1, r[11] = 0;
  Put32(r + 12, size);
  Put32(r + 16, 1);
  Put32(r + 20, physical);
}
}  // namespace

MemoryHeap::MemoryHeap()
    : m_Handle(0),
      m_pNext(m_pRoot),
      m_pVirtual(nullptr),
      m_Physical(0),
      m_Size(0),
      m_FreeBytes(0),
      m_pFirst(nullptr),
      m_pFreeEntries(nullptr),
      m_FreeCount(0),
      m_FreeCapacity(0),
      m_NodeCount(0) {
  if (m_iDrvRefCount == 0) {
    m_hVMem = pxgpu::Open("/dev/vmem", O_RDWR);
    m_hMem = pxgpu::Open("/dev/mem", kMemOpenFlags);
  }
  ++m_iDrvRefCount;
  m_pRoot = this;
}

MemoryHeap::~MemoryHeap() {
  while (m_pFirst != nullptr) FreeIndex::DropNode(m_pFirst);
  FreeIndex::Release(this);
  BaseFree();
  UnregisterFreeHeap();
  if (--m_iDrvRefCount == 0) {
    if (m_hVMem > 0) pxgpu::Close(m_hVMem);
    if (m_hMem > 0) pxgpu::Close(m_hMem);
    m_hVMem = 0;
    m_hMem = 0;
    FreeIndex::ReleaseSpareNodes();
  }
  for (MemoryHeap** link = &m_pRoot; *link != nullptr; link = &(*link)->m_pNext) {
    if (*link == this) {
      *link = m_pNext;
      break;
    }
  }
}

MemoryHeap* MemoryHeap::GetRoot() {
  if (m_pRoot == nullptr) new (std::nothrow) MemoryHeap;
  return m_pRoot;
}

uint8_t* MemoryHeap::BaseMalloc(uint32_t size) {
  BaseFree();
  if (size == 0 || size > kMaxBlock) return nullptr;  // no block size could hold more
  uint32_t block = kMinBlock;
  while (block < size) block <<= 1;
  uint8_t record[24];
  MakeRecord(record, 0, block, 0);
  if (pxgpu::Ioctl(m_hVMem, kVMemAllocate, reinterpret_cast<uintptr_t>(record)) != 0) return nullptr;
  uint32_t handle = Get32(record);
  uint32_t physical = Get32(record + 20);
  void* mapped = pxgpu::Mmap(block, PROT_READ | PROT_WRITE, MAP_SHARED, m_hMem, physical);
  if (mapped == nullptr) {  // a block the process can't reach goes straight back
    MakeRecord(record, handle, block, physical);
    pxgpu::Ioctl(m_hVMem, kVMemRelease, reinterpret_cast<uintptr_t>(record));
    return nullptr;
  }
  m_Handle = handle;
  m_Physical = physical;
  m_pVirtual = static_cast<uint8_t*>(mapped);
  m_Size = block;
  m_FreeBytes = block;
  return m_pVirtual;
}

void MemoryHeap::BaseFree() {
  if (m_Handle == 0) return;
  pxgpu::Munmap(m_pVirtual, m_Size);
  uint8_t record[24];
  MakeRecord(record, m_Handle, m_Size, m_Physical);
  if (pxgpu::Ioctl(m_hVMem, kVMemRelease, reinterpret_cast<uintptr_t>(record)) == 0) {
    m_Handle = 0;
    m_pVirtual = nullptr;
    m_Physical = 0;
    m_Size = 0;
    m_FreeBytes = 0;
  }
}

MemoryNode* MemoryHeap::InsertNewNode(MemoryNode* node, uint32_t offset) {
  // Free nodes are indexed by size: a free node leaves for the split, and both parts return.
  bool ours = node != nullptr && node->m_pHeap == this;
  if (ours && !FreeIndex::Reserve(this, 1)) {
    TG4_HEAP_ASSERT("InsertNewNode", 156);
    return nullptr;
  }
  bool indexed = ours && !node->m_Used && offset != 0 && offset < node->m_Size;
  if (indexed) FreeIndex::Erase(this, node);
  MemoryNode* rest = FreeIndex::Split(this, node, offset);
  if (indexed) FreeIndex::Insert(this, node);
  if (ours && rest != nullptr) FreeIndex::Insert(this, rest);
  return rest != nullptr ? node : nullptr;
}

MemoryNode* MemoryHeap::HeapAlloc(uint32_t size, MemoryAlign align) {
  if (m_Handle == 0) {
    if (BaseMalloc(size) == nullptr) return nullptr;
    MemoryNode* whole = FreeIndex::TakeNode(this);
    if (whole == nullptr || !FreeIndex::Reserve(this, 2)) {
      if (whole != nullptr) FreeIndex::DropNode(whole);
      TG4_HEAP_ASSERT("HeapAlloc", 378);
      BaseFree();
      return nullptr;
    }
    whole->m_Size = m_Size;
    whole->m_Physical = m_Physical;
    whole->m_pVirtual = m_pVirtual;
    m_pFirst = whole;
    FreeIndex::Insert(this, whole);
  }
  // The largest free node is the last one: heaps that cannot fit are passed at once.
  uint32_t count = FreeIndex::Count(this);
  if (size > m_FreeBytes || FreeIndex::Largest(this) < size) return nullptr;
  // Two splits at most: room for the free parts first, so nothing fails half done.
  if (!FreeIndex::Reserve(this, 2)) return nullptr;
  // Best fit: the smallest free node that holds size plus its padding, the lowest address of
  // equal ones; the index gives them in that order.
  MemoryNode* best = nullptr;
  uint32_t padding = 0;
  for (uint32_t i = FreeIndex::LowerBound(this, size); i < count; ++i) {
    MemoryNode* node = FreeIndex::At(this, i);
    padding = (align - (node->m_Physical & (align - 1))) & (align - 1);
    if (uint64_t(size) + padding <= node->m_Size) {
      best = node;
      break;
    }
  }
  if (best == nullptr) return nullptr;
  FreeIndex::Erase(this, best);
  if (padding != 0) {  // the padding stays a free node in front
    MemoryNode* rest = FreeIndex::Split(this, best, padding);
    FreeIndex::Insert(this, best);
    if (rest == nullptr) return nullptr;
    best = rest;
  }
  if (best->m_Size > size) {
    MemoryNode* tail = FreeIndex::Split(this, best, size);
    if (tail == nullptr) {
      FreeIndex::Insert(this, best);
      return nullptr;
    }
    FreeIndex::Insert(this, tail);
  }
  best->m_Used = 1;
  m_FreeBytes -= size;
  UnregisterFreeHeap();
  return best;
}

void MemoryHeap::RegisterFreeHeap() {
  if (m_pFree == this) return;
  if (m_pFree != nullptr) delete m_pFree;
  m_pFree = this;
}

void MemoryHeap::UnregisterFreeHeap() {
  if (m_pFree == this) m_pFree = nullptr;
}

void MemoryHeap::CleanFreeHeap() {
  MemoryHeap* heap = m_pFree;
  m_pFree = nullptr;
  delete heap;
}

}  // namespace EGL
