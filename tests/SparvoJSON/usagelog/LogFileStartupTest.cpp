// CLogFile start-up records and headers per platform; the critical-error record of Assert.
#include <gtest/gtest.h>

#include <unistd.h>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogFile.h>
#include "AloneInProcess.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "pxos/host/RtcControl.h"
#include "usagelog/LogFileTestSupport.h"

using namespace logtest;
using namespace Plovix::Tessel;

namespace {

// Example: 0x12345678 gives "78563412".
std::string HexLe32(uint32_t v) {
  return Hex(reinterpret_cast<unsigned char const*>(&v), 4);
}  // the host is little-endian

// The expected time-sync record is the frozen stamp, type 01, length 05, the seconds and a
// one-byte reset code.
std::string TimeSyncHex(uint32_t seconds, int code) {
  char tail[3];
  snprintf(tail, sizeof(tail), "%02X", code);
  return std::string(kStampHex) + "0105" + HexLe32(seconds) + tail;
}

const time_t k2008 = 1199145600;  // 1 January 2008, 00:00:00 UTC (the tests run with TZ=UTC)

}  // namespace

// Code 2 holds from 01:00:00 through 01:02:59 on 1 January 2008. It turns 0 at 01:03, before 01:00
// and on the next day.
TEST(LogFileStartup, TimeSyncResetCodeByLocalTime) {
  struct Case {
    time_t now;
    int code;
  } cases[] = {
      {k2008 + 3600, 2},          // 01:00:00
      {k2008 + 3660, 2},          // 01:01
      {k2008 + 3779, 2},          // 01:02:59
      {k2008 + 3780, 0},          // 01:03
      {k2008 + 3599, 0},          // 00:59:59
      {k2008 + 86400 + 3660, 0},  // 2 January
  };
  FreezeStamp();
  CLogFile* log = CLogFile::Instance();
  // Each slot starts with its own header, and each start-up call adds one time-sync record to all
  // three logs, so the expected strings grow in case order.
  std::string expected[3] = {HeaderHex(0), HeaderHex(1), HeaderHex(2)};
  for (const Case& c : cases) {
    pxos::rtc::PinCalendarTime(c.now);
    log->LogInitialLogData();
    for (int slot = 0; slot < 3; ++slot) expected[slot] += TimeSyncHex(static_cast<uint32_t>(c.now), c.code);
  }
  // Unpinned so later tests see the real calendar time.
  pxos::rtc::UnpinCalendarTime();
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(expected[slot], FileHex(LogPath(slot))) << slot;
  // Writing the start-up records does not select a profile.
  EXPECT_EQ(kLoggingProfileUnset, log->GetCurrentProfile());
}

TEST(LogFileStartup, BasePackageDebugInfoFollowsTheTimeSync) {
  // The image device is a Tamsel: its base package lies in V7N/.
  pxtest::WriteFile("/PX/Base/V7N/meta.inf",
                    "Type=Application\nPackageID=P\nVersion=1.0\nProductID=42\nPartNumber=P1\n");
  // Without the frozen clock, the records' stamps would not match kStampHex.
  FreezeStamp();
  pxos::rtc::PinCalendarTime(k2008 + 3660);
  CLogFile* log = CLogFile::Instance();
  log->SetCurrentProfile(kPlayerID_1);
  log->LogInitialLogData();
  pxos::rtc::UnpinCalendarTime();
  const std::string text = "Product Id = 42; Part Number = P1; Pkg Version = 1.0";
  char length[3];
  // The payload is a 2-byte code 0000, the 52-char text and its zero byte: 55, or 0x37.
  snprintf(length, sizeof(length), "%02X", static_cast<unsigned>(text.size() + 3));
  const std::string info = std::string(kStampHex) + "19" + length + "0000" + TextHex(text);
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(HeaderHex(slot) + TimeSyncHex(k2008 + 3660, 2) + info, FileHex(LogPath(slot))) << slot;
  }
  // Profile 1 was selected, yet the records went to all three logs, and afterwards no profile
  // counts as set.
  EXPECT_FALSE(log->IsProfileSet());
}

