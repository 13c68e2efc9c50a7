// PX.File objects on the device root: which modes write through a shadow, when the shadow is
// committed (close, destruction, never after a crash), appends, reads and lines, and the
// texts of misuse. The host's live values and texts are back where they were after each call.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

#include "../../common/BoundedChild.h"
#include "../../common/CallerNamedKinds.h"
#include "../../common/FileKinds.h"
#include "../../common/WriterKinds.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "PluginFixture.h"
#include "file/AtomicFile.h"
#include "pxos/FileSystem.h"

namespace {
const std::string kTarget = "/PX/Bulk/Data/notes.txt";
const std::string kShadow = kTarget + ".atomic";

class PluginFile : public PluginTest {
 protected:
  void* Open(const std::string& path, const std::string& mode) {
    return host.Construct("PX.File", {host.String(path), host.String(mode)});
  }
  // An instance method's result described, the result released.
  std::string Invoke(void* file, const std::string& method, const std::vector<void*>& args = {}) {
    HostCounts before = CountsOf(host);
    before.values -= args.size();
    void* result = host.Invoke(file, method, args);
    if (result == nullptr) return "<refused: " + host.LastRefusal() + ">";
    std::string text = host.Describe(result);
    host.Release(result);
    EXPECT_EQ(before, CountsOf(host)) << method;
    return text;
  }
  static std::string Debug() { return Plovix::Tessel::Host::CapturedDebugText(); }
};
}  // namespace

TEST_F(PluginFile, ModesWriteThroughAShadowOrDirectly) {
  struct Case {
    const char* mode;
    bool atomic;
    const char* whileOpen;  // the target before close
    const char* closed;     // and after
  } cases[] = {
      {"w", true, "old\n", "new"},      {"a", true, "old\n", "old\nnew"},
      {"W", true, "old\n", "new"},  // upper case opens its shadow too
      {"A", true, "old\n", "old\nnew"}, {"w+", false, "", "new"},
      {"wb", false, "", "new"},         {"r", false, "old\n", "old\n"},  // nothing can be written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    pxtest::WriteFile(kTarget, "old\n");
    void* file = Open(kTarget, c.mode);
    EXPECT_EQ(c.atomic, pxtest::Exists(kShadow));
    EXPECT_EQ("<unset>", Invoke(file, "write", {host.String("new")}));
    EXPECT_EQ(c.whileOpen, pxtest::ReadFile(kTarget));
    EXPECT_EQ("<unset>", Invoke(file, "close"));
    EXPECT_EQ(c.closed, pxtest::ReadFile(kTarget));
    EXPECT_FALSE(pxtest::Exists(kShadow));
    host.Destroy(file);
  }
  EXPECT_EQ(0u, host.LiveObjects());
}

TEST_F(PluginFile, AnUnclosedWriteIsCommittedWhenTheObjectGoes) {
  pxtest::WriteFile(kTarget, "old\n");
  void* file = Open(kTarget, "w");
  Invoke(file, "writeline", {host.String("first")});
  Invoke(file, "writeline", {host.String("second")});
  EXPECT_EQ("old\n", pxtest::ReadFile(kTarget));
  host.Destroy(file);
  EXPECT_EQ("first\nsecond\n", pxtest::ReadFile(kTarget));
  EXPECT_FALSE(pxtest::Exists(kShadow));
}

TEST_F(PluginFile, AProcessThatDiesWhileWritingLeavesTheTargetAndItsShadow) {
  pxtest::WriteFile(kTarget, "old\n");
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    void* file = Open(kTarget, "w");
    Invoke(file, "write", {host.String(std::string(10000, 'x'))});  // more than a stream buffer
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_EQ("old\n", pxtest::ReadFile(kTarget));
  EXPECT_TRUE(pxtest::Exists(kShadow));
  // The next append starts from the target, not from what the dead writer left.
  void* file = Open(kTarget, "a");
  Invoke(file, "write", {host.String("more")});
  host.Destroy(file);
  EXPECT_EQ("old\nmore", pxtest::ReadFile(kTarget));
}

TEST_F(PluginFile, AnAppendToAMissingTargetStartsEmptyNotFromALeftover) {
  pxtest::WriteFile(kShadow, "uncommitted\n");
  void* file = Open(kTarget, "a");
  Invoke(file, "write", {host.String("fresh")});
  Invoke(file, "close");
  EXPECT_EQ("fresh", pxtest::ReadFile(kTarget));
  host.Destroy(file);
}

