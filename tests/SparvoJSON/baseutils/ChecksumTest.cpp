// CRC-32 of files and folder trees, checked against zlib; the 4-byte checksum files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;
namespace fs = std::filesystem;

namespace {

uint32_t ZlibCrc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(gen());
  return out;
}

// The bytes of every file below `logical` in readdir order, depth first, ".crc" files left out.
std::string WalkOrderBytes(const std::string& logical) {
  std::string all;
  for (const auto& entry : fs::directory_iterator(pxtest::Host(logical))) {
    const std::string child = logical + "/" + entry.path().filename().string();
    if (entry.is_directory()) {
      all += WalkOrderBytes(child);
    } else if (entry.path().extension() != ".crc") {
      all += pxtest::ReadFile(child);
    }
  }
  return all;
}

bool DebugHas(int level, const std::string& text) {
  for (const auto& line : Host::CapturedDebug()) {
    if (line.module == 0 && line.level == level && line.text == text) return true;
  }
  return false;
}

unsigned long FileChecksum(const std::string& path, BaseUtils::tFileSelect select = BaseUtils::kSelectAll) {
  return BaseUtils::Instance()->CalculateChecksum(path, select);
}

}  // namespace

TEST(FileChecksum, FileIsStandardCrc32) {
  // Values computed with python3's zlib.crc32, and zlib itself for the large files.
  struct Case {
    std::string bytes;
    uint32_t expected;
  } cases[] = {
      {"", 0},
      {"a", 0xE8B7BE43},
      {"123456789", 0xCBF43926},
      {std::string(40 * 256, '\0'), 0},  // filled below: 0..255 forty times
      {RandomBytes(300001, 7), 0},       // crosses many read pieces, ends mid-piece
      {RandomBytes(65536, 8), 0},        // exactly one piece
  };
  for (int i = 0; i < 40 * 256; ++i) cases[3].bytes[i] = static_cast<char>(i & 0xFF);
  cases[3].expected = 0xBBCE3B9D;
  cases[4].expected = ZlibCrc(cases[4].bytes);
  cases[5].expected = ZlibCrc(cases[5].bytes);
  for (const auto& c : cases) {
    ASSERT_EQ(c.expected, ZlibCrc(c.bytes));
    pxtest::WriteFile("/PX/Bulk/ck/file.bin", c.bytes);
    EXPECT_EQ(c.expected, FileChecksum("/PX/Bulk/ck/file.bin")) << c.bytes.size();
  }
}

TEST(FileChecksum, NothingToReadGivesZero) {
  pxtest::MakeDirs("/PX/Bulk/ck/empty");
  pxtest::WriteFile("/PX/Bulk/ck/zero.bin", "");
  Host::ClearCapturedDebug();
  EXPECT_EQ(0u, FileChecksum("/PX/Bulk/ck/empty"));
  EXPECT_EQ(0u, FileChecksum("/PX/Bulk/ck/zero.bin"));
  EXPECT_EQ(0u, FileChecksum("/PX/Bulk/ck/missing.bin"));
  EXPECT_EQ(0u, FileChecksum(""));
  EXPECT_TRUE(DebugHas(3, "CalculateChecksumHelper unable to open file /PX/Bulk/ck/missing.bin\n"))
      << Host::CapturedDebugText();
}

TEST(FileChecksum, FolderIsItsFilesConcatenatedInWalkOrder) {
  pxtest::WriteFile("/PX/Bulk/ck/tree/a.bin", "top file a");
  pxtest::WriteFile("/PX/Bulk/ck/tree/z.bin", RandomBytes(70000, 1));
  pxtest::WriteFile("/PX/Bulk/ck/tree/sub/b.bin", "in sub");
  pxtest::WriteFile("/PX/Bulk/ck/tree/sub/deeper/c.bin", RandomBytes(5000, 2));
  pxtest::WriteFile("/PX/Bulk/ck/tree/other/d.bin", "in other");
  pxtest::MakeDirs("/PX/Bulk/ck/tree/other/empty");

  const std::string all = WalkOrderBytes("/PX/Bulk/ck/tree");
  std::string topFiles, subFolders;
  for (const auto& entry : fs::directory_iterator(pxtest::Host("/PX/Bulk/ck/tree"))) {
    const std::string child = "/PX/Bulk/ck/tree/" + entry.path().filename().string();
    if (entry.is_directory())
      subFolders += WalkOrderBytes(child);
    else
      topFiles += pxtest::ReadFile(child);
  }
  struct Case {
    BaseUtils::tFileSelect select;
    uint32_t expected;
  } cases[] = {
      {BaseUtils::kSelectAll, ZlibCrc(all)},
      {BaseUtils::kSelectFiles, ZlibCrc(topFiles)},      // subfolders do not count
      {BaseUtils::kSelectFolders, ZlibCrc(subFolders)},  // files directly inside do not count
      {static_cast<BaseUtils::tFileSelect>(3), 0},       // selects nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, FileChecksum("/PX/Bulk/ck/tree", c.select)) << c.select;
    EXPECT_EQ(c.expected, FileChecksum("/PX/Bulk/ck/tree/", c.select)) << c.select;
  }
}

