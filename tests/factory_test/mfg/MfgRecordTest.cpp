// The factory record: checksum, which copy Init takes, the write-back order and its codes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "config/SysConfig.h"
#include "mfg/MfgData.h"
#include "mfg/Partition.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"
#include "pxos/host/MtdControl.h"

namespace {
// The two copies' device paths, indexed by copy number. WatchErases maps an erased descriptor back
// to 1 when its path ends in "mtd4" and to 0 otherwise.
const char* const kPart[2] = {"/dev/mtd3", "/dev/mtd4"};  // "MfgData0", "MfgData1" in the image

// Builds a kRecordSize record with every byte set to fill. A non-zero backlight is stored
// little-endian in bytes 28 to 31, so 300 (0x12C) gives 0x2C, 0x01, 0, 0. A zero backlight leaves
// the fill alone, so Record('\0', 0) equals Record('\0').
std::string Record(char fill, int backlight = 0) {
  std::string r(CMfgData::kRecordSize, fill);
  if (backlight != 0)
    for (int i = 0; i < 4; ++i) r[28 + i] = static_cast<char>((backlight >> (8 * i)) & 0xFF);
  return r;
}

// Takes the record by value and returns it with UpdateCheckSum's sum written in, so the caller's
// string stays unsigned.
std::string Signed(std::string r) {
  CMfgData().UpdateCheckSum(reinterpret_cast<unsigned char*>(&r[0]));
  return r;
}

// Reads only the low two bytes of the backlight field, little-endian. That is enough for the
// values these tests store, which go up to 300.
int BacklightOf(const std::string& r) {
  return static_cast<int>(static_cast<unsigned char>(r[28]) | (static_cast<unsigned char>(r[29]) << 8));
}

// Resolves a descriptor to its path through the /proc/self/fd link. A failed or empty readlink
// gives an empty string, and a target longer than 511 bytes is cut short.
std::string PathOf(int fd) {
  char link[64], target[512];
  snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof(target) - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// SetUp lays the program files plus an mfgmode.sh that SetMfgMode runs. TearDown drops any erase
// hook, so a hook from one test cannot reach the next.
class TollgateMfgRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    factorytest::LayProgram();
    pxtest::WriteFile("/usr/bin/mfgmode.sh", "#!/bin/sh\n");
    // The script is made executable here. UpdateNeedsManufacturingMode later sets it to 0644 to
    // make the run fail.
    chmod(pxtest::Host("/usr/bin/mfgmode.sh").c_str(), 0755);
  }
  void TearDown() override { pxos::mtd::SetEraseHook(nullptr); }
  // Writes both copies at once, replacing whatever the previous case left behind.
  void Lay(const std::string& p0, const std::string& p1) {
    pxtest::WriteFile(kPart[0], p0);
    pxtest::WriteFile(kPart[1], p1);
  }
  // Records which partition each erase hits (0 or 1) and runs `also` then.
  void WatchErases(std::function<void(int copy)> also = nullptr) {
    // The hook records the copy, passes it to `also`, and returns 0 so the erase goes ahead.
    // PartitionWriteFailsCleanlyWhenTheEraseFails shows that a non-zero return fails the write.
    pxos::mtd::SetEraseHook([this, also](int fd, uint32_t, uint32_t) {
      const std::string path = PathOf(fd);
      // Any path that does not end in "mtd4" counts as copy 0, including the empty string PathOf
      // returns on failure.
      const int copy = path.size() >= 4 && path.compare(path.size() - 4, 4, "mtd4") == 0 ? 1 : 0;
      mErased.push_back(copy);
      if (also) also(copy);
      return 0;
    });
  }
  // Copy indices in the order they were erased. Tests clear it per case because the fixture lasts
  // the whole test.
  std::vector<int> mErased;
};
}  // namespace

