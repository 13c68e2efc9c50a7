// Key=value files: reading, numbers and lists, setters, atomic rewrite, refused input.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/MetaInfFile.h>
#include <SparvoJSON/TesselInterface.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/AtomicFileControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;

namespace {
// Every Loaded fixture, Rewritten and the tests that read the file back use this one path, so each
// test overwrites whatever file the previous test left there.
const char* kFileIOPath = "/PX/Bulk/test.cfg";

// Writes the file and opens it.
struct Loaded {
  // The file is replaced before Open, so each case starts from exactly its own text; `opened`
  // keeps the result of Open so the test can assert on it.
  explicit Loaded(const std::string& content) {
    pxtest::WriteFile(kFileIOPath, content);
    opened = file.Open(kFileIOPath);
  }
  CFileIO file;
  bool opened = false;
};

// Write leaves the file untouched when nothing is unsaved (see
// OnlyWhenChangedAndNeverOnDestruction). Setting and then removing a scratch key marks the object
// as changed while leaving its entries as loaded, so Write really rewrites the file. The text
// returned shows how the parsed entries are spelled back.
std::string Rewritten(CFileIO& file) {
  // Touch a key so that Write has something to save, then restore the original state.
  EXPECT_TRUE(file.SetStr("zz", "1"));
  EXPECT_TRUE(file.RmKey("zz"));
  EXPECT_TRUE(file.Write());
  return pxtest::ReadFile(kFileIOPath);
}

// GetStrList hands back n separately allocated strings inside one allocated array; each string is
// copied and freed before the array itself is freed.
std::vector<std::string> StrList(const CFileIO& file, const char* key) {
  char** items = nullptr;
  unsigned int n = file.GetStrList(key, items);
  std::vector<std::string> out;
  for (unsigned int i = 0; i < n; ++i) {
    out.push_back(items[i]);
    CTesselInterface::Free(items[i]);
  }
  CTesselInterface::Free(items);
  return out;
}

// One allocation holds all n numbers; they are copied out before it is freed. When n is 0 the
// range is empty, so `items` is never read.
std::vector<unsigned int> UIntList(const CFileIO& file, const char* key) {
  unsigned int* items = nullptr;
  unsigned int n = file.GetUIntList(key, items);
  std::vector<unsigned int> out(items, items + n);
  CTesselInterface::Free(items);
  return out;
}
}  // namespace

// Each case is a single line. The test checks the stored value, the quoted and list flags, and the
// text Write produces. For example, `L="a" tail` reads as a list whose value is "a tail", and is
// written back as `L="a tail"`.
TEST(FileIORead, ValuesFlagsAndRewrite) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
    bool quoted, list;
    const char* written;
  } cases[] = {
      {"Name = Tom ", "Name", "Tom", false, false, "Name=Tom\n"},
      {"\tName\t=\t\"Tom\"\t", "Name", "Tom", true, false, "Name=\"Tom\"\n"},
      {"L=\"A\",\"B\"", "L", "A,B", false, true, "L=\"A\",\"B\"\n"},
      {"L=\"abc", "L", "abc", false, true, "L=\"abc\"\n"},
      {"L=\"a\" tail", "L", "a tail", false, true, "L=\"a tail\"\n"},
      {"K=a\"b\"", "K", "a\"b\"", false, false, "K=a\"b\"\n"},
      {"K=a=b=c", "K", "a=b=c", false, false, "K=a=b=c\n"},
      {"K=", "K", "", false, false, "K=\n"},
      {"=v", "", "v", false, false, "=v\n"},
  };
  for (const auto& c : cases) {
    // Lines end in CRLF, while every expected rewrite ends in a bare "\n", so the reader drops the
    // "\r".
    Loaded l(std::string(c.line) + "\r\n");
    ASSERT_TRUE(l.opened);
    tFileIOEntry* e = l.file.FindKey(c.key);
    ASSERT_NE(nullptr, e) << c.line;
    EXPECT_STREQ(c.value, e->value) << c.line;
    EXPECT_EQ(c.quoted, e->quoted != 0) << c.line;
    EXPECT_EQ(c.list, e->list != 0) << c.line;
    EXPECT_EQ(c.written, Rewritten(l.file)) << c.line;
  }
}

