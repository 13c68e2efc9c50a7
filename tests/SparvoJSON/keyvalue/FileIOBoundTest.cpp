// Key=value files: the memory bound of the key table, files the library wrote, and files
// that are refused (past the bound, or no regular file) and so never rewritten.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/TesselInterface.h>
#include "../../common/HeapInUse.h"
#include "../../common/PeakMemory.h"
#include "DeviceRootEnvironment.h"

namespace {
const char* kBoundPath = "/PX/Bulk/bound.cfg";

// The bound and what a table takes, as the class counts them.
struct Probe : CFileIO {
  using CFileIO::kMaxTableBytes;
  using CFileIO::TableBytes;
};

unsigned KeyCount(CFileIO const& file) {
  char** keys = nullptr;
  const unsigned count = file.Keys(keys);
  CTesselInterface::Free(keys);
  return count;
}

std::string KeyName(unsigned i) {
  char key[16];
  snprintf(key, sizeof(key), "K%06u", i);
  return key;
}

// One line per key, as Write gives them: "K000000=" and the value.
std::string KeyLines(unsigned count, const std::string& value) {
  std::string text;
  for (unsigned i = 0; i < count; ++i) text += KeyName(i) + "=" + value + "\n";
  return text;
}
}  // namespace

// Files the library writes itself, far past the few dozen keys of a device file, read back
// whole, take one more change, and are written back whole.
TEST(FileIOBound, FilesTheLibraryWroteReadSetAndWriteBackWhole) {
  for (unsigned count : {4097u, 4200u}) {
    pxtest::RemoveAll(kBoundPath);
    {
      CFileIO writer;
      writer.Open(kBoundPath);
      for (unsigned i = 0; i < count; ++i) ASSERT_TRUE(writer.SetUInt(KeyName(i).c_str(), i)) << count;
      ASSERT_TRUE(writer.Write());
    }
    CFileIO f;
    ASSERT_TRUE(f.Open(kBoundPath)) << count;
    EXPECT_EQ(count, KeyCount(f));
    EXPECT_EQ(count - 1, f.GetUInt(KeyName(count - 1).c_str()));
    ASSERT_TRUE(f.SetStr("Theme", "Space"));
    ASSERT_TRUE(f.Write());
    CFileIO again;
    ASSERT_TRUE(again.Open(kBoundPath)) << count;
    EXPECT_EQ(count + 1, KeyCount(again));
    EXPECT_STREQ("Space", again.GetStr("Theme"));
  }
}

// The largest table the setters allow is written and reads back whole; the setter that would
// pass the bound is refused, and a file one line larger than the bound allows is refused.
TEST(FileIOBound, TableAtTheBoundReadsBackAndPastItIsRefused) {
  const std::string value(240, 'v');  // lines as long as the reader takes, so fewest keys
  // Just below the bound: written directly (a setter per key would take long), then filled up
  // by the setters until they refuse.
  Probe sizing;
  pxtest::WriteFile(kBoundPath, KeyLines(1000, value));
  ASSERT_TRUE(sizing.Open(kBoundPath));
  const size_t perKey = sizing.TableBytes() / 1000;
  const unsigned below = static_cast<unsigned>(Probe::kMaxTableBytes / perKey) - 200;
  pxtest::WriteFile(kBoundPath, KeyLines(below, value));

  Probe full;
  ASSERT_TRUE(full.Open(kBoundPath));
  for (unsigned i = 2; i < 100; ++i) ASSERT_TRUE(full.SetUIntList(KeyName(i).c_str(), nullptr, 0));  // "K=" lines
  unsigned added = 0;
  while (full.SetStr(KeyName(below + added).c_str(), value.c_str())) ++added;
  EXPECT_GT(added, 0u);
  EXPECT_LE(full.TableBytes(), Probe::kMaxTableBytes);
  EXPECT_TRUE(full.SetStr(KeyName(0).c_str(), "short"));  // a smaller value still fits
  EXPECT_TRUE(full.RmKey(KeyName(1).c_str()));            // and removals always do
  ASSERT_TRUE(full.Write());
  const unsigned written = below + added - 1;
  const std::string file = pxtest::ReadFile(kBoundPath);

  Probe back;
  const size_t heapBefore = heaptest::HeapInUse();
  ASSERT_TRUE(back.Open(kBoundPath));
  EXPECT_GE(back.TableBytes(), heaptest::HeapInUse() - heapBefore);  // the count is no underestimate
  EXPECT_EQ(written, KeyCount(back));
  EXPECT_EQ(full.TableBytes(), back.TableBytes());  // the reader counts what the setters counted
  EXPECT_STREQ("short", back.GetStr(KeyName(0).c_str()));

  // A file beyond the bound, which this class never writes, is refused as unreadable.
  pxtest::WriteFile(kBoundPath, file + KeyLines(below + added + 400, value).substr(file.size()));
  CFileIO past;
  EXPECT_FALSE(past.Open(kBoundPath));
  EXPECT_FALSE(past.HasKey(KeyName(0).c_str()));
}