// The Python reference sums only the first 4092 bytes: each byte is XORed into the sum, then 1 is
// added, modulo 2^32. The last four bytes hold that sum.
TEST_F(TollgateMfgRecord, ChecksumMatchesPython) {
  // The three records are all zeros, all 0xFF, and the pattern (i*7+3)&0xFF, which the next line
  // fills in.
  std::vector<std::string> records = {Record('\0'), Record('\xFF'), Record('\0')};
  for (size_t i = 0; i < records[2].size(); ++i) records[2][i] = static_cast<char>((i * 7 + 3) & 0xFF);
  std::ostringstream script;
  // The script prints one sum per line in the same order as records, so the loop reads them back
  // with >>.
  script << "def s(r):\n  v=0\n  for b in r[:4092]: v=((v^b)+1)&0xFFFFFFFF\n  return v\n"
            "print(s(bytes(4096)))\nprint(s(b'\\xff'*4096))\n"
            "print(s(bytes(((i*7+3)&0xFF) for i in range(4096))))\n";
  std::istringstream expected(factorytest::Python(script.str()));
  CMfgData mfg;
  for (std::string& r : records) {
    unsigned long want = 0;
    expected >> want;
    auto* bytes = reinterpret_cast<unsigned char*>(&r[0]);
    EXPECT_EQ(want, mfg.ComputeCheckSum(bytes));
    EXPECT_EQ(1, mfg.ValidateCheckSum(bytes));  // none of them carries its sum yet
    // UpdateCheckSum stores the sum, after which the record validates. Flipping one bit of byte
    // 100, inside the summed range, makes it fail again.
    EXPECT_EQ(0, mfg.UpdateCheckSum(bytes));
    EXPECT_EQ(0, mfg.ValidateCheckSum(bytes));
    EXPECT_EQ(static_cast<unsigned char>(want & 0xFF), bytes[4092]);  // little-endian
    bytes[100] ^= 1;
    EXPECT_EQ(1, mfg.ValidateCheckSum(bytes));
  }
  // For all zeros each step is (v^0)+1, so the sum counts the summed bytes: 4092.
  EXPECT_EQ(4092ul, mfg.ComputeCheckSum(reinterpret_cast<unsigned char*>(&Record('\0')[0])));
  // ComputeCheckSum(nullptr) gives 1 rather than a sum. ValidateCheckSum with no argument, before
  // any Init, reports 1.
  EXPECT_EQ(1ul, mfg.ComputeCheckSum(nullptr));
  EXPECT_EQ(1, mfg.ValidateCheckSum());  // nothing loaded
}

// Which copy Init loads, and which one Update writes first.
TEST_F(TollgateMfgRecord, InitTakesTheFirstValidCopyAndUpdateWritesTheOtherFirst) {
  // The two valid copies differ only in backlight, 100 against 200, so the value Init reports
  // shows which copy it loaded.
  const std::string valid0 = Signed(Record('\0', 100)), valid1 = Signed(Record('\0', 200));
  // Filled with 0x11 and never signed, so its stored sum does not match.
  const std::string bad = Record('\x11');
  // If copy 0 is valid it is loaded and copy 1 is written first. If only copy 1 is valid, copy 0
  // is written first. With neither valid the fields read as zeros and copy 0 is written first.
  struct Case {
    std::string p0, p1;
    int backlight;   // what Init loads (0: zeros)
    int firstWrite;  // the copy Update writes first
  } cases[] = {{valid0, valid1, 100, 1},
               {valid0, bad, 100, 1},
               {bad, valid1, 200, 0},
               {Record('\xFF'), Record('\xFF'), 0, 0},
               {Record('\0'), Record('\xFF'), 0, 0}};
  // Each case lays fresh copies and reinstalls the hook with an empty erase list.
  for (const Case& c : cases) {
    Lay(c.p0, c.p1);
    mErased.clear();
    WatchErases();
    CMfgData mfg;
    ASSERT_EQ(0, mfg.Init());
    int backlight = -1;
    EXPECT_EQ(0, mfg.GetBLCalData(backlight));
    EXPECT_EQ(c.backlight, backlight);
    ASSERT_EQ(0, mfg.SetMfgMode(true));
    EXPECT_EQ(0, mfg.SetBLCalData(300));
    EXPECT_EQ(0, mfg.Update());
    // Exactly two erases happen, one per copy, with the first-written copy first.
    EXPECT_EQ((std::vector<int>{c.firstWrite, 1 - c.firstWrite}), mErased);
    // Whichever copy was loaded, both end up holding 300 under a valid checksum.
    for (const char* part : kPart) {
      const std::string stored = pxtest::ReadFile(part);
      EXPECT_EQ(300, BacklightOf(stored));
      // The temporary copy gives ValidateCheckSum a mutable buffer to point into.
      EXPECT_EQ(0, CMfgData().ValidateCheckSum(reinterpret_cast<unsigned char*>(&std::string(stored)[0])));
    }
    EXPECT_EQ(0, mfg.Exit());
  }
}