TEST(FileIORead, LinesBomAndLongLines) {
  // The reader cuts lines at 255 characters. The first 255 'a's form a line with no '=', which
  // yields no key, and the remaining 40 'b's plus "=x" become a line of their own.
  std::string longLine = std::string(255, 'a') + std::string(40, 'b') + "=x";  // 297 characters
  // A byte-order mark, empty lines, a lone "\r" and a line without '=' all yield no key, so
  // exactly three keys remain.
  Loaded l(
      "\xEF\xBB\xBF"
      "A=1\r\n\r\n\n\rno equals here\nB=2\n" +
      longLine);
  ASSERT_TRUE(l.opened);
  char** keys = nullptr;
  ASSERT_EQ(3u, l.file.Keys(keys));
  EXPECT_STREQ("A", keys[0]);  // the byte-order mark is not part of the first key
  EXPECT_STREQ("B", keys[1]);
  EXPECT_EQ(std::string(40, 'b'), keys[2]);  // the rest of a long line is a line of its own
  CTesselInterface::Free(keys);
  EXPECT_EQ("A=1\nB=2\n" + std::string(40, 'b') + "=x\n", Rewritten(l.file));

  // A partial mark is text; a line of exactly 255 characters stays whole.
  std::string exact = "K=" + std::string(253, 'v');
  // Only the full three-byte mark is skipped: the two-byte prefix stays part of the key.
  Loaded m("\xEF\xBBX=1\n" + exact + "\n");
  EXPECT_TRUE(m.file.HasKey("\xEF\xBBX"));
  EXPECT_EQ(std::string(253, 'v'), m.file.GetStr("K"));
}

// Open fails on a null path and on a missing file, yet the object keeps the path, so a later Write
// creates the file and its missing folders.
TEST(FileIORead, MissingFileKeepsPathForWrite) {
  CFileIO f;
  EXPECT_FALSE(f.Open(nullptr));
  EXPECT_FALSE(f.Open("/PX/Bulk/New/Deeper/new.cfg"));
  EXPECT_FALSE(f.HasKey("A"));
  // The sentinel is never dereferenced. It shows that Keys leaves its out-parameter untouched when
  // there are no keys.
  char** keys = reinterpret_cast<char**>(0x1);
  EXPECT_EQ(0u, f.Keys(keys));
  EXPECT_EQ(reinterpret_cast<char**>(0x1), keys);
  ASSERT_TRUE(f.SetStr("A", "1"));
  ASSERT_TRUE(f.Write());  // the missing folders are made
  EXPECT_EQ("A=1\n", pxtest::ReadFile("/PX/Bulk/New/Deeper/new.cfg"));
}

// A folder opens for reading on this system, but is no key=value file.
TEST(FileIORead, FolderIsNoFile) {
  // A folder with a file-like name must be refused both by CFileIO and by CMetaInfFile.
  pxtest::MakeDirs("/PX/Bulk/Folder.cfg");
  CFileIO f;
  EXPECT_FALSE(f.Open("/PX/Bulk/Folder.cfg"));
  EXPECT_FALSE(f.HasKey("A"));
  pxtest::MakeDirs("/PX/Bulk/FolderPkg/meta.inf");
  CMetaInfFile m;
  EXPECT_FALSE(m.Open("/PX/Bulk/FolderPkg/meta.inf"));
  EXPECT_FALSE(m.IsValid());
  pxtest::RemoveAll("/PX/Bulk/Folder.cfg");
  pxtest::RemoveAll("/PX/Bulk/FolderPkg");
}

// A kernel file tells the size 0 and holds lines all the same: they are read to the end.
TEST(FileIORead, KernelFileIsReadToItsEnd) {
  // PR_GET_NAME writes at most 16 bytes including the terminator; the saved name is restored
  // afterwards. "CurrProfile=2" fits the 15-character limit, and the comm file reports size 0
  // while holding that line.
  char name[17] = {};
  ASSERT_EQ(0, prctl(PR_GET_NAME, name));
  ASSERT_EQ(0, prctl(PR_SET_NAME, "CurrProfile=2"));  // this thread's comm: "CurrProfile=2\n"
  pxtest::MakeDirs("/PX/Bulk");
  pxtest::RemoveAll("/PX/Bulk/comm.cfg");
  ASSERT_EQ(0, symlink("/proc/thread-self/comm", pxtest::Host("/PX/Bulk/comm.cfg").c_str()));
  CFileIO f;
  const bool opened = f.Open("/PX/Bulk/comm.cfg");
  // The name is restored and the link removed before any check, so a failed expectation cannot
  // leave the thread renamed.
  prctl(PR_SET_NAME, name);
  pxtest::RemoveAll("/PX/Bulk/comm.cfg");
  EXPECT_TRUE(opened);
  EXPECT_EQ(2u, f.GetUInt("CurrProfile"));
}

