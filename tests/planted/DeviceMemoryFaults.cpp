// A fault the AddressSanitizer tree must stop in the host's simulated device memory: a write one
// byte past the end of a 100-byte block, mapped the way the graphics driver maps its blocks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <cstdint>

#include "pxgpu/GpuOs.h"

namespace {
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
}  // namespace

TEST(PlantedAddressSanitizer, WritesPastTheEndOfADeviceMemoryBlock) {
  const int vmem = pxgpu::Open("/dev/vmem", O_RDWR);
  const int mem = pxgpu::Open("/dev/mem", O_RDWR);
  ASSERT_GE(vmem, 0);
  ASSERT_GE(mem, 0);
  // The allocation record: handle, 0, 64, 1, size, 1, then the physical address it gets.
  uint8_t record[24] = {};
  record[8] = 64;
  record[10] = 1;
  Put32(record + 12, 100);
  Put32(record + 16, 1);
  ASSERT_EQ(0, pxgpu::Ioctl(vmem, 0x6E7804, reinterpret_cast<uintptr_t>(record)));
  auto* block =
      static_cast<volatile uint8_t*>(pxgpu::Mmap(100, PROT_READ | PROT_WRITE, MAP_SHARED, mem, Get32(record + 20)));
  ASSERT_NE(nullptr, block);
  volatile int at = 100;
  block[at] = 1;
}