// A target that cannot be copied whole (a local socket cannot even be opened) must not be
// replaced by the appended text alone.
TEST_F(PluginFile, AnAppendWhoseTargetCannotBeCopiedOpensNothing) {
  pxtest::MakeDirs("/PX/Bulk/Data");
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(0, pxos::BindLocal(sock, kTarget.c_str()));
  pxtest::WriteFile(kShadow, "leftover");
  Plovix::Tessel::Host::ClearCapturedDebug();
  void* file = Open(kTarget, "a");
  EXPECT_FALSE(pxtest::Exists(kShadow));
  Invoke(file, "write", {host.String("lost")});
  Invoke(file, "close");
  host.Destroy(file);
  EXPECT_FALSE(pxtest::Exists(kShadow));
  EXPECT_FALSE(pxtest::IsDir(kTarget));
  struct stat st;
  ASSERT_EQ(0, stat(pxtest::Host(kTarget).c_str(), &st));
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ("CAtomicFile::CAtomicFile( " + kTarget +
                ", a ): failed to copy the existing file to the shadow file: " + kShadow + "\nERROR:  PX_File::write\n",
            Debug());
  close(sock);
}

TEST_F(PluginFile, ReadlineGivesLongLinesInPiecesAndALastLineWithoutBreak) {
  const std::string longLine(1500, 'L');
  pxtest::WriteFile(kTarget, longLine + "\nsecond\n\nlast");
  void* file = Open(kTarget, "r");
  const std::string expected[] = {"\"" + longLine.substr(0, 1023) + "\"",
                                  "\"" + longLine.substr(1023) + "\n\"",
                                  "\"second\n\"",
                                  "\"\n\"",
                                  "\"last\"",
                                  "null",
                                  "null"};
  for (const std::string& line : expected) EXPECT_EQ(line, Invoke(file, "readline"));
  host.Destroy(file);

  pxtest::WriteFile(kTarget, "");
  file = Open(kTarget, "r");
  EXPECT_EQ("null", Invoke(file, "readline"));
  host.Destroy(file);
}

TEST_F(PluginFile, ReadTakesACountOrTheRest) {
  pxtest::WriteFile(kTarget, "0123456789");
  void* file = Open(kTarget, "r");
  EXPECT_EQ("\"0123\"", Invoke(file, "read", {host.Int(4)}));
  EXPECT_EQ("\"456789\"", Invoke(file, "read"));
  Plovix::Tessel::Host::ClearCapturedDebug();
  EXPECT_EQ("\"\"", Invoke(file, "read", {host.Int(-3)}));
  EXPECT_EQ("WARNING:  PX_File::read: negative value passed as size parameter: -3, resetting to 0\n", Debug());
  EXPECT_EQ("\"\"", Invoke(file, "read", {host.Int(100)}));  // at the end
  host.Destroy(file);

  // "w+" reads what was written through the same stream.
  file = Open(kTarget, "w+");
  Invoke(file, "writeline", {host.String("abc")});
  EXPECT_EQ("\"\"", Invoke(file, "read"));
  host.Destroy(file);
  EXPECT_EQ("abc\n", pxtest::ReadFile(kTarget));
}

// Misuse reported by its texts (and the bad-argument value where a result is due).
TEST_F(PluginFile, MisuseTexts) {
  const std::string missing = "/PX/Bulk/Data/none/x.txt";
  struct Step {
    std::vector<std::string> open;  // constructor arguments
    const char* method;
    const char* result;
    std::string text;
  } steps[] = {
      {{kTarget, "w"}, "read", "<bad-argument>", "ERROR:  PX_File::read\n"},
      {{kTarget, "a"}, "readline", "<bad-argument>", "ERROR:  PX_File::readline\n"},
      {{kTarget}, "close", "<unset>", "ERROR:  PX_File::close\n"},
      {{kTarget}, "write", "<unset>", "ERROR:  PX_File::write\n"},
      {{"", "w"},
       "writeline",
       "<unset>",
       "PX_File::PX_File: bad values passed to the constructor\nERROR:  PX_File::writeline\n"},
      {{kTarget, ""},
       "close",
       "<unset>",
       "PX_File::PX_File: bad values passed to the constructor\nWARNING:  PX_File::close called on a file already "
       "closed: " +
           kTarget + "\n"},
      {{missing, "r"}, "read", "<bad-argument>", "Failed to open the file: " + missing + "\nERROR:  PX_File::read\n"},
      {{missing, "w"},
       "write",
       "<unset>",
       "CAtomicFile::CAtomicFile( " + missing + ", w ): failed\nERROR:  PX_File::write\n"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.method + std::string(" after ") + std::to_string(s.open.size()) + " arguments");
    Plovix::Tessel::Host::ClearCapturedDebug();
    std::vector<void*> args;
    for (const std::string& a : s.open) args.push_back(host.String(a));
    void* file = host.Construct("PX.File", args);
    std::vector<void*> methodArgs;
    if (std::string(s.method).find("write") == 0) methodArgs.push_back(host.String("x"));
    EXPECT_EQ(s.result, Invoke(file, s.method, methodArgs));
    EXPECT_EQ(s.text, Debug());
    host.Destroy(file);
  }
  // A closed file answers every method with its text.
  void* file = Open(kTarget, "w");
  Invoke(file, "close");
  Plovix::Tessel::Host::ClearCapturedDebug();
  Invoke(file, "write", {host.String("late")});
  Invoke(file, "close");
  EXPECT_EQ("ERROR:  PX_File::write\nWARNING:  PX_File::close called on a file already closed: " + kTarget + "\n",
            Debug());
  host.Destroy(file);
  EXPECT_EQ("", pxtest::ReadFile(kTarget));
}

