// Manufacturing record fields: byte layout, width on this host, bounds.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "mfg/MfgData.h"
#include "mfg/MfgDataTestSupport.h"

using namespace mfgtest;

namespace {
// Copies the whole 4096-byte in-memory record through Read; the result is not checked, so an
// object with nothing loaded gives all zeros.
std::string Bytes(CMfgData& mfg) {
  std::string bytes(kRecordSize, '\0');
  mfg.Read(reinterpret_cast<unsigned char*>(&bytes[0]), 0, 4096);
  return bytes;
}

// Each value becomes four little-endian bytes after truncation to 32 bits, so -1 and 0xFFFFFFFF
// give the same bytes.
std::string Le32s(std::initializer_list<int64_t> values) {
  std::string s;
  for (int64_t v : values) s += Le32(static_cast<uint32_t>(v));
  return s;
}
}  // namespace

// Record layout as these cases give it: seven TS words at 0, BL at 28, two ADC words at 32, gain
// at 40, a 24-byte serial at 44, the valid flag at 68, a 32-byte barcode at 72, an 8-byte locale
// at 104, 96 pressure bytes at 112, board id at 208, three bias words at 212, version at 224, five
// BL2 words at 228, 20 MAC bytes at 248, 16 IPv6 bytes at 268, an 11-byte SKU at 288 and ten
// accelerometer words at 299, ending at 339.
TEST(MfgDataFields, SettersWriteTheirBytesOnly) {
  struct Case {
    const char* name;
    int offset;
    std::string bytes;
    std::function<int(CMfgData&)> set;
  };
  int ts[7] = {1, -2, 3, -4, 5, -6, 65536};
  int bias[3] = {-3, 7, INT_MIN};
  long accel[10] = {0xFFFFFFFFl, -5, 1, 2, 3, 4, 5, 6, 7, INT_MAX};
  // IPv6 words are stored low byte first, so 0xFE80 becomes the bytes 80 FE.
  unsigned short ip[8] = {0xFE80, 0, 0, 0, 0x0050, 0x58FF, 0xFE00, 0x1001};
  unsigned char mac[20];
  for (int i = 0; i < 20; ++i) mac[i] = static_cast<unsigned char>(0xA0 + i);
  ts_pressure_data pressure;
  for (int i = 0; i < 96; ++i) pressure.bytes[i] = static_cast<unsigned char>(i * 3);
  std::string serial = "0123456789ABCDEFGHIJKLMN";  // 24
  std::string barcode(32, 'B');
  std::string sku = "PX1000-USxy";
  Case cases[] = {
      {"ts", 0, Le32s({1, -2, 3, -4, 5, -6, 65536}), [&](CMfgData& m) { return m.SetTSCalData(ts); }},
      {"bl", 28, Le32s({-1}), [](CMfgData& m) { return m.SetBLCalData(-1); }},
      {"adc", 32, Le32s({1023, 3310}), [](CMfgData& m) { return m.SetADCCalData(1023, 3310); }},
      {"gain", 40, Le32s({-6}), [](CMfgData& m) { return m.SetAudioGain(-6); }},
      {"serial", 44, serial, [&](CMfgData& m) { return m.SetSerialNumberRaw(serial.c_str()); }},
      {"valid", 68, Le32s({1}), [](CMfgData& m) { return m.SetSNValidFlag(true); }},
      {"barcode", 72, barcode, [&](CMfgData& m) { return m.SetSirasBarcode(barcode.c_str()); }},
      {"locale", 104, std::string("fr-ca\0\0\0", 8), [](CMfgData& m) { return m.SetLocale("fr-ca\0\0\0"); }},
      {"pressure", 112, std::string(reinterpret_cast<char*>(pressure.bytes), 96),
       [&](CMfgData& m) { return m.SetTSPressure(&pressure); }},
      {"board", 208, Le32s({0x0C}), [](CMfgData& m) { return m.SetSoftBoardId(0x0C); }},
      {"bias", 212, Le32s({-3, 7, INT_MIN}), [&](CMfgData& m) { return m.SetAclBias(bias); }},
      {"version", 224, Le32s({3}), [](CMfgData& m) { return m.SetMfgVersion(3); }},
      {"bl2", 228, Le32s({1, 2, 3, 4, 5}), [](CMfgData& m) { return m.SetBL2CalData(1, 2, 3, 4, 5); }},
      {"mac", 248, std::string(reinterpret_cast<char*>(mac), 20), [&](CMfgData& m) { return m.SetMacAddress(mac); }},
      {"ipv6", 268, std::string("\x80\xFE\0\0\0\0\0\0\x50\0\xFF\x58\0\xFE\x01\x10", 16),
       [&](CMfgData& m) { return m.SetIPv6Address(ip); }},
      {"sku", 288, sku, [&](CMfgData& m) { return m.SetSku(sku.c_str()); }},
      // 32-bit values at an odd offset; 0xFFFFFFFF stays four bytes of ones.
      {"accel", 299, Le32s({-1, -5, 1, 2, 3, 4, 5, 6, 7, INT_MAX}),
       [&](CMfgData& m) { return m.SetAccelerometerCalData(accel); }},
  };
  // Each case starts from a freshly loaded record, so only its own bytes may differ from before.
  for (const auto& c : cases) {
    CMfgData mfg;
    ASSERT_EQ(0, mfg.Init());
    std::string before = Bytes(mfg);
    ASSERT_EQ(0, c.set(mfg)) << c.name;
    std::string after = Bytes(mfg);
    std::string expected = before;
    // Expected is the earlier record with just this field's span overwritten; any other changed
    // byte fails the comparison.
    expected.replace(static_cast<size_t>(c.offset), c.bytes.size(), c.bytes);
    EXPECT_TRUE(SameBytes(expected, after)) << c.name;
    // The setter changes only memory; the flash copy still matches the record as loaded.
    EXPECT_TRUE(SameBytes(before, pxtest::ReadFile(kCopy0))) << c.name;  // nothing reached the flash
  }
}

