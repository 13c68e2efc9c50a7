// Shared fixtures of the manufacturing record tests: records and partitions in the device root.
#pragma once
#include <gtest/gtest.h>
#include <zlib.h>
#include <cstdint>
#include <string>

#include "DeviceRootEnvironment.h"

namespace mfgtest {

const size_t kRecordSize = 4096;

// The checksum the record keeps: the CRC-32 register without its final complement.
inline uint32_t Checksum(const std::string& record) {
  return static_cast<uint32_t>(~crc32(0xFFFFFFFFul, reinterpret_cast<const Bytef*>(record.data()), 4092));
}

// A record whose bytes derive from `seed`, with a valid (or a deliberately wrong) checksum.
inline std::string Record(unsigned seed, bool valid = true) {
  std::string record(kRecordSize, '\0');
  for (size_t i = 0; i < 4092; ++i) record[i] = static_cast<char>((i * 13 + seed * 101) & 0xFF);
  uint32_t sum = Checksum(record) ^ (valid ? 0u : 0x1u);
  for (int b = 0; b < 4; ++b) record[4092 + b] = static_cast<char>(sum >> (8 * b));
  return record;
}

// Compares two blocks and names the first differing offset instead of printing them whole.
inline testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return testing::AssertionSuccess();
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size()
                                     << ", first difference at offset " << at;
}

inline std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int b = 0; b < 4; ++b) s[b] = static_cast<char>(v >> (8 * b));
  return s;
}

inline void WriteMtdTable(const std::string& first, const std::string& second) {
  pxtest::WriteFile("/proc/mtd", "dev:    size   erasesize  name\n" + first + " 00001000 00001000 \"MfgData0\"\n" +
                                     second + " 00001000 00001000 \"MfgData1\"\n");
}

// The image names mtd3 (MfgData0) and mtd4 (MfgData1).
const char kCopy0[] = "/dev/mtd3";
const char kCopy1[] = "/dev/mtd4";

// Puts `locale` (at most 8 bytes, unterminated when 8) into a valid, otherwise empty record
// in both copies.
inline void WriteRecordLocale(const std::string& locale) {
  std::string record(kRecordSize, '\0');
  record.replace(104, locale.size(), locale);
  record.replace(4092, 4, Le32(Checksum(record)));
  pxtest::WriteFile(kCopy0, record);
  pxtest::WriteFile(kCopy1, record);
}

}  // namespace mfgtest