TEST(FileIONumbers, GetUIntRules) {
  // The cases show the GetUInt rules. Only a lowercase "0x" prefix means hex, and leading zeros
  // stay decimal (007 gives 7). Signs, trailing junk, a bare "0x" or values past 32 bits give
  // 0xFFFFFFFF, which is also what a valid 4294967295 and an absent key give. An empty value gives
  // 0, and quotes are stripped before parsing (n gives 42).
  Loaded l(
      "a=0x1f\nb=0x1G\nc=0X1F\nd=007\ne=12a\nf=\ng=-1\nh=+5\ni=0x\nj=4294967295\nk=4294967296\n"
      "l=0xFFFFFFFF\nm=0x100000000\nn=\"0x0000002A\"\n");
  struct Case {
    const char* key;
    unsigned int value;
  } cases[] = {{"a", 31},         {"b", 0xFFFFFFFF}, {"c", 0xFFFFFFFF}, {"d", 7},          {"e", 0xFFFFFFFF},
               {"f", 0},          {"g", 0xFFFFFFFF}, {"h", 0xFFFFFFFF}, {"i", 0xFFFFFFFF}, {"j", 0xFFFFFFFF},
               {"k", 0xFFFFFFFF}, {"l", 0xFFFFFFFF}, {"m", 0xFFFFFFFF}, {"n", 42},         {"absent", 0xFFFFFFFF}};
  for (const auto& c : cases) EXPECT_EQ(c.value, l.file.GetUInt(c.key)) << c.key;
  EXPECT_EQ(0xFFFFFFFFu, l.file.GetUInt("absent"));
}

TEST(FileIONumbers, ListsReadAsHexAndWriteBack) {
  // List items are read as hex even without a prefix: " 1f" gives 31, while "zz" and the empty
  // item after the trailing comma give 0.
  Loaded l("P=0,2\nQ=0x00000002, 1f,zz,\nE=\nS=\"A\",\"B\"\n");
  EXPECT_EQ((std::vector<unsigned int>{0, 2}), UIntList(l.file, "P"));
  EXPECT_EQ((std::vector<unsigned int>{2, 0x1f, 0, 0}), UIntList(l.file, "Q"));
  // An empty value returns 0 items and sets the pointer to nullptr, whereas an absent key leaves
  // the pointer as it was.
  unsigned int* items = reinterpret_cast<unsigned int*>(0x1);
  EXPECT_EQ(0u, l.file.GetUIntList("E", items));
  EXPECT_EQ(nullptr, items);
  items = reinterpret_cast<unsigned int*>(0x1);
  EXPECT_EQ(0u, l.file.GetUIntList("absent", items));
  EXPECT_EQ(reinterpret_cast<unsigned int*>(0x1), items);
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), StrList(l.file, "S"));
  // Read as a string list, the same empty value yields one empty item.
  EXPECT_EQ((std::vector<std::string>{""}), StrList(l.file, "E"));

  // Every number list reads back as it was stored; small slot numbers keep their decimal form.
  const unsigned int values[] = {0, 3, 9, 10, 42, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
  // Numbers below 10 are written in decimal and the rest as unpadded uppercase hex. For example,
  // 10 becomes 0xA, while SetUInt writes 42 as the padded 0x0000002A.
  ASSERT_TRUE(l.file.SetUIntList("N", values, 8));
  ASSERT_TRUE(l.file.SetUIntList("P", values, 2));
  ASSERT_TRUE(l.file.Write());
  CFileIO again;
  ASSERT_TRUE(again.Open(kFileIOPath));
  EXPECT_EQ(std::vector<unsigned int>(values, values + 8), UIntList(again, "N"));
  EXPECT_STREQ("0,3", again.GetStr("P"));
  EXPECT_STREQ("0,3,9,0xA,0x2A,0x7FFFFFFF,0x80000000,0xFFFFFFFF", again.GetStr("N"));
}

