// Graphics core seam, host side: device nodes are simulated descriptors; no real node is
// ever opened.
#include <errno.h>
#include <string.h>
#include <sys/mman.h>

#include "SimState.h"
#include "pxgpu/GpuOs.h"

namespace pxgpu {
using sim::Node;

namespace {
// An unknown descriptor looks up as None.
Node Lookup(sim::State& s, int fd) {
  auto it = s.descriptors.find(fd);
  return it == s.descriptors.end() ? Node::None : it->second;
}
}  // namespace

// The flags are ignored. Descriptors count up from 0x4000 and are never reused.
int Open(const char* path, int) {
  Node node = Node::None;
  if (path != nullptr && strcmp(path, "/dev/vmem") == 0) node = Node::VMem;
  if (path != nullptr && strcmp(path, "/dev/mem") == 0) node = Node::Mem;
  if (path != nullptr && strcmp(path, "/dev/ogl_tg4") == 0) node = Node::Core;
  if (node == Node::None) {
    errno = ENOENT;
    return -1;
  }
  sim::State& s = sim::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  int fd = s.nextDescriptor++;
  s.descriptors[fd] = node;
  return fd;
}

int Close(int fd) {
  sim::State& s = sim::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.descriptors.erase(fd) == 0) {
    errno = EBADF;
    return -1;
  }
  return 0;
}

// The Mem node takes no ioctl. It gets ENOTTY, while an unknown descriptor gets EBADF.
int Ioctl(int fd, unsigned long request, uintptr_t arg) {
  sim::State& s = sim::Get();
  std::unique_lock<std::mutex> guard(s.lock);
  switch (Lookup(s, fd)) {
    case Node::VMem: return sim::VMemIoctl(s, request, arg);
    case Node::Core: {
      int r = sim::CoreIoctl(s, request, arg);
      // The lock is released before notify_all, so a woken waiter can take it at once. Every core
      // request wakes WaitForSubmissions and WaitForCompleted so they can recheck.
      guard.unlock();
      s.changed.notify_all();
      return r;
    }
    default: errno = (Lookup(s, fd) == Node::None) ? EBADF : ENOTTY; return -1;
  }
}

void* Mmap(size_t length, int prot, int flags, int fd, uint32_t physical) {
  sim::State& s = sim::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  uint32_t offset = 0;
  // A length above 32 bits cannot fit. FindBlock requires the whole range to lie inside one live
  // block.
  sim::Block* block = length <= UINT32_MAX ? sim::FindBlock(s, physical, uint32_t(length), &offset) : nullptr;
  bool ok = Lookup(s, fd) == Node::Mem && (prot & (PROT_READ | PROT_WRITE)) == (PROT_READ | PROT_WRITE) &&
            (flags & MAP_SHARED) != 0 && block != nullptr;
  // An injected failure applies whether or not the mapping would have succeeded. It is not counted
  // as a bad request, and it is used up either way.
  if (s.failNextMmap || !ok) {
    if (!s.failNextMmap) ++s.stats.badRequests;
    s.failNextMmap = false;
    errno = EINVAL;
    return nullptr;
  }
  // The pointer goes straight into the block's bytes, so what the driver writes is what PhysToPtr
  // and the core parser read. Release answers EBUSY while the mapping exists.
  void* p = block->bytes.get() + offset;
  s.mappings[p] = physical;
  ++s.stats.maps;
  return p;
}

// The length is ignored. Only the exact pointer Mmap returned is accepted.
int Munmap(void* address, size_t) {
  sim::State& s = sim::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.mappings.erase(address) == 0) {
    ++s.stats.badRequests;
    errno = EINVAL;
    return -1;
  }
  ++s.stats.unmaps;
  return 0;
}

namespace sim {
int OpenDescriptorCount() {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  return int(s.descriptors.size());
}
}  // namespace sim

}  // namespace pxgpu
