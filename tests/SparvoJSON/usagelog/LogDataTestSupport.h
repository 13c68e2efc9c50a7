// Shared helpers of the usage-log record tests: a frozen clock and record bytes as hex.
#pragma once
#include <cstdio>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogData.h>
#include "Plovix/Tessel/Host/CoreControl.h"

namespace logtest {

// Record time stamps read 0x0A0B0C0D ms: bytes 0D 0C 0B 0A, so a wrong byte order shows.
const char kStampHex[] = "0D0C0B0A";

inline void FreezeStamp() {
  const uint64_t nowMSecs = 5000000;
  Plovix::Tessel::Host::FreezeClock(nowMSecs * 1000);
  BaseUtils::Instance()->mStartMSecs = nowMSecs - 0x0A0B0C0D;
}

inline std::string Hex(unsigned char const* bytes, size_t size) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < size; ++i) {
    snprintf(two, sizeof(two), "%02X", bytes[i]);
    out += two;
  }
  return out;
}

// "" when the record has no pack.
inline std::string Hex(const CLogData& record) {
  CLogDataPack const* pack = record.GetPack();
  return pack == nullptr ? "" : Hex(pack->GetData(), pack->GetSize());
}

// Hex as written in the tests, with blanks between the groups.
inline std::string Compact(std::string hex) {
  std::string out;
  for (char c : hex)
    if (c != ' ') out += c;
  return out;
}

}  // namespace logtest

namespace logtest {
// A text field: its bytes and the zero byte.
inline std::string TextHex(const std::string& text) {
  return Hex(reinterpret_cast<unsigned char const*>(text.data()), text.size()) + "00";
}
}  // namespace logtest