TEST(FileIOSet, NewAndExistingEntries) {
  // Setting an existing key keeps its quoting and list style and changes only the first of
  // duplicate keys; new keys are appended in the order they were set.
  Loaded l("Q=\"Tom\"\nL=\"x\",\"y\"\nA=1\nA=2\nB=3\n");
  EXPECT_TRUE(l.file.SetStr("Q", "Ann"));  // keeps its quotes
  EXPECT_TRUE(l.file.SetStr("L", "p,q"));  // keeps its list quotes
  EXPECT_TRUE(l.file.SetStr("A", "one"));  // the first of two
  EXPECT_TRUE(l.file.SetUInt("N", 42));    // a new entry is written bare
  const char* items[] = {"a", "b c"};
  EXPECT_TRUE(l.file.SetStrList("S", items, 2));
  // A number list with zero items is allowed, but a nonzero count with no items is refused, and a
  // string list with zero items is refused.
  EXPECT_TRUE(l.file.SetUIntList("Z", nullptr, 0));  // no items: the key and '=' only
  EXPECT_FALSE(l.file.SetUIntList("Z", nullptr, 2));
  EXPECT_FALSE(l.file.SetStrList("S", items, 0));
  EXPECT_FALSE(l.file.SetStrList("S", nullptr, 1));
  // An entry made from an empty number list reads as no string and as 0, unlike an absent key,
  // which reads as 0xFFFFFFFF.
  EXPECT_EQ(nullptr, l.file.GetStr("Z"));
  EXPECT_EQ(0u, l.file.GetUInt("Z"));
  EXPECT_TRUE(l.file.Write());
  EXPECT_EQ("Q=\"Ann\"\nL=\"p\",\"q\"\nA=one\nA=2\nB=3\nN=0x0000002A\nS=a,b c\nZ=\n", pxtest::ReadFile(kFileIOPath));

  // Only the first duplicate goes, so the second "A" becomes visible.
  EXPECT_TRUE(l.file.RmKey("A"));  // the first only
  EXPECT_STREQ("2", l.file.GetStr("A"));
  EXPECT_FALSE(l.file.RmKey("nope"));
  EXPECT_TRUE(l.file.RmKey("L"));
  EXPECT_TRUE(l.file.Write());
  EXPECT_EQ("Q=\"Ann\"\nA=2\nB=3\nN=0x0000002A\nS=a,b c\nZ=\n", pxtest::ReadFile(kFileIOPath));
}

// The file is changed on disk behind the object's back. Neither a Write with nothing unsaved, nor
// a failed removal, nor the destruction of an object holding unsaved changes may overwrite it.
TEST(FileIOWrite, OnlyWhenChangedAndNeverOnDestruction) {
  Loaded l("A=1\n");
  pxtest::WriteFile(kFileIOPath, "changed behind our back\n");
  EXPECT_TRUE(l.file.Write());  // nothing unsaved: file untouched
  EXPECT_FALSE(l.file.RmKey("absent"));
  EXPECT_TRUE(l.file.Write());  // a failed removal changes nothing either
  EXPECT_EQ("changed behind our back\n", pxtest::ReadFile(kFileIOPath));
  {
    CFileIO f;
    f.Open(kFileIOPath);
    f.SetStr("A", "2");
  }
  EXPECT_EQ("changed behind our back\n", pxtest::ReadFile(kFileIOPath));

  // Removing the last entry writes an empty file.
  Loaded one("A=1\n");
  EXPECT_TRUE(one.file.RmKey("A"));
  EXPECT_TRUE(one.file.Write());
  EXPECT_TRUE(pxtest::Exists(kFileIOPath));
  EXPECT_EQ("", pxtest::ReadFile(kFileIOPath));
}

// With immediate synch on, each setter and each removal rewrites the file at once.
TEST(FileIOWrite, ImmediateWriteOnEveryChange) {
  Loaded l("A=1\n");
  l.file.SetImmediateSynch(true);
  EXPECT_TRUE(l.file.SetStr("B", "2"));
  EXPECT_EQ("A=1\nB=2\n", pxtest::ReadFile(kFileIOPath));
  EXPECT_TRUE(l.file.RmKey("A"));
  EXPECT_EQ("B=2\n", pxtest::ReadFile(kFileIOPath));
}

TEST(FileIOWrite, FailedReplacementKeepsOldFileAndRetries) {
  // After each injected fault, Write fails, the old file keeps its content and no atomic file
  // stays open. The change remains unsaved, and the second Write succeeds, so the fault affects
  // only one replacement.
  for (auto fault : {Host::AtomicFault::Flush, Host::AtomicFault::Sync, Host::AtomicFault::Rename}) {
    Loaded l("A=1\nB=2\n");
    ASSERT_TRUE(l.file.SetStr("A", "9"));
    Host::InjectAtomicFault(fault);
    EXPECT_FALSE(l.file.Write());
    EXPECT_EQ("A=1\nB=2\n", pxtest::ReadFile(kFileIOPath));
    EXPECT_EQ(0, Host::OpenAtomicCount());
    EXPECT_TRUE(l.file.Write());  // still unsaved, so the next Write tries again
    EXPECT_EQ("A=9\nB=2\n", pxtest::ReadFile(kFileIOPath));
  }
  // With immediate writing the setter reports the failure.
  Loaded l("A=1\n");
  l.file.SetImmediateSynch(true);
  Host::InjectAtomicFault(Host::AtomicFault::Rename);
  // In immediate mode the setter itself returns the failed write.
  EXPECT_FALSE(l.file.SetStr("A", "2"));
  EXPECT_EQ("A=1\n", pxtest::ReadFile(kFileIOPath));
}

