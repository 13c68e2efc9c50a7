// Device memory: blocks from the simulated contiguous-memory device, best fit with alignment,
// merging, the cached empty heap, EGL::Memory, and the heap invariants under a random soak.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include <tg4/Memory.h>
#include "pxgpu/host/GpuSimControl.h"

namespace {

namespace sim = pxgpu::sim;
using EGL::MemoryHeap;
using EGL::MemoryNode;

// Every heap's nodes cover its block without gaps, no two free nodes touch, the free bytes
// are the free nodes' sum, and at most one heap is entirely free (the registered one).
void CheckHeaps() {
  int entirelyFree = 0;
  for (MemoryHeap* heap = MemoryHeap::m_pRoot; heap != nullptr; heap = heap->GetNext()) {
    if (heap->GetHandle() == 0) {
      EXPECT_EQ(nullptr, heap->GetFirstNode());
      continue;
    }
    uint32_t physical = heap->GetPhysical(), freeBytes = 0;
    uint8_t* virt = heap->GetVirtual();
    bool previousFree = false;
    for (MemoryNode* node = heap->GetFirstNode(); node != nullptr; node = node->GetNext()) {
      ASSERT_EQ(physical, node->GetPhysical());
      ASSERT_EQ(virt, node->GetVirtual());
      ASSERT_EQ(heap, node->GetHeap());
      ASSERT_FALSE(previousFree && !node->IsUsed()) << "adjacent free nodes";
      if (!node->IsUsed()) freeBytes += node->GetSize();
      previousFree = !node->IsUsed();
      physical += node->GetSize();
      virt += node->GetSize();
    }
    EXPECT_EQ(heap->GetPhysical() + heap->GetSize(), physical);
    EXPECT_EQ(heap->GetFreeBytes(), freeBytes);
    if (freeBytes == heap->GetSize()) {
      ++entirelyFree;
      EXPECT_EQ(MemoryHeap::m_pFree, heap);
    }
  }
  EXPECT_LE(entirelyFree, 1);
}

TEST(Heap, BlocksAreTheSmallestPowerOfTwoMultipleOf256KiB) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {1, 0x40000}, {0x40000, 0x40000}, {0x40001, 0x80000}, {0x180000, 0x200000}};
  for (auto [request, block] : cases) {
    MemoryNode* node = MemoryNode::Malloc(request, 4);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(block, sim::GetMemoryStats().lastBlockSize) << request;
    EXPECT_EQ(request, node->GetSize());
    node->Free();
  }
}

TEST(Heap, AlignmentPaddingStaysFreeAndTheExactFitWins) {
  // A fresh block starts page aligned: after 32 bytes the free node is 32 short of 64.
  MemoryNode* x = MemoryNode::Malloc(32, 4);
  MemoryNode* aligned = MemoryNode::Malloc(64, 64);
  EXPECT_EQ(x->GetPhysical() + 64, aligned->GetPhysical());
  MemoryNode* padding = aligned->GetPrev();
  EXPECT_EQ(x, padding->GetPrev());
  EXPECT_FALSE(padding->IsUsed());
  EXPECT_EQ(32u, padding->GetSize());
  CheckHeaps();

  // Free nodes of 100 and then 64 bytes: a request of 64 takes the later exact fit.
  MemoryNode* a = MemoryNode::Malloc(100, 4);
  MemoryNode* b = MemoryNode::Malloc(48, 4);  // too big for the 32 bytes of padding
  MemoryNode* c = MemoryNode::Malloc(64, 4);
  MemoryNode* d = MemoryNode::Malloc(48, 4);
  uint32_t cAddress = c->GetPhysical();
  ASSERT_EQ(b, c->GetPrev());
  a->Free();
  c->Free();
  MemoryNode* exact = MemoryNode::Malloc(64, 4);
  EXPECT_EQ(cAddress, exact->GetPhysical());
  CheckHeaps();
  for (MemoryNode* n : {x, aligned, b, d, exact}) n->Free();
  CheckHeaps();
}

// A free node split from outside stays two free nodes the allocator can find: a request of
// the front part's size takes it as the exact fit.
TEST(Heap, SplittingAFreeNodeKeepsBothPartsFindable) {
  MemoryNode* first = MemoryNode::Malloc(16, 4);
  MemoryNode* rest = first->GetNext();
  ASSERT_FALSE(rest->IsUsed());
  ASSERT_EQ(rest, first->GetHeap()->InsertNewNode(rest, 100));
  MemoryNode* tail = rest->GetNext();
  MemoryNode* exact = MemoryNode::Malloc(100, 4);
  EXPECT_EQ(rest, exact);
  MemoryNode* next = MemoryNode::Malloc(32, 4);
  EXPECT_EQ(tail->GetPhysical(), next->GetPhysical());
  CheckHeaps();
  for (MemoryNode* n : {first, exact, next}) n->Free();
  CheckHeaps();
  MemoryHeap::CleanFreeHeap();
}

