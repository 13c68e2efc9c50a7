// Packed datasets: loading, relocation of link words, and refusal of damaged file pairs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <SparvoJSON/Dataset.h>
#include <SparvoJSON/EFdWrapper.h>
#include "DeviceRootEnvironment.h"

namespace {

// LoadDataset refuses the other spellings of these extensions (see the misnamed cases below), so
// both names keep this exact case.
const std::string kBlob = "/PX/Bulk/Data/scene.dsetBin";
const std::string kList = "/PX/Bulk/Data/scene.relinkBin";

// Packs each word little-endian, low byte first: 12 becomes the bytes 0C 00 00 00.
std::string Words(const std::vector<uint32_t>& words) {
  std::string out;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(w >> (8 * i)));
  return out;
}

// Reads a little-endian word back; the top byte is widened to uint32_t before the shift by 24 so
// that a byte of 0x80 or more does not land in the sign bit of an int.
uint32_t WordAt(const unsigned char* p, size_t at) {
  return p[at] | p[at + 1] << 8 | p[at + 2] << 16 | static_cast<uint32_t>(p[at + 3]) << 24;
}

// The low 32 bits of an address: what a relocated word gains, added modulo 2^32.
uint32_t Low(const unsigned char* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Header (8 bytes), root link at 8 -> record at 12: { link to the string at 20, count 7 }, "hi\0\0".
const std::string kScene = Words({0x11111111, 0x22222222, 12, 20, 7}) + std::string("hi\0\0", 4);

}  // namespace

TEST(Dataset, RelocatesListedWordsAndLeavesTheRestExact) {
  pxtest::WriteFile(kBlob, kScene);
  // The list names the root link at 8 and the record's link at 12; the count at 16 is not listed.
  pxtest::WriteFile(kList, Words({8, 12}));
  boost::shared_array<unsigned char> blob = LoadDataset(kBlob, kList);
  ASSERT_TRUE(blob);
  const unsigned char* b = blob.get();

  // The word at 8 held 12 and now holds 12 plus the load address; the word at 12 held 20.
  EXPECT_EQ(static_cast<uint32_t>(12 + Low(b)), WordAt(b, 8));
  EXPECT_EQ(static_cast<uint32_t>(20 + Low(b)), WordAt(b, 12));
  // Puts the source bytes back over the two relocated words (bytes 8 to 15), so any other byte the
  // load changed shows as a mismatch.
  std::string untouched(reinterpret_cast<const char*>(b), kScene.size());
  untouched.replace(8, 8, kScene.substr(8, 8));
  EXPECT_EQ(kScene, untouched);

  // Following the relocated root link at b + 8 gives b + 12, the record.
  unsigned char* root = DatasetFollowLink(blob.get(), b + 8);
  EXPECT_EQ(b + 12, root);
  // DatasetLinkOffset takes the relocated word back to the stored offset 20.
  EXPECT_EQ(20u, DatasetLinkOffset(b, WordAt(root, 0)));
  EXPECT_STREQ("hi", reinterpret_cast<const char*>(DatasetFollowLink(blob.get(), root)));
  EXPECT_EQ(7u, WordAt(root, 4));
}

