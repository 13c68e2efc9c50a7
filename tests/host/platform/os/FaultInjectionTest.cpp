// Injected storage faults: the n-th write, fsync, rename or close through the wrappers fails
// with EIO and does nothing; every other call goes through.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "DeviceRootEnvironment.h"
#include "pxos/FileSystem.h"
#include "pxos/host/FaultControl.h"

using pxos::faults::Call;

TEST(FaultInjection, TheNthCallOfOneKindFailsOnce) {
  const int fd = pxos::Open("/tmp/faults.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  pxos::faults::FailNth(Call::Write, 2);
  pxos::faults::FailNth(Call::Fsync, 1);
  EXPECT_EQ(1, pxos::Write(fd, "a", 1));
  EXPECT_TRUE(pxos::faults::Armed(Call::Write));
  errno = 0;
  EXPECT_EQ(-1, pxos::Write(fd, "b", 1));
  EXPECT_EQ(EIO, errno);
  EXPECT_FALSE(pxos::faults::Armed(Call::Write));
  EXPECT_EQ(1, pxos::Write(fd, "c", 1));
  EXPECT_EQ(-1, pxos::Fsync(fd));
  EXPECT_EQ(0, pxos::Fsync(fd));
  EXPECT_EQ("ac", pxtest::ReadFile("/tmp/faults.txt"));

  // A failed close still releases the descriptor.
  pxos::faults::FailNth(Call::Close, 1);
  EXPECT_EQ(-1, pxos::Close(fd));
  EXPECT_EQ(-1, fcntl(fd, F_GETFD));

  pxos::faults::FailNth(Call::Rename, 1);
  EXPECT_EQ(-1, pxos::Rename("/tmp/faults.txt", "/tmp/moved.txt"));
  EXPECT_EQ(EIO, errno);
  EXPECT_TRUE(pxtest::Exists("/tmp/faults.txt"));
  EXPECT_FALSE(pxtest::Exists("/tmp/moved.txt"));

  pxos::faults::FailNth(Call::Rename, 3);
  pxos::faults::DisarmAll();
  EXPECT_FALSE(pxos::faults::Armed(Call::Rename));
  EXPECT_EQ(0, pxos::Rename("/tmp/faults.txt", "/tmp/moved.txt"));
}
