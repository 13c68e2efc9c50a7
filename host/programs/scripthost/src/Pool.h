// Records of one type handed out from chunks and reused through a free list: the model makes
// and drops a value or an object for nearly every call, and a heap block each made the heap
// the largest cost of a conversion. Freed records stay poisoned under AddressSanitizer, so a
// late use is still caught.
#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define PX_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define PX_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define PX_POOL_POISON(p, n) ((void)(p), (void)(n))
#define PX_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace pxscript {

template <typename T>
class Pool {
 public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  // Destroys what is still live.
  ~Pool() {
    EachLive([](T& item) { item.~T(); });
    for (auto& chunk : mChunks) PX_POOL_UNPOISON(chunk.slots.get(), chunk.count * sizeof(Slot));
  }

  template <typename... Args>
  T* Make(Args&&... args) {
    if (mFree == nullptr) Grow();
    Slot* slot = mFree;
    PX_POOL_UNPOISON(slot, sizeof(Slot));
    mFree = slot->next;
    slot->live = true;
    return new (slot->item) T(std::forward<Args>(args)...);
  }

  void Free(T* item) {
    item->~T();
    Slot* slot = reinterpret_cast<Slot*>(reinterpret_cast<unsigned char*>(item) - offsetof(Slot, item));
    slot->live = false;
    slot->next = mFree;
    mFree = slot;
    PX_POOL_POISON(slot->item, sizeof(T));
  }

  template <typename Visit>
  void EachLive(Visit visit) {
    for (auto& chunk : mChunks) {
      for (size_t i = 0; i < chunk.count; ++i) {
        Slot& slot = chunk.slots[i];
        PX_POOL_UNPOISON(&slot.live, sizeof(slot.live));
        if (slot.live) visit(*reinterpret_cast<T*>(slot.item));
      }
    }
  }

 private:
  struct Slot {
    alignas(T) unsigned char item[sizeof(T)];
    Slot* next;
    bool live;
  };
  struct Chunk {
    std::unique_ptr<Slot[]> slots;
    size_t count;
  };

  void Grow() {
    const size_t count = mChunks.empty() ? 64 : std::min<size_t>(mChunks.back().count * 2, 16384);
    std::unique_ptr<Slot[]> slots(new Slot[count]);
    for (size_t i = count; i-- > 0;) {
      slots[i].live = false;
      slots[i].next = mFree;
      mFree = &slots[i];
      PX_POOL_POISON(slots[i].item, sizeof(T));
    }
    mChunks.push_back({std::move(slots), count});
  }

  std::vector<Chunk> mChunks;
  Slot* mFree = nullptr;
};

}  // namespace pxscript
