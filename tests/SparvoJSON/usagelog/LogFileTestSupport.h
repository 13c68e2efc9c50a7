// Shared helpers of the usage-log file tests: log paths and expected header bytes.
#pragma once
#include <string>

#include "DeviceRootEnvironment.h"
#include "usagelog/LogDataTestSupport.h"

namespace logtest {

// Serial number of the image device's manufacturing record.
const char kImageSerial[] = "4B7E000000063A9F21C5";

inline std::string LogPath(int slot) { return "/PX/Bulk/Data/Uploads/" + std::to_string(slot) + "/profile.log"; }

inline std::string FileHex(const std::string& logical) {
  const std::string bytes = pxtest::ReadFile(logical);
  return Hex(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
}

// The 104 header bytes a device writes: platform code, serial number and log number.
inline std::string HeaderHex(int slot, int platformCode = 10, const std::string& serial = kImageSerial) {
  char fields[16];
  snprintf(fields, sizeof(fields), "%02X%02X0000", platformCode & 0xFF, (platformCode >> 8) & 0xFF);
  std::string hex = TextHex("606F7B93-30D0-42b9-9B6F-3C6A9C92AC19") + "000000" + "01003800" + fields;
  hex += TextHex(serial) + std::string(2 * (40 - serial.size() - 1), '0');
  snprintf(fields, sizeof(fields), "%02X000000", slot);
  return hex + fields + std::string(2 * 12, '0');
}

}  // namespace logtest
