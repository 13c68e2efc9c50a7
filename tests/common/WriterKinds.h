// Test support: a writer against what the file system can put at the name it writes. A FIFO, a
// link to /dev/zero or a folder there is refused at once (the writer's own failure) and left as
// it was; a regular file and no file at all are written as before. Each write runs in a child
// process, so a writer that blocks is a failure within the cap and never stalls the program.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BoundedChild.h"
#include "FileKinds.h"

namespace pxtest {

// What stands at a written name before the write: a kind of FileKinds, or nothing.
enum class WriteBefore { kFifo, kZeroLink, kFolder, kRegular, kNothing };

struct Writer {
  const char* name;
  std::string path;            // the logical path written
  std::function<int()> write;  // runs in the child; its answer (0 to 255)
  int written;                 // the answer of a write that went through
  int refused;                 // the answer of a refused write
  // After a write that went through; `before` tells whether "old\n" stood there.
  std::function<bool(bool before)> wroteAsBefore;
};

// The regular file that stands at the name before a write, when one does.
constexpr char kOldContent[] = "old\n";

inline void ExpectOnlyARegularFileIsWritten(const Writer& w) {
  const struct {
    const char* name;
    bool place;
    FileKind kind;
  } befores[] = {{"fifo", true, FileKind::kFifo},
                 {"link to /dev/zero", true, FileKind::kZeroLink},
                 {"folder", true, FileKind::kFolder},
                 {"regular file", true, FileKind::kRegular},
                 {"nothing", false, FileKind::kRegular}};
  for (const auto& b : befores) {
    SCOPED_TRACE(std::string(w.name) + " on " + b.name + " at " + w.path);
    if (b.place) {
      ASSERT_TRUE(PlaceKind(w.path, b.kind, kOldContent));
    } else {
      RemoveAll(w.path);
    }
    const int answer = InBoundedChild(w.write);
    if (b.place && b.kind != FileKind::kRegular) {
      EXPECT_EQ(w.refused, answer);
      EXPECT_TRUE(StillKind(w.path, b.kind));
    } else {
      EXPECT_EQ(w.written, answer);
      EXPECT_TRUE(w.wroteAsBefore(b.place));
    }
  }
}

// A regular file holding exactly `content`.
inline bool RegularWith(const std::string& logical, const std::string& content) {
  return StillKind(logical, FileKind::kRegular) && ReadFile(logical) == content;
}

}  // namespace pxtest
