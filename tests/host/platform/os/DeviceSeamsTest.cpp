// Hardware seams on the simulated device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "DeviceRootEnvironment.h"
#include "pxos/FileSystem.h"
#include "pxos/Mtd.h"

// An erase fills exactly its range with ones, however large it is against the write buffer.
TEST(DeviceSeams, MtdEraseFillsTheRangeWithOnes) {
  const size_t size = 200 * 1024;
  pxtest::WriteFile("/dev/mtd9", std::string(size, '\0'));
  int fd = pxos::Open("/dev/mtd9", O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(0, pxos::MtdErase(fd, 4096, 150 * 1024));
  close(fd);
  const std::string bytes = pxtest::ReadFile("/dev/mtd9");
  ASSERT_EQ(size, bytes.size());
  EXPECT_EQ(std::string(4096, '\0'), bytes.substr(0, 4096));
  EXPECT_EQ(std::string(150 * 1024, '\xFF'), bytes.substr(4096, 150 * 1024));
  EXPECT_EQ(std::string(size - 4096 - 150 * 1024, '\0'), bytes.substr(4096 + 150 * 1024));
}