TEST(FileChecksum, CrcFilesAreLeftOut) {
  pxtest::WriteFile("/PX/Bulk/ck/tree/a.bin", "alpha");
  pxtest::WriteFile("/PX/Bulk/ck/tree/sub/b.bin", "beta");
  const unsigned long before = FileChecksum("/PX/Bulk/ck/tree");
  ASSERT_NE(0u, before);

  // The folder's own checksum file may lie inside the folder it covers.
  ASSERT_TRUE(BaseUtils::Instance()->WriteChecksum("/PX/Bulk/ck/tree/tree.crc", before));
  pxtest::WriteFile("/PX/Bulk/ck/tree/sub/x.crc", "ignored");
  pxtest::WriteFile("/PX/Bulk/ck/tree/.crc", "ignored too");
  EXPECT_EQ(before, FileChecksum("/PX/Bulk/ck/tree"));
  EXPECT_EQ(before, BaseUtils::Instance()->ReadChecksum("/PX/Bulk/ck/tree/tree.crc"));
  EXPECT_EQ(0u, FileChecksum("/PX/Bulk/ck/tree/sub/x.crc"));

  // Only the text after the last "." counts: these are ordinary entries.
  pxtest::WriteFile("/PX/Bulk/ck/tree/y.crcx", "counted");
  EXPECT_NE(before, FileChecksum("/PX/Bulk/ck/tree"));
  pxtest::RemoveAll("/PX/Bulk/ck/tree/y.crcx");
  pxtest::WriteFile("/PX/Bulk/ck/tree/dir.crc/c.bin", "counted");
  EXPECT_NE(before, FileChecksum("/PX/Bulk/ck/tree"));
}

TEST(FileChecksum, SpecialEntriesNeitherHangNorLoop) {
  pxtest::WriteFile("/PX/Bulk/ck/tree/a.bin", "alpha");
  pxtest::WriteFile("/PX/Bulk/ck/tree/sub/b.bin", "beta");
  const unsigned long plain = FileChecksum("/PX/Bulk/ck/tree");
  // A FIFO without a writer would block a plain open; a link to an enclosing folder would
  // walk forever.
  ASSERT_EQ(0, mkfifo(pxtest::Host("/PX/Bulk/ck/tree/pipe").c_str(), 0600));
  fs::create_directory_symlink("..", pxtest::Host("/PX/Bulk/ck/tree/sub/up"));
  fs::create_directory_symlink(".", pxtest::Host("/PX/Bulk/ck/tree/self"));
  Host::ClearCapturedDebug();
  EXPECT_EQ(plain, FileChecksum("/PX/Bulk/ck/tree"));
  EXPECT_TRUE(DebugHas(3, "CalculateChecksumHelper unable to open file /PX/Bulk/ck/tree/pipe\n"))
      << Host::CapturedDebugText();
}

// A linked folder is not walked: a graph of 16 folders with two links each to the next holds
// 2^16 paths to the last one. A linked file is read as before.
TEST(FileChecksum, LinkedFoldersAreNotWalked) {
  const std::string tree = "/PX/Bulk/ck/graph";
  for (int i = 0; i < 16; ++i) pxtest::WriteFile(tree + "/n" + std::to_string(i) + "/f", std::to_string(i));
  const unsigned long plain = FileChecksum(tree);
  for (int i = 0; i + 1 < 16; ++i) {
    const std::string next = "../n" + std::to_string(i + 1);
    fs::create_directory_symlink(next, pxtest::Host(tree + "/n" + std::to_string(i) + "/a"));
    fs::create_directory_symlink(next, pxtest::Host(tree + "/n" + std::to_string(i) + "/b"));
  }
  EXPECT_EQ(plain, FileChecksum(tree));
  fs::create_symlink("n0/f", pxtest::Host(tree + "/zf"));
  EXPECT_NE(plain, FileChecksum(tree));
}

TEST(ChecksumFile, ExactlyFourLittleEndianBytes) {
  const unsigned long values[] = {0, 1, 0xCBF43926ul, 0x80000000ul, 0xFFFFFFFFul};
  for (unsigned long v : values) {
    // An older, longer file is emptied first.
    pxtest::WriteFile("/PX/Bulk/ck/value.crc", "previous longer contents");
    ASSERT_TRUE(BaseUtils::Instance()->WriteChecksum("/PX/Bulk/ck/value.crc", v));
    const std::string bytes = pxtest::ReadFile("/PX/Bulk/ck/value.crc");
    ASSERT_EQ(4u, bytes.size());
    const std::string expected{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                               static_cast<char>(v >> 24)};
    EXPECT_EQ(expected, bytes) << v;
    EXPECT_EQ(v, BaseUtils::Instance()->ReadChecksum("/PX/Bulk/ck/value.crc"));
  }
  ASSERT_TRUE(BaseUtils::Instance()->WriteChecksum("/PX/Bulk/ck/value.crc", 0xCBF43926ul));
  EXPECT_EQ(std::string("\x26\x39\xF4\xCB", 4), pxtest::ReadFile("/PX/Bulk/ck/value.crc"));
}

TEST(ChecksumFile, FailuresAreReported) {
  BaseUtils* u = BaseUtils::Instance();
  Host::ClearCapturedDebug();
  EXPECT_FALSE(u->WriteChecksum("/PX/Bulk/no/such/folder/sentinel", 0));
  EXPECT_TRUE(DebugHas(1, "BaseUtils::WriteChecksum unable to open file /PX/Bulk/no/such/folder/sentinel\n"));
  EXPECT_EQ(0u, u->ReadChecksum("/PX/Bulk/missing.crc"));
  EXPECT_TRUE(DebugHas(1, "BaseUtils::ReadChecksum unable to open file /PX/Bulk/missing.crc\n"));

  // A cut file holds no value; extra bytes after the first four are not part of it.
  struct Case {
    std::string bytes;
    unsigned long expected;
  } cases[] = {
      {"", 0},
      {std::string("\x01\x02\x03", 3), 0},
      {std::string("\x01\x02\x03\x04\x05", 5), 0x04030201ul},
  };
  for (const auto& c : cases) {
    pxtest::WriteFile("/PX/Bulk/ck/odd.crc", c.bytes);
    EXPECT_EQ(c.expected, u->ReadChecksum("/PX/Bulk/ck/odd.crc")) << c.bytes.size();
  }
}
