// BaseUtils platform identity: type from the SDK name with its caching, id, touch, serial.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include "AloneInProcess.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "mfg/MfgDataTestSupport.h"

using namespace Plovix::Tessel;

namespace {
struct NameCase {
  const char* name;
  int type;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class PlatformTypeTest : public testing::TestWithParam<NameCase> {};
}  // namespace

// One process per name: the type is cached for the life of the process once known.
TEST_P(PlatformTypeTest, FromSdkNameCachedOnceKnown) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type is cached for the process once known
  const NameCase c = GetParam();
  BaseUtils* u = BaseUtils::Instance();
  Host::SetPlatformName(c.name);
  EXPECT_EQ(c.type, u->GetPlatformType());
  EXPECT_TRUE(u->IsPlatformType(static_cast<BaseUtils::tPlatformType>(c.type)));
  Host::SetPlatformName("Kobi");
  int queries = Host::PlatformNameQueries();
  if (c.type != 0) {
    EXPECT_EQ(c.type, u->GetPlatformType());
    EXPECT_EQ(queries, Host::PlatformNameQueries());
  } else {
    EXPECT_EQ(BaseUtils::kPlatformTypeKobi, u->GetPlatformType());  // 0 was not kept
    EXPECT_EQ(queries + 1, Host::PlatformNameQueries());
  }
}

INSTANTIATE_TEST_SUITE_P(Names, PlatformTypeTest,
                         testing::Values(NameCase{"Kobi", 1}, NameCase{"Tamsel", 2}, NameCase{"Bremona", 3},
                                         NameCase{"TUVA", 4}, NameCase{"VESTRIMA", 5}, NameCase{"Tuva", 0},
                                         NameCase{"tamsel", 0}, NameCase{"", 0}, NameCase{"TUVA ", 0}),
                         [](const testing::TestParamInfo<NameCase>& info) {
                           std::string name = std::to_string(info.index) + "_";
                           for (const char* p = info.param.name; *p != '\0'; ++p) name += isalnum(*p) ? *p : '_';
                           return name;
                         });

TEST(PlatformIdentity, NameIsNotCachedIdIs) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform id is cached for the process once read
  BaseUtils* u = BaseUtils::Instance();
  Host::SetPlatformName("Bremona");
  EXPECT_EQ("Bremona", u->GetPlatformName());
  Host::SetPlatformName("Other");
  EXPECT_EQ("Other", u->GetPlatformName());

  Host::ClearCapturedDebug();
  Host::SetPlatformID(-1);  // not available yet: asked again next time
  EXPECT_EQ(-1, u->GetPlatformID());
  Host::SetPlatformID(7);
  EXPECT_EQ(7, u->GetPlatformID());
  Host::SetPlatformID(9);
  EXPECT_EQ(7, u->GetPlatformID());
  EXPECT_EQ("GetPlatformID: -1\nGetPlatformID: 7\n", Host::CapturedDebugText());
  for (const auto& line : Host::CapturedDebug()) EXPECT_EQ(3, line.level);
}

TEST(PlatformIdentity, TouchScreenAskedEveryTime) {
  BaseUtils* u = BaseUtils::Instance();
  Host::ClearCapturedDebug();
  Host::SetTouchScreen(true);
  EXPECT_TRUE(u->HasTouchScreen());
  Host::SetTouchScreen(false);
  EXPECT_FALSE(u->HasTouchScreen());
  EXPECT_EQ("HasTouchScreen: 1\nHasTouchScreen: 0\n", Host::CapturedDebugText());
}

TEST(PlatformIdentity, SerialNumberOfTheImageDevice) {
  // Raw "4B7E170001063A9F21C5"; the image's platform file names no product; no board id file.
  EXPECT_EQ("4B7E000000063A9F21C5", BaseUtils::Instance()->GetSerialNumber());
  EXPECT_EQ("4B7E000000063A9F21C5", BaseUtils::Instance()->GetKobiSerialNumber());
  pxtest::WriteFile("/sys/devices/system/board/platform", "TUVA\n");
  pxtest::WriteFile("/sys/devices/platform/px1000-gpio/board_id", "2C");
  EXPECT_EQ("4B7E2100010C3A9F21C5", BaseUtils::Instance()->GetSerialNumber());  // read on every call
}

TEST(PlatformIdentity, SerialNumberWhenTheRecordIsDamagedOrMissing) {
  BaseUtils* u = BaseUtils::Instance();
  pxtest::RemoveAll("/sys/devices/system/board/platform");
  pxtest::WriteFile("/sys/devices/platform/px1000-gpio/board_id", "2C");
  // Both copies damaged: the record loads as zeros and the serial still carries board and product.
  pxtest::WriteFile(mfgtest::kCopy0, mfgtest::Record(1, false));
  pxtest::WriteFile(mfgtest::kCopy1, std::string(4096, '\xFF'));
  EXPECT_EQ("00001700010C00000000", u->GetSerialNumber());
  // Copy 0 unreadable: no fallback, the all-zero serial.
  pxtest::RemoveAll(mfgtest::kCopy0);
  EXPECT_EQ("00000000000000000000", u->GetSerialNumber());
  // No manufacturing partition at all.
  pxtest::WriteFile("/proc/mtd", "mtd0: 00040000 00010000 \"Bootloader\"\n");
  EXPECT_EQ("00000000000000000000", u->GetSerialNumber());
}