// Uses the device image's own partitions, which nothing lays here. Their record fails the checksum
// but is not blank, so Update returns kErrForeignRecord and leaves both files byte for byte as
// they were.
TEST_F(TollgateMfgRecord, ARecordOfTheOtherVariantIsNeverOverwritten) {
  // The device image holds the data library's record: invalid here, but not blank.
  const std::string before0 = pxtest::ReadFile(kPart[0]), before1 = pxtest::ReadFile(kPart[1]);
  ASSERT_EQ(4096u, before0.size());
  CMfgData mfg;
  ASSERT_EQ(0, mfg.Init());
  char serial[24];
  ASSERT_EQ(0, mfg.GetSerialNumber(serial));
  // Fields of a record that fails its check read as zeros.
  EXPECT_EQ(std::string(24, '\0'), std::string(serial, 24));  // read as zeros
  ASSERT_EQ(0, mfg.SetMfgMode(true));
  int values[7] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(0, mfg.SetTSCalData(values));
  EXPECT_EQ(CMfgData::kErrForeignRecord, mfg.Update());
  EXPECT_EQ(before0, pxtest::ReadFile(kPart[0]));
  EXPECT_EQ(before1, pxtest::ReadFile(kPart[1]));
}

// Update returns 15 unless manufacturing mode was switched on successfully, and no erase happens
// in any of these calls.
TEST_F(TollgateMfgRecord, UpdateNeedsManufacturingMode) {
  Lay(Signed(Record('\0')), Signed(Record('\0')));
  WatchErases();
  CMfgData mfg;
  ASSERT_EQ(0, mfg.Init());
  EXPECT_EQ(15, mfg.Update());
  // The script now exits 1, so SetMfgMode(true) returns 15 and Update still refuses. The following
  // SetMfgMode(true) succeeds.
  pxos::device::FailCommand("/usr/bin/mfgmode.sh", 1);
  EXPECT_EQ(15, mfg.SetMfgMode(true));
  EXPECT_EQ(15, mfg.Update());
  ASSERT_EQ(0, mfg.SetMfgMode(true));
  // Switching the mode back off makes Update refuse again.
  ASSERT_EQ(0, mfg.SetMfgMode(false));
  EXPECT_EQ(15, mfg.Update());
  EXPECT_TRUE(mErased.empty());
  // Enabling runs the script with 2, including the failed run; disabling runs it with 0.
  EXPECT_EQ((std::vector<std::string>{"/usr/bin/mfgmode.sh 2", "/usr/bin/mfgmode.sh 2", "/usr/bin/mfgmode.sh 0"}),
            pxos::commands::Recorded());
  chmod(pxtest::Host("/usr/bin/mfgmode.sh").c_str(), 0644);  // not executable: the script can't run
  EXPECT_EQ(15, mfg.SetMfgMode(true));
}