TEST(Heap, OneEmptyHeapStaysMappedAndASecondOneReleasesIt) {
  MemoryNode* first = MemoryNode::Malloc(0x30000, 4);
  MemoryNode* second = MemoryNode::Malloc(0x30000, 4);  // does not fit beside the first
  ASSERT_NE(first->GetHeap(), second->GetHeap());
  EXPECT_EQ(2u, sim::GetMemoryStats().liveBlocks);
  first->Free();
  EXPECT_EQ(0u, sim::GetMemoryStats().blocksFreed);  // kept as the free heap
  second->Free();
  EXPECT_EQ(1u, sim::GetMemoryStats().blocksFreed);
  EXPECT_EQ(1u, sim::GetMemoryStats().liveBlocks);
  // The kept heap serves the next request without asking the device.
  MemoryNode* again = MemoryNode::Malloc(0x30000, 4);
  EXPECT_EQ(2u, sim::GetMemoryStats().blocksAllocated);
  again->Free();
  MemoryHeap::CleanFreeHeap();
  EXPECT_EQ(0u, sim::GetMemoryStats().liveBlocks);
  EXPECT_EQ(0u, sim::GetMemoryStats().badRequests);
}

TEST(Heap, RefusalsFailTheRequestAndLeaveTheAllocatorUsable) {
  sim::RefuseAllocation(1);  // the very first block
  EXPECT_EQ(nullptr, MemoryNode::Malloc(64, 4));
  MemoryNode* small = MemoryNode::Malloc(64, 4);
  ASSERT_NE(nullptr, small);
  sim::RefuseAllocation(1);  // a second heap's block
  EXPECT_EQ(nullptr, MemoryNode::Malloc(0x80000, 4));
  sim::FailNextMmap();  // a block the process can't map goes back to the device
  EXPECT_EQ(nullptr, MemoryNode::Malloc(0x80000, 4));
  EXPECT_EQ(1u, sim::GetMemoryStats().liveBlocks);
  // A size no block can hold is refused at once rather than doubling forever.
  EXPECT_EQ(nullptr, MemoryNode::Malloc(0x80000001u, 4));
  EXPECT_EQ(nullptr, MemoryNode::Malloc(0xFFFFFFFFu, 4));
  MemoryNode* after = MemoryNode::Malloc(0x80000, 4);
  ASSERT_NE(nullptr, after);
  EXPECT_EQ(0u, sim::GetMemoryStats().badRequests);
  after->Free();
  small->Free();
  CheckHeaps();
}

TEST(Heap, ConsistencyFailuresAreReportedAndRefused) {
  const struct {
    const char* message;
    std::function<void()> run;
  } cases[] = {
      {"ASSERT, Malloc:463\n", [] { EXPECT_EQ(nullptr, MemoryNode::Malloc(16, 3)); }},
      {"ASSERT, Malloc:463\n", [] { EXPECT_EQ(nullptr, MemoryNode::Malloc(16, 0)); }},
      {"ASSERT, Free:510\n",
       [] {
         MemoryNode* node = MemoryNode::Malloc(16, 4);
         MemoryNode* keep = MemoryNode::Malloc(16, 4);
         EXPECT_EQ(1, node->Free());
         EXPECT_EQ(0, keep->GetPrev()->Free());  // a free node again
         keep->Free();
       }},
      {"ASSERT, Free:509\n",
       [] {
         MemoryNode orphan(nullptr);
         EXPECT_EQ(0, orphan.Free());
       }},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    c.run();
    EXPECT_EQ(c.message, testing::internal::GetCapturedStdout());
  }
  CheckHeaps();
}

TEST(Heap, MemoryKeepsItsBlockOnlyForASingleOwner) {
  EXPECT_EQ(nullptr, __drv_memory_alloc(0, 4));
  EGL::Memory* memory = __drv_memory_alloc(256, 64);
  ASSERT_NE(nullptr, memory);
  EXPECT_EQ(0u, memory->GetPhysical() % 64);
  uint32_t physical = memory->GetPhysical();
  EXPECT_EQ(1, memory->Alloc(128, 64));
  EXPECT_EQ(physical, memory->GetPhysical());
  EXPECT_EQ(128u, memory->GetSize());

  memory->AddRef();  // the core still reads the old block
  EXPECT_EQ(1, memory->Alloc(128, 64));
  EXPECT_NE(physical, memory->GetPhysical());
  memory->Release();
  EXPECT_EQ(0, memory->Alloc(0, 4));
  memory->Release();
  CheckHeaps();
}