// What the file system can put at a script's file: only a regular file is read, or copied
// for an append, as before; a FIFO, a link to /dev/zero or a folder fails as a file that does not
// open, at once, and is left where it was.
TEST_F(PluginFile, OnlyARegularFileIsReadAndNothingElseBlocks) {
  const std::string opened = "Failed to open the file: " + kTarget + "\n";
  const std::string copied = "CAtomicFile::CAtomicFile( " + kTarget + ", a ): failed to copy";
  for (pxtest::FileKind kind : pxtest::kFileKinds) {
    SCOPED_TRACE(pxtest::NameOf(kind));
    ASSERT_TRUE(pxtest::PlaceKind(kTarget, kind, "old\n"));
    const int read = pxtest::InBoundedChild([&] {
      Plovix::Tessel::Host::ClearCapturedDebug();
      void* file = Open(kTarget, "r");
      const std::string text = Invoke(file, "read");
      host.Destroy(file);
      return text == "\"old\n\"" ? 0 : Debug().find(opened) == 0 ? 1 : 2;
    });
    const int appended = pxtest::InBoundedChild([&] {
      Plovix::Tessel::Host::ClearCapturedDebug();
      void* file = Open(kTarget, "a");
      Invoke(file, "write", {host.String("more")});
      Invoke(file, "close");
      host.Destroy(file);
      if (pxtest::Exists(kShadow)) return 2;
      if (kind == pxtest::FileKind::kRegular) return pxtest::ReadFile(kTarget) == "old\nmore" ? 0 : 2;
      return Debug().find(copied) == 0 ? 1 : 2;
    });
    const int expected = kind == pxtest::FileKind::kRegular ? 0 : 1;
    EXPECT_EQ(expected, read);
    EXPECT_EQ(expected, appended);
    EXPECT_TRUE(pxtest::StillKind(kTarget, kind));
  }
}

// What the file system can put where a script writes. A file opened directly ("wb", "ab") opens
// where the standard open would: a device or a FIFO with a reader is written (the reader gets
// the text), a FIFO without a reader and a folder fail as a file that does not open, at once.
// The append copy writes only a regular file or none; anything else fails at once and is left.
TEST_F(PluginFile, DirectModesOpenWhereTheStandardOpenWritesAndNothingBlocks) {
  const std::string refused = "Failed to open the file: " + kTarget + "\n";
  // Writes "new" through a file opened with `mode`: 0 when written, 1 when refused as it should.
  const auto writeWith = [&](const char* mode) {
    return [this, mode, refused] {
      Plovix::Tessel::Host::ClearCapturedDebug();
      void* file = Open(kTarget, mode);
      Invoke(file, "write", {host.String("new")});
      Invoke(file, "close");
      host.Destroy(file);
      return Debug().empty() ? 0 : Debug().find(refused) == 0 ? 1 : 2;
    };
  };
  const pxtest::CallerNamedWriter direct[] = {
      {"wb", kTarget, writeWith("wb"), "new", [](bool) { return pxtest::RegularWith(kTarget, "new"); }},
      {"ab", kTarget, writeWith("ab"), "new",
       [](bool before) { return pxtest::RegularWith(kTarget, before ? "old\nnew" : "new"); }},
  };
  for (const pxtest::CallerNamedWriter& w : direct) pxtest::ExpectWrittenWhereTheStandardOpenWrites(w);
  const pxtest::Writer copy = {"CopyTextFile",
                               kTarget,
                               [] {
                                 pxtest::WriteFile("/PX/Bulk/Data/source.txt", "new");
                                 return CopyTextFile("/PX/Bulk/Data/source.txt", kTarget) == 1 ? 0 : 1;
                               },
                               0,
                               1,
                               [](bool) { return pxtest::RegularWith(kTarget, "new"); }};
  pxtest::ExpectOnlyARegularFileIsWritten(copy);
}