// Code 6 means /proc/mtd is missing or lacks the MfgData1 entry. Codes 9 and 10 mean copy 0's or
// copy 1's file is absent. Code 0 comes with both names listed in either order, even though the
// records filled with 0x22 fail their checksum.
TEST_F(TollgateMfgRecord, InitCodes) {
  struct Case {
    const char* mtd;  // null: no /proc/mtd
    bool p0, p1;      // partition files present
    int code;
  } cases[] = {
      {nullptr, true, true, 6},
      {"mtd3: 00001000 00001000 \"MfgData0\"\n", true, true, 6},
      {"mtd3: 00001000 00001000 \"MfgData0\"\nmtd4: 00001000 00001000 \"MfgData1\"\n", false, true, 9},
      {"mtd3: 00001000 00001000 \"MfgData0\"\nmtd4: 00001000 00001000 \"MfgData1\"\n", true, false, 10},
      {"mtd4: 00001000 00001000 \"MfgData1\"\nmtd3: 00001000 00001000 \"MfgData0\"\n", true, true, 0},
  };
  for (const Case& c : cases) {
    // Each case first removes /proc/mtd and both partitions so nothing carries over from the
    // previous case.
    pxtest::RemoveAll("/proc/mtd");
    if (c.mtd != nullptr) pxtest::WriteFile("/proc/mtd", c.mtd);
    pxtest::RemoveAll(kPart[0]);
    pxtest::RemoveAll(kPart[1]);
    if (c.p0) pxtest::WriteFile(kPart[0], Record('\x22'));
    if (c.p1) pxtest::WriteFile(kPart[1], Record('\x22'));
    CMfgData mfg;
    EXPECT_EQ(c.code, mfg.Init()) << (c.mtd ? c.mtd : "(no /proc/mtd)");
  }
  // The device number comes from the matching "mtdN:" line, so mtd7 gives "/dev/mtd7" and the
  // header line matches nothing. Index 0 is not listed here, which gives 6.
  char path[CMfgData::kPathSize];
  pxtest::WriteFile("/proc/mtd", "dev:    size   erasesize  name\nmtd7: 00001000 00001000 \"MfgData1\"\n");
  CMfgData mfg;
  EXPECT_EQ(0, mfg.GetNorPartitionFilename(path, 3));  // index 3 names MfgData1
  EXPECT_STREQ("/dev/mtd7", path);
  EXPECT_EQ(6, mfg.GetNorPartitionFilename(path, 0));
}

// Update's codes when a write, a read-back or the check fails, per copy.
TEST_F(TollgateMfgRecord, UpdateCodes) {
  // The faults are: the path is a directory, so the write cannot open it; the file is unlinked
  // during its erase, so the read-back finds nothing; or the file is replaced during its erase, so
  // the check fails. For each fault copy 1 has the higher code: 12 and 11, 10 and 9, 8 and 7.
  enum Fault { kWrite, kReadBack, kCheck };
  struct Case {
    int copy;  // the copy that fails
    Fault fault;
    int code;
  } cases[] = {{1, kWrite, 12}, {0, kWrite, 11}, {1, kReadBack, 10}, {0, kReadBack, 9}, {1, kCheck, 8}, {0, kCheck, 7}};
  for (const Case& c : cases) {
    Lay(Signed(Record('\0')), Signed(Record('\0')));  // copy 0 loads; copy 1 is written first
    CMfgData mfg;
    ASSERT_EQ(0, mfg.Init());
    ASSERT_EQ(0, mfg.SetMfgMode(true));
    const std::string host = pxtest::Host(kPart[c.copy]);
    if (c.fault == kWrite) {
      unlink(host.c_str());
      mkdir(host.c_str(), 0755);  // no longer opens for writing
    } else {
      // The hook acts during the failing copy's erase, so the fault is in place by the time Update
      // writes and reads back.
      WatchErases([&](int copy) {
        if (copy != c.copy) return;
        if (c.fault == kReadBack) {
          unlink(host.c_str());  // written to a file no path leads to any more
        } else {
          // The side file is renamed over the path. The path then names a new file of 'x' bytes
          // while Update's open descriptor still writes the old one, so the read-back gets bytes
          // with no valid sum.
          const std::string other = host + ".bad";
          FILE* f = fopen(other.c_str(), "w");
          // The string has no embedded NUL, so fputs writes all kRecordSize bytes.
          fputs(std::string(CMfgData::kRecordSize, 'x').c_str(), f);  // whole, but no record
          fclose(f);
          rename(other.c_str(), host.c_str());
        }
      });
    }
    EXPECT_EQ(c.code, mfg.Update()) << "copy " << c.copy << " fault " << c.fault;
    // Removing the hook and the faulted path, whether file or directory, lets the next case's Lay
    // write it again.
    pxos::mtd::SetEraseHook(nullptr);
    pxtest::RemoveAll(kPart[c.copy]);
  }
}

