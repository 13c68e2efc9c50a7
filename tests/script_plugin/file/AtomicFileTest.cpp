// CopyTextFile as one table of sources and destinations, and CAtomicFile's own results: what
// close returns, and a target that cannot take the rename.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "../../common/BoundedChild.h"
#include "../../common/ShadowProbes.h"
#include "../../common/WriterKinds.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "file/AtomicFile.h"

namespace {
const std::string kSource = "/PX/Bulk/Data/source.txt";
const std::string kDestination = "/PX/Bulk/Data/destination.txt";

// In a child: a file size limit of 5,000 bytes, past which a write fails (rather than kill).
bool LimitFileSize() {
  signal(SIGXFSZ, SIG_IGN);
  const struct rlimit limit = {5000, 5000};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

void Put(CAtomicFile& file, const std::string& text) { file.write(text.data(), 1, static_cast<unsigned>(text.size())); }

void WritePastTheLimit(CAtomicFile& file) { Put(file, std::string(6000, 'A')); }
}  // namespace

TEST(CopyTextFile, Cases) {
  std::string big;
  for (int i = 0; i < 300; ++i) big += "line " + std::to_string(i) + "\n";  // many 512-byte pieces
  struct Case {
    const char* name;
    const char* source;       // null: missing; "/": a folder
    const char* destination;  // null: missing; "/": a folder
    int result;
    std::string after;  // the destination afterwards
  } cases[] = {
      {"text over a longer file", "short\n", "a much longer old content\n", 1, "short\n"},
      {"empty source", "", "old", 1, ""},
      {"many pieces", big.c_str(), nullptr, 1, big},
      {"missing source leaves the destination", nullptr, "old", 0, "old"},
      {"missing source makes no destination", nullptr, nullptr, 0, ""},
      {"unreadable source (a folder)", "/", nullptr, 0, ""},
      {"unopenable destination (a folder)", "text", "/", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pxtest::RemoveAll(kSource);
    pxtest::RemoveAll(kDestination);
    if (c.source != nullptr && std::string(c.source) == "/")
      pxtest::MakeDirs(kSource);
    else if (c.source != nullptr)
      pxtest::WriteFile(kSource, c.source);
    if (c.destination != nullptr && std::string(c.destination) == "/")
      pxtest::MakeDirs(kDestination);
    else if (c.destination != nullptr)
      pxtest::WriteFile(kDestination, c.destination);
    EXPECT_EQ(c.result, CopyTextFile(kSource, kDestination));
    EXPECT_EQ(c.after, pxtest::ReadFile(kDestination));
    if (c.source == nullptr && c.destination == nullptr) { EXPECT_FALSE(pxtest::Exists(kDestination)); }
  }

  // A kernel file tells the size 0: it is copied to its end all the same (this thread's name).
  pxtest::RemoveAll(kSource);
  pxtest::RemoveAll(kDestination);
  ASSERT_EQ(0, symlink("/proc/thread-self/comm", pxtest::Host(kSource).c_str()));
  char name[17] = {};
  ASSERT_EQ(0, prctl(PR_GET_NAME, name));
  EXPECT_EQ(1, CopyTextFile(kSource, kDestination));
  EXPECT_EQ(std::string(name) + "\n", pxtest::ReadFile(kDestination));
  pxtest::RemoveAll(kSource);
}

TEST(CAtomicFile, CloseResults) {
  pxtest::WriteFile(kDestination, "old");
  {
    CAtomicFile file(kDestination.c_str(), "w");
    file.write("abc", 1, 3);
    EXPECT_EQ(0, file.close());
    EXPECT_EQ(-1, file.close());  // nothing open any more
  }
  EXPECT_EQ("abc", pxtest::ReadFile(kDestination));

  // A folder in the target's place takes no rename: the result says so, the shadow stays.
  pxtest::RemoveAll(kDestination);
  pxtest::WriteFile(kDestination + "/inside", "kept");
  CAtomicFile file(kDestination.c_str(), "w");
  file.write("abc", 1, 3);
  EXPECT_EQ(-1, file.close());
  EXPECT_EQ("kept", pxtest::ReadFile(kDestination + "/inside"));
  EXPECT_EQ("abc", pxtest::ReadFile(kDestination + kAtomicSuffix));

  CAtomicFile other(kSource.c_str(), "r+");  // not an atomic mode: opens nothing
  EXPECT_FALSE(other.IsOpen());
  EXPECT_EQ(-1, other.close());
  EXPECT_FALSE(pxtest::Exists(kSource + kAtomicSuffix));
}

// A shadow that takes no byte (past the process's file size limit): close fails and keeps it for
// another try; the writer's end gives the write up and the target keeps its content. In a child:
// the limit is the process's.
TEST(CAtomicFile, DataThatCannotReachTheMediumIsNeverCommitted) {
  pxtest::WriteFile(kDestination, "old");
  const std::string shadow = kDestination + kAtomicSuffix;
  const int answer = pxtest::InBoundedChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit none = {0, 0};
    if (setrlimit(RLIMIT_FSIZE, &none) != 0) return 10;
    Plovix::Tessel::Host::ClearCapturedDebug();
    {
      CAtomicFile file(kDestination.c_str(), "w");
      if (!file.IsOpen()) return 11;
      file.write("new content", 1, 11);
      if (file.close() == 0 || !file.IsOpen()) return 12;
      if (pxtest::ReadFile(kDestination) != "old") return 13;
    }
    return Plovix::Tessel::Host::CapturedDebugText() ==
                   "CAtomicFile::close(): fflush failed; returning -1\nCAtomicFile::close(): fflush failed; returning "
                   "-1\n"
               ? 0
               : 14;
  });
  EXPECT_EQ(0, answer);
  EXPECT_EQ("old", pxtest::ReadFile(kDestination));
  EXPECT_FALSE(pxtest::Exists(shadow));
}

