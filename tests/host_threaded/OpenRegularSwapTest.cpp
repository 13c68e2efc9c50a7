// The regular-file open against a name swapped, in a loop, between a regular file and a FIFO:
// each open gets the regular file or a refusal, and the FIFO is never opened. A writer waiting
// at the FIFO would be let through by any reader that opened it, however briefly.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "pxos/FileSystem.h"

TEST(OpenRegularSwap, AFifoSwappedInAtTheNameIsNeverOpened) {
  const std::string root = pxtest::Root();
  pxtest::WriteFile("/data/plain", "12345");
  const std::string fifo = root + "/data/fifo";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  const std::string name = root + "/data/name";
  ASSERT_EQ(0, ::link((root + "/data/plain").c_str(), name.c_str()));

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const std::string aside = root + "/data/aside";
    const std::string plain = root + "/data/plain";
    for (bool toFifo = true; !stop.load(); toFifo = !toFifo) {
      if (::link((toFifo ? fifo : plain).c_str(), aside.c_str()) == 0) ::rename(aside.c_str(), name.c_str());
    }
  });
  std::atomic<int> joined{0};
  std::thread writer([&] {
    while (!stop.load()) {
      const int fd = ::open(fifo.c_str(), O_WRONLY);  // waits for a reader
      if (!stop.load()) ++joined;
      if (fd >= 0) ::close(fd);
    }
  });

  // Each reader opens until it has seen both outcomes often, within a bound on its opens.
  constexpr int kEnough = 5000;
  constexpr int kMaxOpens = 2000000;
  std::atomic<int> opened{0}, refused{0}, wrong{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      int mine[2] = {0, 0};
      for (int i = 0; i < kMaxOpens && (mine[0] < kEnough || mine[1] < kEnough); ++i) {
        struct stat st;
        const int fd = pxos::OpenRegular("/data/name", &st);
        if (fd < 0) {
          if (errno != ENXIO) ++wrong;
          ++mine[1];
          continue;
        }
        char text[8] = {};
        if (!S_ISREG(st.st_mode) || ::read(fd, text, sizeof(text)) != 5) ++wrong;
        ::close(fd);
        ++mine[0];
      }
      opened += mine[0];
      refused += mine[1];
    });
  }
  for (auto& reader : readers) reader.join();
  stop = true;
  const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  swapper.join();
  if (release >= 0) ::close(release);

  EXPECT_EQ(0, joined.load()) << "a reader opened the FIFO";
  EXPECT_EQ(0, wrong.load());
  EXPECT_GE(opened.load(), kEnough);
  EXPECT_GE(refused.load(), kEnough);
}
