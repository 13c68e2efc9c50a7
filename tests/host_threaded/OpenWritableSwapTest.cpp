// The writable opens against a name that comes and goes as a FIFO without a reader while writers
// create it: each create makes a regular file or is refused at once, and no writer waits at the
// FIFO (the file the system writes and the file a caller names alike).
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../common/FifoSwap.h"
#include "DeviceRootEnvironment.h"
#include "pxos/FileSystem.h"

namespace {
const char* kName = "/data/name";

pxtest::SwapWrite Judge(int fd) {
  if (fd < 0) return errno == ENXIO ? pxtest::SwapWrite::kRefused : pxtest::SwapWrite::kWrong;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular ? pxtest::SwapWrite::kMade : pxtest::SwapWrite::kWrong;
}
}  // namespace

TEST(OpenWritableSwap, AFifoAppearingAtANameBeingCreatedNeverHoldsAWriter) {
  pxtest::MakeDirs("/data");
  const struct {
    const char* name;
    pxtest::SwapWrite (*write)();
    bool onlyRegular;  // a FIFO that is opened counts as wrong
  } writers[] = {
      {"OpenWritable", [] { return Judge(pxos::OpenWritable(kName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666)); },
       true},
      {"FopenNamed",
       [] {
         FILE* file = pxos::FopenNamed(kName, "w");
         if (file == nullptr) return errno == ENXIO ? pxtest::SwapWrite::kRefused : pxtest::SwapWrite::kWrong;
         struct stat st;
         const bool regular = ::fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
         fclose(file);
         return regular ? pxtest::SwapWrite::kMade : pxtest::SwapWrite::kWrong;
       },
       true},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    const pxtest::SwapOutcome outcome = pxtest::WriteWhileAFifoComesAndGoes(kName, w.write, 100000);
    EXPECT_TRUE(outcome.finished) << "a writer waited at the FIFO";
    EXPECT_EQ(0, outcome.wrong);
    EXPECT_GT(outcome.made, 0);
    EXPECT_GT(outcome.refused, 0);
  }
}
