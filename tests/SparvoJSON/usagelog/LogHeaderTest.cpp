// CLogHeader: the 104-byte usage-log header, its validity rule and its accessors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SparvoJSON/LogHeader.h>
#include "usagelog/LogDataTestSupport.h"

using logtest::Hex;
using logtest::TextHex;

namespace {
// Constant first 44 bytes of every header: the identifier text with its terminating zero (37
// bytes), three zero bytes, then 01 00 38 00; the platform code follows at offsets 44–45.
const std::string kConstHex = TextHex("606F7B93-30D0-42b9-9B6F-3C6A9C92AC19") + "000000" + "01003800";

std::vector<unsigned char> HeaderBytes(const CLogHeader& h) { return {h.GetBytes(), h.GetBytes() + CLogHeader::kSize}; }
}  // namespace

TEST(LogHeader, DefaultAndFieldsAtTheirOffsets) {
  CLogHeader fresh;
  EXPECT_TRUE(fresh.IsValid());
  // A default header is valid: the constant bytes, then 60 zero bytes, for 104 in all.
  EXPECT_EQ(kConstHex + std::string(2 * 60, '0'), Hex(fresh.GetBytes(), CLogHeader::kSize));

  CLogHeader h;
  h.SetPlatform(10);
  h.SetDeviceSerialNum(std::string(20, '0').c_str());
  h.SetLogNum(1);
  h.SetDeviceClockVal(0x123456789ul);  // only the low 32 bits are stored
  h.SetTimeRcvd(0x01020304);
  h.SetFlags(0xFFFFFFFFul);
  // Fields are little-endian: platform at 44, serial field 48–87, log number 88, clock 92, time
  // received 96, flags 100; e.g. clock 0x123456789 keeps 0x23456789, stored 89 67 45 23.
  const std::string expected = kConstHex + "0A00" + "0000" + TextHex(std::string(20, '0')) + std::string(38, '0') +
                               "01000000" + "89674523" + "04030201" + "FFFFFFFF";
  EXPECT_EQ(expected, Hex(h.GetBytes(), CLogHeader::kSize));
  EXPECT_EQ(10, h.GetPlatform());
  EXPECT_STREQ(std::string(20, '0').c_str(), h.GetDeviceSerialNum());
  EXPECT_EQ(1, h.GetLogNum());
  EXPECT_EQ(0x23456789ul, h.GetDeviceClockVal());
  EXPECT_EQ(0x01020304ul, h.GetTimeRcvd());
  EXPECT_EQ(0xFFFFFFFFul, h.GetFlags());
}

TEST(LogHeader, SerialNumberIsCutTo39Characters) {
  CLogHeader h;
  h.SetDeviceSerialNum(std::string(60, 'S').c_str());
  EXPECT_EQ(std::string(39, 'S'), h.GetDeviceSerialNum());
  // The 39 characters are followed by a zero at offset 87, the last byte of the 40-byte field;
  // offset 88, the log number, stays zero.
  EXPECT_EQ(0, h.GetBytes()[48 + 39]);
  EXPECT_EQ(0, h.GetBytes()[88]);
  h.SetDeviceSerialNum("AB");  // a shorter one clears the rest
  EXPECT_EQ(TextHex("AB") + std::string(2 * 37, '0'), Hex(h.GetBytes() + 48, 40));
  h.SetDeviceSerialNum(nullptr);
  EXPECT_STREQ("", h.GetDeviceSerialNum());
}

TEST(LogHeader, ValidityOfStoredBytes) {
  CLogHeader good;
  good.SetPlatform(11);
  good.SetLogNum(2);
  std::vector<unsigned char> bytes = HeaderBytes(good);
  // Bytes past the first 104 are ignored but allowed, so padding with 0xEE still leaves a valid
  // header.
  bytes.resize(120, 0xEE);  // more than a header is fine

  struct Case {
    const char* name;
    int platform;   // -1: keep 11
    int constByte;  // index of a constant byte to damage, -1: none
    int length;
    bool valid;
  } cases[] = {
      {"whole", -1, -1, 120, true},    {"exact", -1, -1, 104, true},       {"short", -1, -1, 103, false},
      {"negative", -1, -1, -5, false}, {"code1", 1, -1, 104, true},        {"code0", 0, -1, 104, false},
      {"code12", 12, -1, 104, false},  {"code256", 0x100, -1, 104, false}, {"guid", -1, 3, 104, false},
      {"tail", -1, 42, 104, false},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> b = bytes;
    if (c.platform >= 0) {
      b[44] = static_cast<unsigned char>(c.platform);
      b[45] = static_cast<unsigned char>(c.platform >> 8);
    }
    if (c.constByte >= 0) b[c.constByte] ^= 0x01;
    CLogHeader h(b.data(), c.length);
    EXPECT_EQ(c.valid, h.IsValid()) << c.name;
    if (c.valid) {
      EXPECT_EQ(Hex(b.data(), 104), Hex(h.GetBytes(), CLogHeader::kSize)) << c.name;
      EXPECT_EQ(2, h.GetLogNum());
    } else {
      // A rejected header holds only zeros, and its serial getter returns null rather than an
      // empty string.
      EXPECT_EQ(std::string(208, '0'), Hex(h.GetBytes(), CLogHeader::kSize)) << c.name;
      EXPECT_EQ(0, h.GetPlatform());
      EXPECT_EQ(0, h.GetLogNum());
      EXPECT_EQ(nullptr, h.GetDeviceSerialNum());
    }
  }
  CLogHeader none(nullptr, 104);
  EXPECT_FALSE(none.IsValid());
}

TEST(LogHeader, InvalidHeaderReadsZeroEvenAfterSetters) {
  // A header built from no bytes stays invalid, so setters leave every getter reading zero.
  CLogHeader h(nullptr, 0);
  h.SetPlatform(4);
  h.SetTimeRcvd(7);
  h.SetFlags(9);
  h.SetDeviceClockVal(3);
  EXPECT_EQ(0, h.GetPlatform());
  EXPECT_EQ(0ul, h.GetTimeRcvd());
  EXPECT_EQ(0ul, h.GetFlags());
  EXPECT_EQ(0ul, h.GetDeviceClockVal());
}

TEST(LogHeader, FullSerialFieldStillReadsAsText) {
  CLogHeader good;
  good.SetPlatform(4);
  good.SetLogNum(2);
  std::vector<unsigned char> bytes = HeaderBytes(good);
  for (int i = 48; i < 88; ++i) bytes[i] = 'K';  // no zero byte in the stored field
  CLogHeader h(bytes.data(), 104);
  ASSERT_TRUE(h.IsValid());
  // The getter stops at the 40-byte field even without a terminator; running on would pick up the
  // log number's 0x02.
  EXPECT_EQ(std::string(40, 'K'), h.GetDeviceSerialNum());
  EXPECT_EQ('K', h.GetBytes()[87]);

  CLogHeader* heap = new CLogHeader(bytes.data(), 104);
  EXPECT_EQ(4, heap->GetPlatform());
  delete heap;
}
