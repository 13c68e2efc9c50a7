// A thread keeps the pieces its last parse gave back: mapped anew, every page of a large
// document would be faulted in again on each parse. A few pieces of 32 MiB at most together:
// the largest block of a document (JsonArena.cpp) and its header, so that the next large
// document on the thread starts without a fault; the rest of a larger one is unmapped as it is
// freed. Bounded so because a thread may live as long as the device is on (the launcher's main
// thread does). All are unmapped when the thread ends, so a loader thread leaves nothing
// resident behind it.
// Under AddressSanitizer a kept piece is poisoned: a value read after its document was freed is
// reported there as it is in a heap block.
#include "json/JsonPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
// One compiler names AddressSanitizer by a macro, the other by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define PX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PX_ADDRESS_SANITIZER 1
#endif
#endif
// ThreadSanitizer (gcc 12's) does not see mremap: the pages it moves would keep the old
// addresses' history and report races that are none. Under it a piece moves by copying.
#if defined(__SANITIZE_THREAD__)
#define PX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PX_THREAD_SANITIZER 1
#endif
#endif
#if defined(PX_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define PX_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define PX_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define PX_POISON(at, bytes) ((void)(at), (void)(bytes))
#define PX_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace OZM {

namespace {

const size_t kMostPieces = 6;
const size_t kMostBytes = size_t(32) << 20;
const size_t kLargePage = size_t(2) << 20;

struct Piece {
  void* at;
  size_t bytes;
  bool stale;  // kept from before the parse going on: it did not need the piece
};

// Plain data, so that it stays usable while the thread's objects are destroyed in any order.
struct KeptPieces {
  Piece pieces[kMostPieces];
  size_t count;
  size_t bytes;
  bool ended;  // the thread is ending: nothing more is kept
};
thread_local KeptPieces tKept;

// Unpoisoned first: whatever is mapped at these addresses later starts accessible.
void Unmap(void* at, size_t bytes) {
  PX_UNPOISON(at, bytes);
  munmap(at, bytes);
}

// Unmaps the kept pieces as the thread ends.
struct ThreadEnd {
  bool armed = false;
  ~ThreadEnd() {
    KeptPieces& kept = tKept;
    kept.ended = true;
    for (size_t i = 0; i < kept.count; ++i) Unmap(kept.pieces[i].at, kept.pieces[i].bytes);
    kept.count = 0;
    kept.bytes = 0;
  }
};
thread_local ThreadEnd tThreadEnd;

size_t WholePages(size_t bytes) {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  if (bytes > SIZE_MAX - page) return 0;
  return (bytes + page - 1) & ~(page - 1);
}

// The smallest kept piece of at least `bytes` and at most half as large again, taken out of the
// kept ones; null if none. A much larger piece would hold much of the bound unused.
void* TakeKept(size_t& bytes) {
  KeptPieces& kept = tKept;
  size_t best = kept.count;
  for (size_t i = 0; i < kept.count; ++i) {
    const size_t size = kept.pieces[i].bytes;
    if (size >= bytes && size - bytes <= bytes / 2 && (best == kept.count || size < kept.pieces[best].bytes)) best = i;
  }
  if (best == kept.count) return nullptr;
  Piece piece = kept.pieces[best];
  kept.pieces[best] = kept.pieces[--kept.count];
  kept.bytes -= piece.bytes;
  bytes = piece.bytes;
  PX_UNPOISON(piece.at, piece.bytes);
  return piece.at;
}

}  // namespace

void* TakePages(size_t& bytes) {
  size_t whole = WholePages(bytes);
  if (whole == 0) return nullptr;
  void* piece = TakeKept(whole);
  if (piece == nullptr) {
    piece = mmap(nullptr, whole, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (piece == MAP_FAILED) return nullptr;
    PX_UNPOISON(piece, whole);
#if defined(MADV_HUGEPAGE)
    // A large piece is written through soon after it is mapped: large pages, where the system
    // has them, take one fault where small ones take hundreds. Refused, small pages serve.
    if (whole >= kLargePage) madvise(piece, whole, MADV_HUGEPAGE);
#endif
  }
  bytes = whole;
  return piece;
}

void* RemapPages(void* piece, size_t bytes, size_t wanted) {
#if defined(PX_THREAD_SANITIZER)
  void* moved = mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (moved == MAP_FAILED) return nullptr;
  memcpy(moved, piece, bytes < wanted ? bytes : wanted);
  munmap(piece, bytes);
#else
  void* moved = mremap(piece, bytes, wanted, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) return nullptr;
#endif
  return moved;
}

void* GrowPages(void* piece, size_t bytes, size_t used, size_t& wanted) {
  size_t whole = WholePages(wanted);
  if (whole == 0) return nullptr;
  void* moved = TakeKept(whole);
  if (moved != nullptr) {
    memcpy(moved, piece, used);
    GivePages(piece, bytes);
  } else {
    moved = RemapPages(piece, bytes, whole);
    if (moved == nullptr) return nullptr;
    PX_UNPOISON(moved, whole);
  }
  wanted = whole;
  return moved;
}

size_t TrimPages(void* piece, size_t bytes, size_t used) {
  size_t whole = WholePages(used);
  if (whole == 0 || whole >= bytes) return bytes;
  Unmap(static_cast<char*>(piece) + whole, bytes - whole);
  return whole;
}

void BeginParse() {
  KeptPieces& kept = tKept;
  for (size_t i = 0; i < kept.count; ++i) kept.pieces[i].stale = true;
}

void GivePages(void* piece, size_t bytes) {
  if (piece == nullptr) return;
  KeptPieces& kept = tKept;
  if (!kept.ended && bytes <= kMostBytes) {
    tThreadEnd.armed = true;  // its destructor runs when the thread ends
    // Room is made by unmapping the pieces the parse going on did not need, then the smallest
    // kept pieces smaller than this one.
    while (kept.count == kMostPieces || kept.bytes + bytes > kMostBytes) {
      size_t smallest = 0;
      for (size_t i = 1; i < kept.count; ++i) {
        const Piece& candidate = kept.pieces[i];
        const Piece& other = kept.pieces[smallest];
        if (candidate.stale != other.stale ? candidate.stale : candidate.bytes < other.bytes) smallest = i;
      }
      if (kept.count == 0 || (!kept.pieces[smallest].stale && kept.pieces[smallest].bytes > bytes)) break;
      Unmap(kept.pieces[smallest].at, kept.pieces[smallest].bytes);
      kept.bytes -= kept.pieces[smallest].bytes;
      kept.pieces[smallest] = kept.pieces[--kept.count];
    }
    if (kept.count < kMostPieces && kept.bytes + bytes <= kMostBytes) {
      kept.pieces[kept.count++] = Piece{piece, bytes, false};
      kept.bytes += bytes;
      PX_POISON(piece, bytes);
      return;
    }
  }
  Unmap(piece, bytes);
}

}  // namespace OZM