// Whatever is refused at Open, past the bound or no regular file, stays as it is: a Set takes,
// but no Write replaces it, and the changes stay unsaved. A missing file is still made.
TEST(FileIOBound, RefusedFilesAreNeverRewritten) {
  const std::string root = pxtest::Root();
  std::string flood;
  flood.reserve(16u << 20);
  for (int i = 0; i < 8 * 1024 * 1024; ++i) flood += "=\n";  // 16 MB of empty keys

  struct Case {
    const char* name;
    std::string content;  // a regular file's content
    const char* link;     // or a link to this
    bool fifo;            // or a FIFO
  } cases[] = {
      {"past the bound", KeyLines(60000, std::string(200, 'v')), nullptr, false},
      {"16 MB of empty keys", flood, nullptr, false},
      {"FIFO", "", nullptr, true},
      {"link to /dev/zero", "", "/dev/zero", false},
      {"link to a folder", "", "/", false},
  };
  for (const auto& c : cases) {
    pxtest::RemoveAll(kBoundPath);
    const std::string host = pxtest::Host(kBoundPath);
    if (c.fifo) {
      ASSERT_EQ(0, mkfifo(host.c_str(), 0600)) << c.name;
    } else if (c.link != nullptr) {
      ASSERT_EQ(0, symlink(c.link, host.c_str())) << c.name;
    } else {
      pxtest::WriteFile(kBoundPath, c.content);
    }
    // In a child: a reader that waited on the FIFO or read /dev/zero on would never return.
    EXPECT_EXIT(
        {
          alarm(60);
          memtest::PeakGrowth peak;
          CFileIO f;
          const bool opened = f.Open(kBoundPath);
          const long kb = peak.Kb();
          const bool set = f.SetStr("A", "1");
          const bool written = f.Write();
          const bool kept = f.HasKey("A");
          fprintf(stderr, "opened %d set %d written %d kept %d peak %ld KB\n", opened, set, written, kept, kb);
          std::exit(!opened && set && !written && kept && kb < 64 * 1024 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.name;
    struct stat st;
    ASSERT_EQ(0, lstat(host.c_str(), &st)) << c.name;
    if (c.fifo) EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.name;
    if (c.link != nullptr) EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.name;
    if (!c.fifo && c.link == nullptr) EXPECT_TRUE(pxtest::ReadFile(kBoundPath) == c.content) << c.name;
  }
  pxtest::RemoveAll(kBoundPath);

  // meta.inf through the package records: a link to /dev/zero is no package file, and a
  // change kept until the record goes does not replace it.
  pxtest::MakeDirs("/PX/Bulk/ProgramFiles/Zero");
  const std::string zero = pxtest::Host("/PX/Bulk/ProgramFiles/Zero/meta.inf");
  ASSERT_EQ(0, symlink("/dev/zero", zero.c_str()));
  EXPECT_EXIT(
      {
        alarm(60);
        bool answered = false;
        {
          OZM::CMetaInfo meta("/PX/Bulk/ProgramFiles/Zero");
          answered = !meta.IsValid() && meta.GetPackageId().empty() && meta.SetTagString("Locale", "fr");
          answered = answered && !meta.Save();
        }
        std::exit(answered ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  struct stat st;
  ASSERT_EQ(0, lstat(zero.c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  pxtest::RemoveAll("/PX/Bulk/ProgramFiles/Zero");
}