// List quirks that still load: the stored value at `at` gains `times` load addresses, and
// the bytes outside that word stay as they were.
TEST(Dataset, ListQuirksThatStillLoad) {
  // at is where the relocated word starts; times is how often the list names it.
  struct Case {
    const char* name;
    std::string blob;
    std::string list;
    size_t at;
    uint32_t times;
  } cases[] = {
      {"six-byte list: one word, two bytes ignored", Words({0, 0, 4}), Words({8}) + "\xFF\xFF", 8, 1},
      {"offset listed twice adds the base twice", Words({0, 0, 4}), Words({8, 8}), 8, 2},
      {"unaligned offset", "\xAA" + Words({3, 0}) + "\xBB\xBB\xBB", Words({1}), 1, 1},
      {"link to just past the end", Words({0, 0, 12}), Words({8}), 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pxtest::WriteFile(kBlob, c.blob);
    pxtest::WriteFile(kList, c.list);
    boost::shared_array<unsigned char> blob = LoadDataset(kBlob, kList);
    ASSERT_TRUE(blob);
    // The stored value comes from the source text, since the loaded copy has already been
    // relocated. For the twice-listed case, 4 becomes 4 + 2 * load address.
    const uint32_t stored = WordAt(reinterpret_cast<const unsigned char*>(c.blob.data()), c.at);
    EXPECT_EQ(static_cast<uint32_t>(stored + c.times * Low(blob.get())), WordAt(blob.get(), c.at));
    std::string rest(reinterpret_cast<const char*>(blob.get()), c.blob.size());
    rest.replace(c.at, 4, c.blob.substr(c.at, 4));
    EXPECT_EQ(c.blob, rest);
  }
}

// The link at 8 points to 12, inside the 16-byte blob. A word listed at 13, 14 or 15 would run
// past byte 16, and 17 points past the end, while 12 in a 12-byte blob loads (see the quirks
// above). One bad offset after good ones fails the whole load.
TEST(Dataset, DamagedOrMisnamedPairsGiveAnEmptyArray) {
  const std::string blob = Words({0, 0, 12, 0});  // 16 bytes, link at 8
  struct Case {
    const char* name;
    std::string blobPath;
    std::string listPath;
    bool hasBlob;
    std::string blobContent;
    bool hasList;
    std::string listContent;
  } cases[] = {
      {"missing blob", kBlob, kList, false, "", true, Words({8})},
      {"missing list", kBlob, kList, true, blob, false, ""},
      {"empty blob", kBlob, kList, true, "", true, Words({8})},
      {"empty list", kBlob, kList, true, blob, true, ""},
      {"list truncated to three bytes", kBlob, kList, true, blob, true, Words({8}).substr(0, 3)},
      {"offset past the end", kBlob, kList, true, blob, true, Words({8, 16})},
      {"offset far past the end", kBlob, kList, true, blob, true, Words({8, 0xFFFFFFFF})},
      {"offset in the last 3 bytes (13)", kBlob, kList, true, blob, true, Words({13})},
      {"offset in the last 3 bytes (14)", kBlob, kList, true, blob, true, Words({14})},
      {"offset in the last 3 bytes (15)", kBlob, kList, true, blob, true, Words({15})},
      {"blob shorter than a word", kBlob, kList, true, "abc", true, Words({0})},
      {"link refers past the blob", kBlob, kList, true, Words({0, 0, 17, 0}), true, Words({8})},
      {"bad offset after good ones", kBlob, kList, true, blob, true, Words({8, 8, 8, 40})},
      {"blob extension DSETBIN", "/PX/Bulk/Data/scene.DSETBIN", kList, true, blob, true, Words({8})},
      {"blob extension dsetbin", "/PX/Bulk/Data/scene.dsetbin", kList, true, blob, true, Words({8})},
      {"list extension relinkbin", kBlob, "/PX/Bulk/Data/scene.relinkbin", true, blob, true, Words({8})},
      {"paths swapped", kList, kBlob, true, Words({8}), true, blob},
      {"blob named a.dsetBin.old", "/PX/Bulk/Data/scene.dsetBin.old", kList, true, blob, true, Words({8})},
      {"no extension", "/PX/Bulk/Data/scene", kList, true, blob, true, Words({8})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder, so no file from an earlier case stands at kBlob or
    // kList.
    pxtest::RemoveAll("/PX/Bulk/Data");
    pxtest::MakeDirs("/PX/Bulk/Data");
    if (c.hasBlob) pxtest::WriteFile(c.blobPath, c.blobContent);
    if (c.hasList) pxtest::WriteFile(c.listPath, c.listContent);
    boost::shared_array<unsigned char> result = LoadDataset(c.blobPath, c.listPath);
    // Both the array's truth value and its pointer are checked to be empty.
    EXPECT_FALSE(result);
    EXPECT_EQ(nullptr, result.get());
  }
}

TEST(Dataset, UnreadableBlobGivesAnEmptyArray) {
  // A folder has a size but cannot be read as a blob.
  pxtest::MakeDirs(kBlob);
  pxtest::WriteFile(kList, Words({0}));
  // The size is nonzero, so the refusal comes from reading the folder and not from a zero size.
  ASSERT_NE(0u, FileSize(kBlob));
  EXPECT_FALSE(LoadDataset(kBlob, kList));
}

TEST(Dataset, UnreadableListGivesAnEmptyArray) {
  pxtest::WriteFile(kBlob, Words({0, 0, 0}));
  pxtest::MakeDirs(kList);
  ASSERT_NE(0u, FileSize(kList));
  EXPECT_FALSE(LoadDataset(kBlob, kList));
}

// Only trailing backslashes are stripped: a trailing slash, a missing file and an empty path all
// give 0.
TEST(DatasetHelpers, FileSizeStripsTrailingBackslashes) {
  pxtest::WriteFile(kBlob, std::string(37, 'x'));
  EXPECT_EQ(37u, FileSize(kBlob));
  EXPECT_EQ(37u, FileSize(kBlob + "\\"));
  EXPECT_EQ(37u, FileSize(kBlob + "\\\\\\"));
  EXPECT_EQ(0u, FileSize(kBlob + "/"));
  EXPECT_EQ(0u, FileSize("/PX/Bulk/Data/none.dsetBin"));
  EXPECT_EQ(0u, FileSize(""));
}

TEST(DatasetHelpers, StripTrailingAndExtension) {
  struct Strip {
    std::string text, set, expected;
  } strips[] = {
      {"a\\b\\\\", "\\", "a\\b"}, {"\\\\", "\\", ""},    {"", "\\", ""},
      {"abc", "", "abc"},         {"x.;;.;", ".;", "x"}, {"a b ", "\\", "a b "},
  };
  // Any run of characters from the set is stripped from the end, so "x.;;.;" with ".;" gives "x";
  // an empty set strips nothing.
  for (const auto& s : strips) EXPECT_EQ(s.expected, StripTrailing(s.text, s.set)) << s.text;

  struct Ext {
    std::string path, expected;
  } exts[] = {
      {"a.dsetBin", "dsetBin"}, {"/d.x/file", "x/file"}, {"noext", ""},         {"", ""},
      {"a.b.c", "c"},           {"trailing.", ""},       {".hidden", "hidden"},
  };
  // The extension is the text after the last dot even across a slash, as in "/d.x/file"; a
  // trailing dot gives an empty one.
  for (const auto& e : exts) EXPECT_EQ(e.expected, GetFileExtension(e.path)) << e.path;
}

TEST(DatasetHelpers, OffsetsToPtrsAddsTheBaseInOrder) {
  unsigned char bytes[12] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9, 9, 9, 9};
  // Offset 0 is listed twice, so its 1 becomes 1 + 2 * base; the word at 8 is not listed and must
  // stay 09090909.
  OffsetsToPtrs(bytes, {0, 4, 0});
  EXPECT_EQ(static_cast<uint32_t>(1 + 2 * Low(bytes)), WordAt(bytes, 0));
  EXPECT_EQ(static_cast<uint32_t>(0xFFFFFFFFu + Low(bytes)), WordAt(bytes, 4));  // wraps at 32 bits
  EXPECT_EQ(0x09090909u, WordAt(bytes, 8));
}

TEST(DatasetHelpers, EFdWrapperClosesOnceAndOnScopeExit) {
  pxtest::WriteFile(kBlob, "x");
  int raw = ::open(pxtest::Host(kBlob).c_str(), O_RDONLY);
  ASSERT_GE(raw, 0);
  {
    EFdWrapper fd(raw);
    EXPECT_EQ(raw, fd.Get());
    fd.Close();
    EXPECT_EQ(-1, fd.Get());
    // fcntl with F_GETFD gives -1 for a descriptor that is no longer open.
    EXPECT_EQ(-1, ::fcntl(raw, F_GETFD));
    fd.Close();  // no second close of a number that may be reused
  }
  raw = ::open(pxtest::Host(kBlob).c_str(), O_RDONLY);
  ASSERT_GE(raw, 0);
  { EFdWrapper fd(raw); }
  EXPECT_EQ(-1, ::fcntl(raw, F_GETFD));
}