TEST(Heap, WritesStayInsideBothMemories) {
  EGL::Memory* a = __drv_memory_alloc(16, 4);
  EGL::Memory* b = __drv_memory_alloc(16, 4);
  const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(1, a->Write(0, bytes, 16));
  EXPECT_EQ(1, b->Write(4, a, 8, 8));
  EXPECT_EQ(0, memcmp(b->GetVirtual() + 4, bytes + 8, 8));
  EXPECT_EQ(0, a->Write(9, bytes, 8));
  EXPECT_EQ(0, b->Write(0, a, 12, 8));
  EXPECT_EQ(0, b->Write(0, static_cast<const EGL::Memory*>(nullptr), 0, 4));
  EXPECT_EQ(0, memcmp(b->GetVirtual() + 4, bytes + 8, 8));  // nothing moved

  // Assigned memory has no node; the release result tells whether it had one.
  uint8_t outside[32];
  EXPECT_EQ(1, a->Assign(32, outside, 0x10000000));
  EXPECT_EQ(nullptr, a->GetNode());
  EXPECT_EQ(0, a->Assign(32, outside, 0x10000000));
  EXPECT_EQ(1, a->Write(16, bytes, 16));
  EXPECT_EQ(0, memcmp(outside + 16, bytes, 16));
  a->Release();
  b->Release();
}

TEST(Heap, RandomSoakKeepsTheInvariantsAndTheContents) {
  std::mt19937 random(102);
  std::map<MemoryNode*, uint8_t> live;
  const uint32_t aligns[] = {4, 4, 64, 256};
  for (int step = 0; step < 4000; ++step) {
    if (live.empty() || random() % 100 < 55) {
      uint32_t size = random() % 3 == 0 ? 1 + random() % 0x30000 : 1 + random() % 2048;
      uint32_t align = aligns[random() % 4];
      MemoryNode* node = MemoryNode::Malloc(size, align);
      ASSERT_NE(nullptr, node);
      ASSERT_EQ(0u, node->GetPhysical() % align);
      ASSERT_EQ(node->GetVirtual(), sim::PhysToPtr(node->GetPhysical(), size));
      uint8_t fill = uint8_t(step);
      memset(node->GetVirtual(), fill, node->GetSize());
      live[node] = fill;
    } else {
      auto it = live.begin();
      std::advance(it, random() % live.size());
      for (uint32_t i = 0; i < it->first->GetSize(); ++i) ASSERT_EQ(it->second, it->first->GetVirtual()[i]);
      ASSERT_EQ(1, it->first->Free());
      live.erase(it);
    }
    if (step % 97 == 0) CheckHeaps();
  }
  for (auto& [node, fill] : live) node->Free();
  CheckHeaps();
  MemoryHeap::CleanFreeHeap();
  EXPECT_EQ(0u, sim::GetMemoryStats().liveBlocks);
  EXPECT_EQ(0u, sim::GetMemoryStats().badRequests);
  EXPECT_EQ(0, sim::OpenDescriptorCount() - 1);  // only the library's own core descriptor
}

// Where each block lands under a long random allocate/free sequence: its heap's place in the
// chain and its offset in that heap. The digest is that of the allocator that walked every node
// of a heap, so any faster search must choose the very same blocks.
TEST(Heap, RandomSequenceChoosesTheSameBlocks) {
  std::mt19937 random(59);
  std::vector<MemoryNode*> live;
  const uint32_t sizes[] = {4, 60, 64, 100, 256, 1000, 4096, 16384, 65536, 0x30000};
  const uint32_t aligns[] = {4, 4, 64, 256};
  uint64_t digest = 0xCBF29CE484222325ull;
  auto mix = [&digest](uint32_t v) {
    for (int b = 0; b < 4; ++b) digest = (digest ^ ((v >> (8 * b)) & 0xFF)) * 0x100000001B3ull;
  };
  for (int step = 0; step < 30000; ++step) {
    if (live.size() < 500 && (live.empty() || random() % 100 < 52)) {
      // One draw a statement: the order of draws inside one expression is unspecified.
      uint32_t size = sizes[random() % 10];
      size /= 1 + random() % 4;
      size += random() % 3;
      uint32_t align = aligns[random() % 4];
      MemoryNode* node = MemoryNode::Malloc(size, align);
      ASSERT_NE(nullptr, node);
      uint32_t place = 0;
      for (MemoryHeap* heap = MemoryHeap::m_pRoot; heap != node->GetHeap(); heap = heap->GetNext()) ++place;
      mix(place);
      mix(node->GetPhysical() - node->GetHeap()->GetPhysical());
      live.push_back(node);
    } else {
      size_t i = random() % live.size();
      ASSERT_EQ(1, live[i]->Free());
      live[i] = live.back();
      live.pop_back();
    }
    if (step % 997 == 0) CheckHeaps();
  }
  for (MemoryNode* node : live) node->Free();
  CheckHeaps();
  MemoryHeap::CleanFreeHeap();
  EXPECT_EQ(0x125dfd07ce6f44fdull, digest) << std::hex << digest;
}

}  // namespace