// Writes a whole record through Write, then reads fields back into their C types.
TEST(MfgDataFields, GettersReadBackWithTheirWidths) {
  CMfgData mfg;
  ASSERT_EQ(0, mfg.Init());
  std::string record(kRecordSize, '\0');
  std::string accel = Le32s({-1, -5, 0x7FFFFFFF, INT_MIN, 0, 0, 0, 0, 0, 9});
  record.replace(299, 40, accel);
  // 0xFFFFFFFF in the last bias word must read back as the int -1.
  record.replace(212, 12, Le32s({-3, 7, 0xFFFFFFFFll}));
  // 0x100 has a zero low byte, so reading only the first byte would wrongly give false.
  record.replace(68, 4, Le32s({0x100}));
  // Only the first two IPv6 words are set: 80 FE reads as 0xFE80 and 34 12 as 0x1234.
  record.replace(268, 4, std::string("\x80\xFE\x34\x12", 4));
  // Marker bytes right after the accelerometer field, to show that writing that field stops at
  // 339.
  record.replace(339, 8, "reserved");
  ASSERT_EQ(4096, mfg.Write(reinterpret_cast<unsigned char*>(&record[0]), 0, 4096));

  // The getter fills exactly ten longs; values[10] is a sentinel.
  long values[11];
  values[10] = 12345;  // past the field: untouched
  ASSERT_EQ(0, mfg.GetAccelerometerCalData(values));
  long expected[10] = {-1, -5, 0x7FFFFFFF, INT_MIN, 0, 0, 0, 0, 0, 9};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(expected[i], values[i]) << i;
  EXPECT_EQ(12345, values[10]);
  int bias[3];
  ASSERT_EQ(0, mfg.GetAclBias(bias));
  EXPECT_EQ(-1, bias[2]);
  bool valid = false;
  ASSERT_EQ(0, mfg.GetSNValidFlag(valid));
  EXPECT_TRUE(valid);  // any non-zero word
  unsigned short ip[8];
  ASSERT_EQ(0, mfg.GetIPv6Address(ip));
  EXPECT_EQ(0xFE80, ip[0]);
  EXPECT_EQ(0x1234, ip[1]);
  // Writing the calibration back leaves the reserved bytes after it alone.
  ASSERT_EQ(0, mfg.SetAccelerometerCalData(values));
  EXPECT_TRUE(SameBytes(record, Bytes(mfg)));
}