// WriteAll returns 5 when the erase fails and leaves the old content, and 4 when the device file
// does not exist. ReadAll returns 3 both for a missing file and for one shorter than a record.
TEST_F(TollgateMfgRecord, PartitionWriteFailsCleanlyWhenTheEraseFails) {
  const std::string before = Signed(Record('\x33'));
  pxtest::WriteFile(kPart[0], before);
  // This hook fails every erase.
  pxos::mtd::SetEraseHook([](int, uint32_t, uint32_t) { return 1; });
  CPartition partition(kPart[0]);
  std::string record = Record('\x44');
  EXPECT_EQ(5, partition.WriteAll(reinterpret_cast<unsigned char*>(&record[0])));
  EXPECT_EQ(before, pxtest::ReadFile(kPart[0]));
  CPartition missing("/dev/mtd9");
  EXPECT_EQ(4, missing.WriteAll(reinterpret_cast<unsigned char*>(&record[0])));
  EXPECT_EQ(3, missing.ReadAll(reinterpret_cast<unsigned char*>(&record[0])));
  pxtest::WriteFile("/dev/mtd9", "short");
  EXPECT_EQ(3, missing.ReadAll(reinterpret_cast<unsigned char*>(&record[0])));
}

// Both copies are invalid, so Init loads zeros. Update then writes copy 0 first, and its stored
// bytes give the field offsets: touch calibration at 0 to 28, backlight 28, ADC pair 32 and 36,
// audio gain 40, serial 44 to 68, flag 68, barcode 72 to 82.
TEST_F(TollgateMfgRecord, FieldsAtTheirOffsets) {
  Lay(Record('\xFF'), Record('\xFF'));
  {
    CMfgData mfg;
    ASSERT_EQ(0, mfg.Init());
    int cal[7] = {-1, 2, 3, 4, 5, 6, 0x7FFFFFFF};
    EXPECT_EQ(0, mfg.SetTSCalData(cal));
    EXPECT_EQ(0, mfg.SetBLCalData(0x01020304));
    EXPECT_EQ(0, mfg.SetADCCalData(-5, 6));
    EXPECT_EQ(0, mfg.SetAudioGain(7));
    // The serial is exactly 24 characters, so it fills its field with no terminator.
    EXPECT_EQ(0, mfg.SetSerialNumber("SERIAL-0123456789ABCDEF!"));
    EXPECT_EQ(0, mfg.SetSNValidFlag(true));
    EXPECT_EQ(0, mfg.SetSirasBarcode("BARCODE-10"));
    ASSERT_EQ(0, mfg.SetMfgMode(true));
    ASSERT_EQ(0, mfg.Update());
  }
  const std::string stored = pxtest::ReadFile(kPart[0]);
  EXPECT_EQ(std::string("\xFF\xFF\xFF\xFF\x02\0\0\0", 8), stored.substr(0, 8));
  // The backlight 0x01020304 is stored little-endian, and -5 is stored as FB FF FF FF.
  EXPECT_EQ(std::string("\x04\x03\x02\x01\xFB\xFF\xFF\xFF\x06\0\0\0\x07\0\0\0", 16), stored.substr(28, 16));
  EXPECT_EQ("SERIAL-0123456789ABCDEF!", stored.substr(44, 24));
  EXPECT_EQ(std::string("\x01\0\0\0", 4), stored.substr(68, 4));
  EXPECT_EQ("BARCODE-10", stored.substr(72, 10));
  EXPECT_EQ(std::string(4092 - 82, '\0'), stored.substr(82, 4092 - 82));  // zeros loaded, written back
  // A fresh object loads the now-valid copy 0 and reads each value back.
  CMfgData mfg;
  ASSERT_EQ(0, mfg.Init());
  int cal[7];
  ASSERT_EQ(0, mfg.GetTSCalData(cal));
  EXPECT_EQ(-1, cal[0]);
  EXPECT_EQ(0x7FFFFFFF, cal[6]);
  int a = 0, b = 0;
  ASSERT_EQ(0, mfg.GetADCCalData(a, b));
  EXPECT_EQ(-5, a);
  EXPECT_EQ(6, b);
  ASSERT_EQ(0, mfg.GetAudioGain(a));
  EXPECT_EQ(7, a);
  bool valid = false;
  ASSERT_EQ(0, mfg.GetSNValidFlag(valid));
  EXPECT_TRUE(valid);
  char barcode[10];
  ASSERT_EQ(0, mfg.GetSirasBarcode(barcode));
  EXPECT_EQ("BARCODE-10", std::string(barcode, 10));
  // ValidateNORMfgSector returns 0 for a valid copy, 1 for a checksum mismatch, and 3 when the
  // file is missing, the same code ReadAll gives.
  EXPECT_EQ(0, mfg.ValidateNORMfgSector(0));
  EXPECT_EQ(0, mfg.ValidateNORMfgSector(7));  // any non-zero index is the second copy
  pxtest::WriteFile(kPart[1], Record('\x01'));
  EXPECT_EQ(1, mfg.ValidateNORMfgSector(1));
  pxtest::RemoveAll(kPart[1]);
  EXPECT_EQ(3, mfg.ValidateNORMfgSector(1));
}

