// Test support: a writer of a file its caller names (a title's stream, a script's file, a copy's
// target) against what can stand at that name. Such a file opens where the standard open would:
// a device (a link to /dev/null) and a FIFO with a reader are written, and the reader gets the
// bytes; a regular file or none is written as before. A FIFO without a reader fails at once
// (the open never waits for one) and a folder fails; both are left as they were. Each write
// runs in a child process, so a writer that blocks is a failure within the cap.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "BoundedChild.h"
#include "FileKinds.h"
#include "WriterKinds.h"

namespace pxtest {

struct CallerNamedWriter {
  const char* name;
  std::string path;            // the logical path written
  std::function<int()> write;  // runs in the child: 0 when it said it wrote, 1 when it failed
  std::string bytes;           // what a write puts there
  // After a write that went through; `before` tells whether "old\n" stood there.
  std::function<bool(bool before)> wroteAsBefore;
  // A writer whose target must be a regular file or nothing refuses a device or a FIFO there.
  bool onlyRegularTargets = false;
};

inline void ExpectWrittenWhereTheStandardOpenWrites(const CallerNamedWriter& w) {
  const std::string host = Host(w.path);
  enum Stands { kNothing, kRegular, kNullLink, kFifoWithReader, kFifoAlone, kFolder };
  const char* names[] = {"nothing", "regular file", "link to /dev/null", "fifo with a reader", "fifo", "folder"};
  for (int stands = kNothing; stands <= kFolder; ++stands) {
    SCOPED_TRACE(std::string(w.name) + " on " + names[stands] + " at " + w.path);
    RemoveAll(w.path);
    MakeDirs(w.path.substr(0, w.path.rfind('/')));
    int reader = -1;
    switch (stands) {
      case kRegular: WriteFile(w.path, "old\n"); break;
      case kNullLink: ASSERT_EQ(0, symlink("/dev/null", host.c_str())); break;
      case kFifoWithReader:
      case kFifoAlone: ASSERT_EQ(0, mkfifo(host.c_str(), 0600)); break;
      case kFolder: MakeDirs(w.path); break;
      default: break;
    }
    if (stands == kFifoWithReader) ASSERT_GE(reader = open(host.c_str(), O_RDONLY | O_NONBLOCK), 0);
    const int answer = InBoundedChild(w.write);
    const bool device = stands == kNullLink || stands == kFifoWithReader;
    const bool refused = stands >= kFifoAlone || (device && w.onlyRegularTargets);
    EXPECT_EQ(refused ? 1 : 0, answer);
    if (stands == kFifoWithReader) {
      char got[256];
      const ssize_t n = read(reader, got, sizeof(got));
      EXPECT_EQ(refused ? std::string() : w.bytes, std::string(got, n > 0 ? static_cast<size_t>(n) : 0));
      close(reader);
    }
    if (stands == kNullLink) EXPECT_TRUE(StillKind(w.path, FileKind::kZeroLink));  // a link still
    if (stands >= kFifoWithReader && stands <= kFifoAlone) EXPECT_TRUE(StillKind(w.path, FileKind::kFifo));
    if (stands == kFolder) EXPECT_TRUE(StillKind(w.path, FileKind::kFolder));
    if (stands <= kRegular) EXPECT_TRUE(w.wroteAsBefore(stands == kRegular));
  }
}

}  // namespace pxtest
