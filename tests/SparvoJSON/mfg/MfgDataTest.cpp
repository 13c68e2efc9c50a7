// Manufacturing record: locating, loading, checksum and the write-back order and codes.
#include <gtest/gtest.h>

#include <unistd.h>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "mfg/MfgData.h"
#include "mfg/MfgDataTestSupport.h"
#include "mfg/Partition.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/MtdControl.h"

using namespace mfgtest;

namespace {

// Fails the test unless Read copies the whole record, then returns it.
std::string LoadedFields(CMfgData& mfg) {
  std::string bytes(kRecordSize, '\0');
  EXPECT_EQ(4096, mfg.Read(reinterpret_cast<unsigned char*>(&bytes[0]), 0, 4096));
  return bytes;
}

// Host path of an open descriptor: tells which partition an erase hit.
std::string PathOf(int fd) {
  char link[64], target[512];
  snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  // readlink does not terminate its output, so the string is built from the returned length; a
  // failed lookup gives an empty path.
  ssize_t n = readlink(link, target, sizeof(target) - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// The fake script exits 0, so SetMfgMode(true) succeeds.
void AllowMfgMode() {
  pxos::commands::InstallFake("/usr/bin/mfgmode.sh", [](const std::string&) { return pxos::commands::ExitStatus(0); });
}

}  // namespace

// The checksum covers bytes 0 to 4091 and is stored little-endian in bytes 4092 to 4095; an
// all-zero record sums to 0, so a zeroed record validates as it stands.
TEST(MfgDataChecksum, MatchesIndependentCrc32) {
  // Expected values computed with python3: ~zlib.crc32(rec[:4092], 0xFFFFFFFF) & 0xFFFFFFFF.
  std::string zeros(kRecordSize, '\0');
  std::string locale = zeros;
  memcpy(&locale[104], "en-us", 5);
  std::string pattern(kRecordSize, '\0');
  for (size_t i = 0; i < kRecordSize; ++i) pattern[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  std::string erased(kRecordSize, '\xFF');
  struct Case {
    std::string record;
    unsigned long sum;
  } cases[] = {{zeros, 0x0ul}, {locale, 0x86111E3Dul}, {pattern, 0x43951EE4ul}, {erased, 0x0EAB98F5ul}};
  CMfgData mfg;
  for (auto& c : cases) {
    auto* rec = reinterpret_cast<unsigned char*>(&c.record[0]);
    EXPECT_EQ(c.sum, mfg.ComputeCheckSum(rec));
    ASSERT_EQ(0, mfg.UpdateCheckSum(rec));
    EXPECT_EQ(Le32(static_cast<uint32_t>(c.sum)), c.record.substr(4092));
    EXPECT_EQ(0, mfg.ValidateCheckSum(rec));
    // Byte 4091 is the last covered byte, so flipping one bit there must break validation.
    rec[4091] ^= 0x40;
    EXPECT_EQ(1, mfg.ValidateCheckSum(rec));
  }
  // An erased block does not validate; an all-zero one does.
  std::string blank(kRecordSize, '\xFF');
  // An erased block's trailer of four 0xFF bytes is not its checksum, so it fails.
  EXPECT_EQ(1, mfg.ValidateCheckSum(reinterpret_cast<unsigned char*>(&blank[0])));
}

// Copy 0 of the default image is valid, so it is loaded and copy 1 is never checked: the results
// read 0 for a valid copy and -1 for one not examined.
TEST(MfgDataInit, ImageRecordLoadsFromCopy0) {
  CMfgData mfg;
  ASSERT_EQ(0, mfg.Init());
  int first = 9, second = 9;
  mfg.GetNorChecksumResults(first, second);
  EXPECT_EQ(0, first);
  EXPECT_EQ(-1, second);
  EXPECT_TRUE(SameBytes(pxtest::ReadFile(kCopy0), LoadedFields(mfg)));
  char locale[9] = {0};
  EXPECT_EQ(0, mfg.GetLocale(locale));
  EXPECT_STREQ("en-us", locale);
  // Each copy on flash is checked on its own; both pass here.
  EXPECT_EQ(0, mfg.ValidateNORMfgSector(0));
  EXPECT_EQ(0, mfg.ValidateNORMfgSector(1));
  EXPECT_EQ(0, mfg.Exit());
  EXPECT_EQ(0, mfg.Exit());  // harmless twice
}

// Copy 0 is read first and loaded if its checksum holds; only otherwise is copy 1 read. Results
// are 0 for valid, 1 for a bad checksum and -1 for not checked. Init returns 9 when copy 0 is
// missing or shorter than a record and 10 when copy 1 is needed but missing or short; two bad
// copies still return 0 with an all-zero record loaded, and loaded 99 marks cases whose record is
// not compared.
TEST(MfgDataInit, FallbackBetweenCopies) {
  enum State { Good, Bad, Missing, Short };
  struct Case {
    State copy0, copy1;
    int result, first, second;
    int loaded;  // 0, 1, or -1 for the all-zero record
  } cases[] = {
      {Good, Good, 0, 0, -1, 0},   {Good, Bad, 0, 0, -1, 0},       {Good, Missing, 0, 0, -1, 0},
      {Bad, Good, 0, 1, 0, 1},     {Bad, Bad, 0, 1, 1, -1},        {Bad, Missing, 10, 1, -1, 99},
      {Bad, Short, 10, 1, -1, 99}, {Missing, Good, 9, -1, -1, 99}, {Short, Good, 9, -1, -1, 99},
  };
  // Record(1) and Record(2) differ, so the loaded record shows which copy was taken.
  const std::string records[2] = {Record(1), Record(2)};
  for (const auto& c : cases) {
    const char* paths[2] = {kCopy0, kCopy1};
    State states[2] = {c.copy0, c.copy1};
    for (int i = 0; i < 2; ++i) {
      pxtest::RemoveAll(paths[i]);
      // Bad writes the same record with a failing checksum; Short writes only its first 4000
      // bytes.
      if (states[i] == Good) pxtest::WriteFile(paths[i], records[i]);
      if (states[i] == Bad) pxtest::WriteFile(paths[i], Record(i + 1, false));
      if (states[i] == Short) pxtest::WriteFile(paths[i], records[i].substr(0, 4000));
    }
    SCOPED_TRACE(testing::Message() << "copies " << c.copy0 << "," << c.copy1);
    CMfgData mfg;
    EXPECT_EQ(c.result, mfg.Init());
    int first = 9, second = 9;
    EXPECT_EQ(0, mfg.GetNorChecksumResults(first, second));
    EXPECT_EQ(c.first, first);
    EXPECT_EQ(c.second, second);
    if (c.loaded == 0 || c.loaded == 1) { EXPECT_TRUE(SameBytes(records[c.loaded], LoadedFields(mfg))); }
    if (c.loaded == -1) { EXPECT_TRUE(SameBytes(std::string(kRecordSize, '\0'), LoadedFields(mfg))); }
    mfg.Exit();
  }
}

// GetNorPartitionFilename finds the /proc/mtd line naming MfgData0 or MfgData1 and returns
// /dev/mtd with that line's whole number; indexes 0 and 1 pick those names, and the cases show 2
// mapping to MfgData0 and 7 to MfgData1. A long unrelated line is skipped, and a missing name, an
// empty table or no table at all give 6.
TEST(MfgDataPartitions, FoundThroughProcMtd) {
  struct Case {
    std::string table;
    int index;
    int result;
    std::string path;
  } cases[] = {
      {"mtd3: 00001000 00001000 \"MfgData0\"\nmtd4: 00001000 00001000 \"MfgData1\"\n", 0, 0, "/dev/mtd3"},
      {"mtd3: 00001000 00001000 \"MfgData0\"\nmtd4: 00001000 00001000 \"MfgData1\"\n", 1, 0, "/dev/mtd4"},
      {"mtd3: 00001000 00001000 \"MfgData0\"\nmtd4: 00001000 00001000 \"MfgData1\"\n", 2, 0, "/dev/mtd3"},
      {"mtd3: 00001000 00001000 \"MfgData0\"\nmtd4: 00001000 00001000 \"MfgData1\"\n", 7, 0, "/dev/mtd4"},
      // More than one digit: the whole number names the device.
      {"mtd9: 00001000 00001000 \"Params\"\nmtd12: 00001000 00001000 \"MfgData0\"\n", 0, 0, "/dev/mtd12"},
      {std::string(100, 'x') + "\nmtd5: 00001000 00001000 \"MfgData1\"\n", 1, 0, "/dev/mtd5"},
      {"mtd3: 00001000 00001000 \"MfgData0\"\n", 1, 6, ""},
      {"", 0, 6, ""},
  };
  for (const auto& c : cases) {
    pxtest::WriteFile("/proc/mtd", c.table);
    CMfgData mfg;
    char path[CMfgData::kPathSize] = {0};
    EXPECT_EQ(c.result, mfg.GetNorPartitionFilename(path, c.index)) << c.table;
    if (c.result == 0) { EXPECT_EQ(c.path, path); }
  }
  pxtest::RemoveAll("/proc/mtd");
  CMfgData mfg;
  char path[CMfgData::kPathSize];
  EXPECT_EQ(6, mfg.GetNorPartitionFilename(path, 0));
}

// Init fails with 6 when the second copy's line is absent, logs both messages and loads nothing,
// so Read copies nothing and getters return 1.
TEST(MfgDataPartitions, MissingCopyLineFailsInit) {
  pxtest::WriteFile("/proc/mtd", "mtd3: 00001000 00001000 \"MfgData0\"\n");
  CMfgData mfg;
  testing::internal::CaptureStderr();
  EXPECT_EQ(6, mfg.Init());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("GetNorPartitionFilename: Could not find MfgData1 in /proc/mtd\n"));
  EXPECT_NE(std::string::npos, err.find("CMfgData::Init: GetNorPartitionFilename failed\n"));
  unsigned char byte = 0;
  EXPECT_EQ(0, mfg.Read(&byte, 0, 1));  // nothing loaded, nothing copied
  int version = 0;
  EXPECT_EQ(1, mfg.GetMfgVersion(version));
}

// With two-digit names the copies live at /dev/mtd12 and /dev/mtd13; copy 0 is bad, so copy 1's
// record 7 is loaded, and Update rewrites mtd12 with it while /dev/mtd1 keeps record 5.
TEST(MfgDataPartitions, TwoDigitPartitionsReachTheirOwnDevices) {
  WriteMtdTable("mtd12:", "mtd13:");
  pxtest::WriteFile("/dev/mtd1", Record(5));  // what a one-digit reading would pick
  pxtest::WriteFile("/dev/mtd12", Record(6, false));
  pxtest::WriteFile("/dev/mtd13", Record(7));
  CMfgData mfg;
  ASSERT_EQ(0, mfg.Init());
  EXPECT_TRUE(SameBytes(Record(7), LoadedFields(mfg)));
  AllowMfgMode();
  ASSERT_EQ(0, mfg.SetMfgMode(true));
  ASSERT_EQ(0, mfg.Update());
  EXPECT_TRUE(SameBytes(Record(7), pxtest::ReadFile("/dev/mtd12")));
  EXPECT_TRUE(SameBytes(Record(5), pxtest::ReadFile("/dev/mtd1")));
}

// The fake script returns these statuses in turn, the third non-zero; SetMfgMode(true) runs it
// with 2 and SetMfgMode(false) with 0, and Update returns 15 and erases nothing unless the last
// switch-on succeeded.
TEST(MfgDataMode, ScriptSwitchesModeAndUpdateNeedsIt) {
  std::vector<int> statuses = {0, 0, 1 << 8};
  size_t call = 0;
  pxos::commands::InstallFake("/usr/bin/mfgmode.sh",
                              [&](const std::string&) { return statuses[call++ % statuses.size()]; });
  int erases = 0;
  pxos::mtd::SetEraseHook([&](int, uint32_t, uint32_t) {
    ++erases;
    return 0;
  });
  CMfgData mfg;
  ASSERT_EQ(0, mfg.Init());
  EXPECT_EQ(15, mfg.Update());  // never switched on
  EXPECT_EQ(0, mfg.SetMfgMode(true));
  EXPECT_EQ(0, mfg.SetMfgMode(false));
  EXPECT_EQ(15, mfg.Update());
  EXPECT_EQ(15, mfg.SetMfgMode(true));  // the script failed: mode stays off
  EXPECT_EQ(15, mfg.Update());
  EXPECT_EQ(0, erases);
  std::vector<std::string> expected = {"/usr/bin/mfgmode.sh 2", "/usr/bin/mfgmode.sh 0", "/usr/bin/mfgmode.sh 2"};
  EXPECT_EQ(expected, pxos::commands::Recorded());
  pxos::mtd::SetEraseHook(nullptr);
}

// Update writes the copy that was not loaded first and the loaded one second, each by erasing the
// whole 4096-byte block from offset 0; when copy 0 is bad, copy 1 was loaded, so the order swaps.
TEST(MfgDataUpdate, WritesBothCopiesOtherCopyFirst) {
  for (bool copy0Good : {true, false}) {
    pxtest::WriteFile(kCopy0, Record(1, copy0Good));
    pxtest::WriteFile(kCopy1, Record(2));
    std::vector<std::string> order;
    pxos::mtd::SetEraseHook([&](int fd, uint32_t start, uint32_t length) {
      EXPECT_EQ(0u, start);
      EXPECT_EQ(4096u, length);
      order.push_back(PathOf(fd));
      return 0;
    });
    CMfgData mfg;
    ASSERT_EQ(0, mfg.Init());
    AllowMfgMode();
    ASSERT_EQ(0, mfg.SetMfgMode(true));
    ASSERT_EQ(0, mfg.SetMfgVersion(42));
    ASSERT_EQ(0, mfg.Update());
    std::vector<std::string> expected = {pxtest::Host(kCopy1), pxtest::Host(kCopy0)};
    if (!copy0Good) std::swap(expected[0], expected[1]);
    EXPECT_EQ(expected, order) << copy0Good;
    std::string written = pxtest::ReadFile(kCopy0);
    EXPECT_TRUE(SameBytes(written, pxtest::ReadFile(kCopy1)));
    // Both copies end identical, with a fresh checksum and the new version at 224; every other
    // byte below 4092 comes from the loaded record.
    EXPECT_EQ(Le32(Checksum(written)), written.substr(4092));
    EXPECT_EQ(Le32(42), written.substr(224, 4));
    std::string source = copy0Good ? Record(1) : Record(2);
    EXPECT_TRUE(SameBytes(source.substr(0, 224), written.substr(0, 224)));
    EXPECT_TRUE(SameBytes(source.substr(228, 4092 - 228), written.substr(228, 4092 - 228)));
    pxos::mtd::SetEraseHook(nullptr);
  }
}

// Update's code names the copy concerned: 11 or 12 when opening or erasing MfgData0 or MfgData1
// fails, 9 or 10 when its read-back fails, 7 or 8 when the read-back differs; each fault is tried
// on the first and on the second write, with either copy loaded.
TEST(MfgDataUpdate, EveryFailureNamesItsCopy) {
  enum Fault { OpenFails, EraseFails, ReadBackFails, ReadBackWrong };
  struct Case {
    Fault fault;
    int step;         // 0: the first copy written, 1: the second
    int expected[2];  // by the copy concerned: MfgData0, MfgData1
  } cases[] = {
      {OpenFails, 0, {11, 12}},    {OpenFails, 1, {11, 12}},    {EraseFails, 0, {11, 12}},  {EraseFails, 1, {11, 12}},
      {ReadBackFails, 0, {9, 10}}, {ReadBackFails, 1, {9, 10}}, {ReadBackWrong, 0, {7, 8}}, {ReadBackWrong, 1, {7, 8}},
  };
  AllowMfgMode();
  for (const auto& c : cases) {
    for (bool copy0Good : {true, false}) {
      pxtest::WriteFile(kCopy0, Record(1, copy0Good));
      pxtest::WriteFile(kCopy1, Record(2));
      CMfgData mfg;
      ASSERT_EQ(0, mfg.Init());
      ASSERT_EQ(0, mfg.SetMfgMode(true));
      // Written first: the copy that was not loaded.
      int copies[2] = {copy0Good ? 1 : 0, copy0Good ? 0 : 1};
      int target = copies[c.step];
      const char* targetPath = target == 0 ? kCopy0 : kCopy1;
      const char* firstPath = copies[0] == 0 ? kCopy0 : kCopy1;
      std::string firstBefore = pxtest::ReadFile(firstPath);
      std::string loadedBefore = pxtest::ReadFile(copies[1] == 0 ? kCopy0 : kCopy1);
      int erase = 0;
      if (c.fault == OpenFails) {
        // A directory in place of the device makes its open fail.
        pxtest::RemoveAll(targetPath);
        pxtest::MakeDirs(targetPath);
      } else {
        // The hook counts erases and acts only on the one for this case's step; every other erase
        // succeeds.
        pxos::mtd::SetEraseHook([&](int, uint32_t, uint32_t) {
          if (erase++ != c.step) return 0;
          if (c.fault == EraseFails) return -1;
          // The device goes bad under the open handle: the read-back sees a different block.
          pxtest::RemoveAll(targetPath);
          pxtest::WriteFile(targetPath, c.fault == ReadBackFails ? std::string(100, 'x') : std::string(4096, '\xFF'));
          return 0;
        });
      }
      SCOPED_TRACE(testing::Message() << "fault " << c.fault << " step " << c.step << " copy0Good " << copy0Good);
      if (c.fault == EraseFails) testing::internal::CaptureStderr();
      EXPECT_EQ(c.expected[target], mfg.Update());
      if (c.fault == EraseFails) {
        EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("CPartition::WriteAll erase"));
      }
      if (c.step == 0) {
        // The loaded copy is never touched when the first write fails.
        EXPECT_TRUE(SameBytes(loadedBefore, pxtest::ReadFile(copies[1] == 0 ? kCopy0 : kCopy1)));
      } else {
        // The first copy was written and verified before the failure.
        std::string first = pxtest::ReadFile(firstPath);
        EXPECT_NE(firstBefore, first);
        EXPECT_EQ(Le32(Checksum(first)), first.substr(4092));
      }
      // After a mismatched read-back the in-memory record holds what was read, here all 0xFF.
      if (c.fault == ReadBackWrong) {
        EXPECT_TRUE(SameBytes(std::string(4096, '\xFF'), LoadedFields(mfg)));  // holds what was read back
      }
      pxos::mtd::SetEraseHook(nullptr);
      // Removes the target, which may be a directory or a damaged block, before the next case
      // writes both copies again.
      pxtest::RemoveAll(targetPath);
    }
  }
}

// Update without Init returns 6 even with the mode on, since nothing was loaded.
TEST(MfgDataUpdate, RefusedWhenNothingWasLoaded) {
  AllowMfgMode();
  CMfgData mfg;
  ASSERT_EQ(0, mfg.SetMfgMode(true));
  EXPECT_EQ(6, mfg.Update());
}

// CPartition reads and writes a whole device block; Size reports 4096 for this 4096-byte file.
TEST(MfgDataPartition, ReadAndWriteWholeBlock) {
  std::string record = Record(3);
  pxtest::WriteFile("/dev/mtd7", std::string(4096, 'a'));
  CPartition partition("/dev/mtd7");
  EXPECT_EQ(4096u, partition.Size());
  EXPECT_EQ(0, partition.WriteAll(reinterpret_cast<unsigned char*>(&record[0])));
  EXPECT_TRUE(SameBytes(record, pxtest::ReadFile("/dev/mtd7")));
  std::string back(4096, '\0');
  EXPECT_EQ(0, partition.ReadAll(reinterpret_cast<unsigned char*>(&back[0])));
  EXPECT_TRUE(SameBytes(record, back));
  pxtest::RemoveAll("/dev/mtd7");
  // Once the device is gone WriteAll returns 4 and ReadAll 3.
  EXPECT_EQ(4, partition.WriteAll(reinterpret_cast<unsigned char*>(&record[0])));  // no device
  EXPECT_EQ(3, partition.ReadAll(reinterpret_cast<unsigned char*>(&back[0])));
}