// Whatever stands at the shadow's name: a link is removed without being opened (nothing reaches
// what it names) and the write goes on; a folder, which cannot be removed, fails the write
// cleanly and leaves the target as it was.
TEST(CAtomicFile, WhatStandsAtTheShadowsNameIsNeverOpened) {
  const std::string outside = "/PX/Bulk/Outside/kept.txt";
  const std::string nowhere = pxtest::Host("/PX/Bulk/Outside/never-made.txt");
  const std::string shadow = pxtest::Host(kDestination + kAtomicSuffix);
  pxtest::WriteFile(outside, "outside content");
  enum Kind { kLinkToFile, kLinkToNothing, kFolder };
  const struct {
    const char* name;
    Kind kind;
    const char* mode;
    bool opens;
    std::string after;  // the target afterwards
  } cases[] = {
      {"link to a file outside, w", kLinkToFile, "w", true, "new"},
      {"link to a file outside, a", kLinkToFile, "a", true, "old new"},
      {"link to nothing, w", kLinkToNothing, "w", true, "new"},
      {"link to nothing, a", kLinkToNothing, "a", true, "old new"},
      {"folder", kFolder, "w", false, "old "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pxtest::WriteFile(kDestination, "old ");
    pxtest::RemoveAll(kDestination + kAtomicSuffix);
    if (c.kind == kFolder)
      pxtest::MakeDirs(kDestination + kAtomicSuffix);
    else
      ASSERT_EQ(0, symlink(c.kind == kLinkToFile ? pxtest::Host(outside).c_str() : nowhere.c_str(), shadow.c_str()));
    pxtest::OpenCounter opens(pxtest::Host(outside));
    ASSERT_TRUE(opens.ok());
    {
      CAtomicFile file(kDestination.c_str(), c.mode);
      EXPECT_EQ(c.opens, file.IsOpen());
      file.write("new", 1, 3);
      EXPECT_EQ(c.opens ? 0 : -1, file.close());
    }
    EXPECT_EQ(c.after, pxtest::ReadFile(kDestination));
    EXPECT_EQ(0, opens.Opens());
    EXPECT_EQ("outside content", pxtest::ReadFile(outside));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    struct stat st;
    EXPECT_EQ(c.kind == kFolder, lstat(shadow.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  }
  pxtest::RemoveAll(kDestination + kAtomicSuffix);
}

// Two writers of one target closed in turn. A later append committed the earlier writer as it
// opened, so each close answers for its own content; a later "w" gave the earlier writer up, so
// its close fails and the target keeps its content until the later one closes. A write the
// earlier writer takes after that reaches nothing, and its close says so.
TEST(CAtomicFile, TwoWritersOfOneTargetClosedInTurn) {
  const std::string shadow = kDestination + kAtomicSuffix;
  for (const char* mode : {"w", "a"}) {
    SCOPED_TRACE(mode);
    const bool append = mode[0] == 'a';
    pxtest::WriteFile(kDestination, "old ");
    CAtomicFile first(kDestination.c_str(), mode);
    first.write("first ", 1, 6);
    CAtomicFile second(kDestination.c_str(), mode);
    second.write("second", 1, 6);
    EXPECT_EQ(append, first.close() == 0);
    EXPECT_EQ(append ? "old first " : "old ", pxtest::ReadFile(kDestination));
    EXPECT_EQ(0, second.close());
    EXPECT_EQ(append ? "old first second" : "second", pxtest::ReadFile(kDestination));
    EXPECT_FALSE(pxtest::Exists(shadow));
    EXPECT_EQ(-1, first.close());
  }

  pxtest::WriteFile(kDestination, "old");
  CAtomicFile first(kDestination.c_str(), "w");
  first.write("kept", 1, 4);
  CAtomicFile second(kDestination.c_str(), "a");
  first.write("lost", 1, 4);
  EXPECT_NE(0, first.close());
  second.write(" and more", 1, 9);
  EXPECT_EQ(0, second.close());
  EXPECT_EQ("kept and more", pxtest::ReadFile(kDestination));
}

// A later writer of the whole file ("w") gives the earlier writer of it up rather than commit
// it: the earlier one may go on writing, and what it wrote so far is no content anyone finished.
// The target is read after every step (what a power loss then leaves): the old content until the
// later writer closes, then the later writer's; the earlier close fails. When the later writer's
// own close fails (past a file size limit of 5,000 bytes, as on a full medium), the old content
// stays, whole, even where the earlier writer was closed before it. Each row in a child, where
// the limit is the process's; its failures show in its output.
TEST(CAtomicFile, ALaterWriterOfTheWholeFileGivesTheEarlierOneUp) {
  const std::string old(6000, 'o');
  const struct {
    const char* name;
    const char* mode;  // the earlier writer's
    size_t before;     // bytes it writes before the later writer opens
    size_t after;      // and after
    bool closedFirst;  // the earlier writer is closed right after the later one opens
    bool laterFails;   // the later writer writes 6,000 bytes past the limit
  } cases[] = {
      {"w, written after the later writer opened", "w", 0, 6000, false, false},
      {"w, written half before, half after", "w", 3000, 3000, false, false},
      {"a, appended half before, half after", "a", 3000, 3000, false, false},
      {"w, the later writer's close fails", "w", 3000, 3000, false, true},
      {"w, closed first; the later writer's close fails", "w", 3000, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pxtest::WriteFile(kDestination, old);
    const std::string later(c.laterFails ? 6000 : 100, 'B');
    const std::string last = c.laterFails ? old : later;  // the target once the later writer closed
    const int answer = pxtest::InBoundedChild([&] {
      if (c.laterFails && !LimitFileSize()) return 10;
      const auto holds = [&](const char* step, const std::string& content) {
        EXPECT_EQ(content, pxtest::ReadFile(kDestination)) << step;
      };
      {
        CAtomicFile earlier(kDestination.c_str(), c.mode);
        Put(earlier, std::string(c.before, 'A'));
        holds("the earlier writer wrote", old);
        CAtomicFile second(kDestination.c_str(), "w");
        holds("the later writer opened", old);
        EXPECT_FALSE(earlier.IsOpen()) << "the earlier writer was not given up";
        if (c.closedFirst) {
          EXPECT_NE(0, earlier.close());
          holds("the earlier writer closed", old);
        }
        Put(earlier, std::string(c.after, 'A'));
        holds("the earlier writer wrote on", old);
        Put(second, later);
        holds("the later writer wrote", old);
        EXPECT_EQ(c.laterFails, second.close() != 0);
        holds("the later writer closed", last);
        if (!c.closedFirst) {
          EXPECT_NE(0, earlier.close());
          holds("the earlier writer closed", last);
        }
      }
      holds("both writers went", last);
      EXPECT_FALSE(pxtest::Exists(kDestination + kAtomicSuffix));
      return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(0, answer);
  }
}

// A shadow that is no longer the writer's own (removed, or replaced by another writer's file
// or a link) is never renamed, at close or at the writer's end: the close fails, the target
// keeps its content and what stands at the name is left as it is.
TEST(CAtomicFile, AShadowThatIsNoLongerItsOwnIsNeverRenamed) {
  const std::string shadow = kDestination + kAtomicSuffix;
  enum Kind { kNothing, kAnotherFile, kLink };
  const struct {
    const char* name;
    Kind kind;
  } cases[] = {{"nothing", kNothing}, {"another writer's file", kAnotherFile}, {"a link", kLink}};
  for (const auto& c : cases) {
    for (const bool closed : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (closed ? ", closed" : ", at the writer's end"));
      pxtest::WriteFile(kDestination, "old");
      {
        CAtomicFile file(kDestination.c_str(), "w");
        file.write("mine", 1, 4);
        pxtest::RemoveAll(shadow);
        if (c.kind == kAnotherFile) pxtest::WriteFile(shadow, "unfinish");
        if (c.kind == kLink) { ASSERT_EQ(0, symlink(pxtest::Host(kSource).c_str(), pxtest::Host(shadow).c_str())); }
        if (closed) { EXPECT_NE(0, file.close()); }
      }
      EXPECT_EQ("old", pxtest::ReadFile(kDestination));
      EXPECT_EQ(c.kind == kAnotherFile, pxtest::RegularWith(shadow, "unfinish"));
      struct stat st;
      EXPECT_EQ(c.kind == kLink, lstat(pxtest::Host(shadow).c_str(), &st) == 0 && S_ISLNK(st.st_mode));
      pxtest::RemoveAll(shadow);
    }
  }
}

// The earlier writer's data cannot reach the medium when a later writer opens (it is past the
// process's file size limit). A later append tries to commit it, gives it up as its end would
// and starts from the old content; a later "w" gives it up in any case. The target keeps a whole
// content and the later writer goes on. In a child: the limit is the process's.
TEST(CAtomicFile, AnEarlierWriterThatCannotBeCommittedIsGivenUp) {
  const struct {
    const char* mode;  // the later writer's
    const char* after;
  } cases[] = {{"a", "oldsecond"}, {"w", "second"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("a later \"") + c.mode + "\"");
    pxtest::WriteFile(kDestination, "old");
    const int answer = pxtest::InBoundedChild([&] {
      if (!LimitFileSize()) return 10;
      CAtomicFile first(kDestination.c_str(), "w");
      WritePastTheLimit(first);
      CAtomicFile second(kDestination.c_str(), c.mode);
      if (first.IsOpen() || !second.IsOpen()) return 11;
      if (pxtest::ReadFile(kDestination) != "old") return 12;
      Put(second, "second");
      if (second.close() != 0) return 13;
      return first.close() != 0 ? 0 : 14;
    });
    EXPECT_EQ(0, answer);
    EXPECT_EQ(c.after, pxtest::ReadFile(kDestination));
    EXPECT_FALSE(pxtest::Exists(kDestination + kAtomicSuffix));
  }
}

// A writer given up at its end (its data cannot reach the medium: past the process's file size
// limit) removes its shadow only while the name still holds its own file: another program's
// writer may be filling what stands there now. In a child: the limit is the process's.
TEST(CAtomicFile, AWriterGivenUpRemovesOnlyItsOwnShadow) {
  const std::string shadow = kDestination + kAtomicSuffix;
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "another file at the shadow's name" : "its own shadow");
    pxtest::WriteFile(kDestination, "old");
    const int answer = pxtest::InBoundedChild([&] {
      if (!LimitFileSize()) return 10;
      CAtomicFile file(kDestination.c_str(), "w");
      WritePastTheLimit(file);
      if (file.close() == 0 || !file.IsOpen()) return 11;
      if (replaced) {
        pxtest::RemoveAll(shadow);
        pxtest::WriteFile(shadow, "unfinish");
      }
      return 0;
    });
    EXPECT_EQ(0, answer);
    EXPECT_EQ("old", pxtest::ReadFile(kDestination));
    EXPECT_EQ(replaced, pxtest::RegularWith(shadow, "unfinish"));
    EXPECT_EQ(replaced, pxtest::Exists(shadow));
    pxtest::RemoveAll(shadow);
  }
}