TEST(LogFileAssert, RecordLandsInSlot0WhenNoProfileIsSelected) {
  FreezeStamp();
  BaseUtils::Instance()->Assert(0, "f", 7, "x%d", 5);
  // With no profile selected, the record goes to slot 0 and the current profile reads 0
  // afterwards.
  EXPECT_EQ(0, CLogFile::Instance()->GetCurrentProfile());
  // Type 26, payload "x5 (line 7 in f)" and its zero byte: 17 bytes.
  EXPECT_EQ(HeaderHex(0) + kStampHex + "1A11" + TextHex("x5 (line 7 in f)"), FileHex(LogPath(0)));
  // Slot 1 holds only its header, so the record went to slot 0 alone.
  EXPECT_EQ(HeaderHex(1), FileHex(LogPath(1)));

  CLogFile::Instance()->SetCurrentProfile(kPlayerID_2);
  BaseUtils::Instance()->Assert(0, "f", 8, "y");
  EXPECT_EQ(HeaderHex(2) + kStampHex + "1A10" + TextHex("y (line 8 in f)"), FileHex(LogPath(2)));
}

TEST(LogFileAssert, GuestProfileStaysAndNothingIsWritten) {
  CLogFile::Instance()->SetCurrentProfile(kPlayerID_GUEST);
  Host::ClearCapturedAsserts();
  BaseUtils::Instance()->Assert(0, "f", 7, "guest");
  // The guest profile keeps every log at its header alone, but the assertion itself is still
  // captured once.
  EXPECT_EQ(kLoggingProfileGuest, CLogFile::Instance()->GetCurrentProfile());
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(HeaderHex(slot), FileHex(LogPath(slot)));
  EXPECT_EQ(1u, Host::CapturedAsserts().size());
}

TEST(LogFileAssert, AnAssertionInsideTheLogDoesNotReenterIt) {
  // Slot 0's log cannot be created (a link into nowhere), so building the log asserts.
  pxtest::MakeDirs("/PX/Bulk/Data/Uploads/0");
  // The link makes opening slot 0's log fail while the log object is being built.
  ASSERT_EQ(0, symlink("/nonexistent-px-folder/profile.log", pxtest::Host(LogPath(0)).c_str()));
  Host::ClearCapturedAsserts();
  BaseUtils::Instance()->Assert(0, "f", 1, "outer");
  auto asserts = Host::CapturedAsserts();
  // The inner assertion from creating the log is captured before the outer one, and the outer one
  // is captured only once.
  ASSERT_EQ(2u, asserts.size());
  EXPECT_EQ("failed to create file. /PX/Bulk/Data/Uploads/0/profile.log\n (line 135 in SparvoJSON/Src/BaseUtils)",
            asserts[0]);
  EXPECT_EQ("outer (line 1 in f)", asserts[1]);
  EXPECT_EQ(0, CLogFile::Instance()->GetCurrentProfile());
  // Slot 1 still gets its header even though slot 0 failed.
  EXPECT_EQ(HeaderHex(1), FileHex(LogPath(1)));
}

class LogFilePlatformTest : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(LogFilePlatformTest, HeaderCodeBySdkPlatformName) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type is cached for the process once known
  Host::SetPlatformName(GetParam().first);
  Host::ClearCapturedDebug();
  CLogFile::Instance();
  const int code = GetParam().second;
  // The platform name alone decides the code written into all three headers.
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(HeaderHex(slot, code), FileHex(LogPath(slot))) << slot;
  // Code 0 fails the header check, so each new log is reported (and still used).
  const std::string invalid = "Fatal Logging Error. Log file header is invalid. Logging will halt.\n";
  size_t reports = 0;
  // Counts only the exact invalid-header line among everything captured.
  for (const auto& line : Host::CapturedDebug()) reports += line.text == invalid ? 1 : 0;
  EXPECT_EQ(code == 0 ? 3u : 0u, reports);
}

// Each pair holds an SDK platform name and the header code it should produce. Unknown names such
// as "Other" give 0.
INSTANTIATE_TEST_SUITE_P(Names, LogFilePlatformTest,
                         ::testing::Values(std::make_pair("Kobi", 4), std::make_pair("Tamsel", 10),
                                           std::make_pair("Bremona", 11), std::make_pair("TUVA", 10),
                                           std::make_pair("VESTRIMA", 11), std::make_pair("Other", 0)),
                         [](const ::testing::TestParamInfo<std::pair<const char*, int>>& info) {
                           // The test name suffix is the platform name.
                           return std::string(info.param.first);
                         });