// The shadow is made afresh for every atomic write: whatever an earlier crash or another program
// left at its name is removed first (a folder stays, and the write fails at once), so nothing
// there holds the script's call, and the write goes to the target as ever.
TEST_F(PluginFile, AnythingLeftAtTheShadowsNameIsReplacedAndNeverBlocks) {
  for (const char* mode : {"w", "a"}) {
    for (pxtest::FileKind kind : pxtest::kFileKinds) {
      SCOPED_TRACE(std::string(mode) + " with a " + pxtest::NameOf(kind) + " at the shadow's name");
      pxtest::WriteFile(kTarget, "old\n");
      ASSERT_TRUE(pxtest::PlaceKind(kShadow, kind, "leftover\n"));
      const int answer = pxtest::InBoundedChild([&] {
        Plovix::Tessel::Host::ClearCapturedDebug();
        void* file = Open(kTarget, mode);
        Invoke(file, "write", {host.String("new")});
        Invoke(file, "close");
        host.Destroy(file);
        const std::string failed = "CAtomicFile::CAtomicFile( " + kTarget + ", " + mode + " ): failed\n";
        return Debug().empty() ? 0 : Debug().find(failed) == 0 ? 1 : 2;
      });
      if (kind == pxtest::FileKind::kFolder) {
        EXPECT_EQ(1, answer);
        EXPECT_TRUE(pxtest::RegularWith(kTarget, "old\n"));
        EXPECT_TRUE(pxtest::StillKind(kShadow, kind));
      } else {
        EXPECT_EQ(0, answer);
        EXPECT_TRUE(pxtest::RegularWith(kTarget, std::string(mode) == "w" ? "new" : "old\nnew"));
        EXPECT_FALSE(pxtest::Exists(kShadow));
      }
    }
  }
}

// A title that writes a file again before the object of its first write was collected has two
// writers of the file open at once, and the file holds a whole content at every moment. A
// second append commits the first one's work as it opens and keeps both appends; a second "w"
// gives the first writer up (its content would be replaced), so the file keeps its old content
// until the second goes. Either way a write the first object takes after that is reported as
// one to a closed file.
TEST_F(PluginFile, TwoWritersOfOneFileLeaveAWholeFile) {
  const std::string old(6000, 'o');
  const std::string first(6000, 'A');  // more than a stream buffer: part of it is in the shadow
  const std::string second = std::string(50, 'B') + std::string(50, 'b');
  const struct Case {
    const char* mode;
    bool firstGoesFirst;
    std::string whileSecondOpen;  // the file from the second writer's open until it goes
    std::string after;            // and once both went
  } cases[] = {
      {"w", true, old, second},
      {"w", false, old, second},
      {"a", true, old + first, old + first + second},
      {"a", false, old + first, old + first + second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.firstGoesFirst ? ", the first writer goes first" : ", the second first"));
    pxtest::WriteFile(kTarget, old);
    void* a = Open(kTarget, c.mode);
    Invoke(a, "write", {host.String(first)});
    void* b = Open(kTarget, c.mode);
    EXPECT_EQ(c.whileSecondOpen, pxtest::ReadFile(kTarget));
    Invoke(b, "write", {host.String(second.substr(0, 50))});
    Plovix::Tessel::Host::ClearCapturedDebug();
    Invoke(a, "write", {host.String("late")});  // the first writer was ended: it takes no more
    EXPECT_EQ("ERROR:  PX_File::write\n", Debug());
    if (c.firstGoesFirst) {
      host.Destroy(a);
      EXPECT_EQ(c.whileSecondOpen, pxtest::ReadFile(kTarget));
      EXPECT_TRUE(pxtest::Exists(kShadow));  // the second writer's
      Invoke(b, "write", {host.String(second.substr(50))});
      host.Destroy(b);
    } else {
      Invoke(b, "write", {host.String(second.substr(50))});
      host.Destroy(b);
      EXPECT_EQ(c.after, pxtest::ReadFile(kTarget));
      host.Destroy(a);
    }
    EXPECT_EQ(c.after, pxtest::ReadFile(kTarget));
    EXPECT_FALSE(pxtest::Exists(kShadow));
  }
  EXPECT_EQ(0u, host.LiveObjects());
}