// Without Init each field accessor returns 1 and leaves its argument alone.
TEST(MfgDataFields, OutOfRangeCopiesNothing) {
  CMfgData unloaded;
  int value = 7;
  EXPECT_EQ(1, unloaded.GetBLCalData(value));
  EXPECT_EQ(1, unloaded.SetBLCalData(value));
  EXPECT_EQ(7, value);

  // Read and Write copy only when the whole span lies inside the 4096 bytes with a positive
  // length, and return the count copied: 4090+6 fits, 4090+7 does not, and negative values,
  // INT_MAX, whose sum with 2 overflows an int, and zero lengths copy nothing.
  CMfgData mfg;
  ASSERT_EQ(0, mfg.Init());
  std::string before = Bytes(mfg);
  unsigned char buffer[16] = {0};
  struct Case {
    int offset, length, copied;
  } cases[] = {{4090, 6, 6}, {4090, 7, 0}, {-1, 4, 0}, {0, -1, 0}, {INT_MAX, 2, 0}, {4096, 0, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.copied, mfg.Read(buffer, c.offset, c.length)) << c.offset << "," << c.length;
    EXPECT_EQ(c.copied, mfg.Write(buffer, c.offset, c.length)) << c.offset << "," << c.length;
  }
  // A null buffer copies nothing, and a getter given a null array returns 1.
  EXPECT_EQ(0, mfg.Read(nullptr, 0, 4));
  EXPECT_EQ(1, mfg.GetTSCalData(nullptr));
  EXPECT_TRUE(SameBytes(before, Bytes(mfg)));
}

TEST(MfgDataFields, TextSettersStopAtTheCallersTerminator) {
  // Texts shorter than their field, in buffers no larger than the text: nothing past the
  // terminator is read (the sanitizer build sees any over-read), and the rest of the field is zero.
  struct Case {
    const char* name;
    int offset;
    int size;
    const char* text;
    std::function<int(CMfgData&, const char*)> set;
  } cases[] = {
      {"locale", 104, 8, "en-us", [](CMfgData& m, const char* t) { return m.SetLocale(t); }},
      {"sku", 288, 11, "PX1", [](CMfgData& m, const char* t) { return m.SetSku(t); }},
      {"barcode", 72, 32, "B123", [](CMfgData& m, const char* t) { return m.SetSirasBarcode(t); }},
  };
  for (const auto& c : cases) {
    CMfgData mfg;
    ASSERT_EQ(0, mfg.Init());
    const size_t length = strlen(c.text);
    // The heap buffer holds exactly the text and its terminator, so any read past it lands outside
    // the allocation.
    std::unique_ptr<char[]> exact(new char[length + 1]);
    memcpy(exact.get(), c.text, length + 1);
    ASSERT_EQ(0, c.set(mfg, exact.get())) << c.name;
    std::string expected(c.text);
    expected.resize(static_cast<size_t>(c.size), '\0');
    EXPECT_EQ(expected, Bytes(mfg).substr(static_cast<size_t>(c.offset), static_cast<size_t>(c.size))) << c.name;
    // A null text is refused with 1.
    EXPECT_EQ(1, c.set(mfg, nullptr)) << c.name;
  }
}