TEST(FileIOWrite, UnopenableTargetReportsAndKeepsChanges) {
  // A regular file stands where a folder is needed, so the target cannot be opened. Write then
  // reports false and logs the path, and the value stays in memory.
  pxtest::WriteFile("/PX/Bulk/blocker", "a file where a folder should be");
  CFileIO f;
  f.Open("/PX/Bulk/blocker/x.cfg");
  ASSERT_TRUE(f.SetStr("A", "1"));
  Host::ClearCapturedDebug();
  EXPECT_FALSE(f.Write());
  EXPECT_NE(std::string::npos,
            Host::CapturedDebugText().find("CFileIO::Write() - failed opening /PX/Bulk/blocker/x.cfg for writing."));
  EXPECT_STREQ("1", f.GetStr("A"));
}

TEST(FileIOSet, RefusesWhatWouldBreakTheFile) {
  // The refused cases are: line breaks in keys or values; a bare value beginning with a quote,
  // even after spaces; a quote inside a quoted value; a quoted item separator inside a list value;
  // keys with '=', surrounding blanks or a leading mark; and null arguments.
  Loaded l("Q=\"Tom\"\nL=\"a\",\"b\"\nB=bare\n");
  struct Case {
    const char* key;
    const char* value;
  } refused[] = {
      {"B", "x\ny=1"},  {"B", "x\r"},   {"B", "\"quoted"},      {"B", "  \"x"}, {"Q", "a\"b"},
      {"L", "a\",\"b"}, {"K=", "v"},    {"K\n", "v"},           {" K", "v"},    {"K\t", "v"},
      {nullptr, "v"},   {"K", nullptr}, {"\xEF\xBB\xBFK", "v"},
  };
  for (const auto& c : refused) EXPECT_FALSE(l.file.SetStr(c.key, c.value)) << (c.key ? c.key : "null");
  // The reader cuts lines at 255 characters: longer lines are refused, 255 is fine.
  EXPECT_TRUE(l.file.SetStr("B", std::string(253, 'x').c_str()));
  EXPECT_FALSE(l.file.SetStr("B", std::string(254, 'x').c_str()));
  EXPECT_FALSE(l.file.SetStr("Q", std::string(252, 'x').c_str()));  // plus two quotes
  const char* items[] = {"ok", "bad\nline"};
  // One bad item refuses the whole list. The count of four keys below shows that no refused call
  // left an entry behind.
  EXPECT_FALSE(l.file.SetStrList("S", items, 2));
  // Allowed: quotes inside a bare value, commas, '=' in values, empty values.
  EXPECT_TRUE(l.file.SetStr("B", "a\"b=c,d"));
  EXPECT_TRUE(l.file.SetStr("E", ""));
  EXPECT_TRUE(l.file.Write());
  CFileIO again;
  again.Open(kFileIOPath);
  EXPECT_STREQ("Tom", again.GetStr("Q"));
  EXPECT_STREQ("a,b", again.GetStr("L"));
  EXPECT_STREQ("a\"b=c,d", again.GetStr("B"));
  EXPECT_STREQ("", again.GetStr("E"));
  char** keys = nullptr;
  EXPECT_EQ(4u, again.Keys(keys));
  CTesselInterface::Free(keys);
}

TEST(FileIOCopy, CopiesRereadTheFile) {
  Loaded l("A=1\n");
  l.file.SetImmediateSynch(true);
  // The copy rereads the file rather than copying memory, and it takes over the immediate flag.
  // The assignment after the unsaved SetStr likewise reads "1" from disk.
  CFileIO copy(l.file);
  l.file.SetImmediateSynch(false);
  l.file.SetStr("A", "unsaved");
  CFileIO assigned;
  assigned = l.file;
  EXPECT_STREQ("1", copy.GetStr("A"));
  EXPECT_STREQ("1", assigned.GetStr("A"));
  EXPECT_TRUE(copy.SetStr("B", "2"));  // took the immediate flag
  EXPECT_EQ("A=1\nB=2\n", pxtest::ReadFile(kFileIOPath));
  // Self-assignment keeps the content. Reopening by the object's own path picks up B, which the
  // copy wrote immediately.
  assigned = assigned;
  EXPECT_STREQ("1", assigned.GetStr("A"));
  // Reopening by the object's own path.
  CFileIO self;
  self.Open(kFileIOPath);
  self = self;
  EXPECT_TRUE(self.HasKey("B"));
}