// Before Init, Read and Write copy nothing and field accessors return 1. After it, a range is
// copied only when the offset is non-negative, the length positive, and offset plus length at most
// 4096. Otherwise 0 bytes move and the buffer keeps its 0xAB fill.
TEST_F(TollgateMfgRecord, CopiesOutsideTheRecordAreRefused) {
  Lay(Signed(Record('\x05')), Signed(Record('\x05')));
  CMfgData mfg;
  unsigned char bytes[8] = {0};
  EXPECT_EQ(0, mfg.Read(bytes, 0, 4));  // nothing loaded yet
  int value = 0;
  EXPECT_EQ(1, mfg.GetBLCalData(value));
  EXPECT_EQ(1, mfg.SetBLCalData(1));
  ASSERT_EQ(0, mfg.Init());
  struct Case {
    int offset, length, copied;
  } cases[] = {{0, 4, 4}, {4092, 4, 4}, {4093, 4, 0}, {-1, 4, 0}, {0, -1, 0}, {4096, 0, 0}, {4000, 200, 0}};
  for (const Case& c : cases) {
    memset(bytes, 0xAB, sizeof(bytes));
    EXPECT_EQ(c.copied, mfg.Read(bytes, c.offset, c.length)) << c.offset << "+" << c.length;
    EXPECT_EQ(c.copied, mfg.Write(bytes, c.offset, c.length)) << c.offset << "+" << c.length;
    if (c.copied == 0) { EXPECT_EQ(0xAB, bytes[0]); }
  }
  // A null buffer copies nothing, even for a range that is otherwise accepted.
  EXPECT_EQ(0, mfg.Read(nullptr, 0, 4));
}

// Each GetBacklightMin call reads copy 0 again. A valid record with a non-zero backlight gives
// that value; a zero backlight, an invalid record or a missing /proc/mtd gives the config's
// _BacklightMin of 10.
TEST_F(TollgateMfgRecord, BacklightMinimumComesFromTheRecord) {
  factorytest::LayProgram();
  pxtest::WriteFile("/PX/Base/Tollgate/rsrc/TollgateConfig.txt", "_BoardRevLevel=\"x\";\n_BacklightMin=10;\n");
  CSysConfig config;
  ASSERT_EQ(0, config.ReadConfigFile());
  struct Case {
    std::string p0;
    int minimum;
  } cases[] = {{Signed(Record('\0', 300)), 300}, {Signed(Record('\0', 0)), 10}, {Record('\x12'), 10}};
  for (const Case& c : cases) {
    Lay(c.p0, Record('\x12'));
    EXPECT_EQ(c.minimum, config.GetBacklightMin());
  }
  pxtest::RemoveAll("/proc/mtd");
  EXPECT_EQ(10, config.GetBacklightMin());
}
