// Device settings file.
#include <gtest/gtest.h>

#include <string>

#include <SparvoJSON/PkgPathBase.h>
#include <SparvoJSON/SettingsCfgFile.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;

namespace {
// The file CSettingsCfgFile(0, nullptr) reads and writes on the default device.
const char* kBaseSettings = "/PX/Base/settings.cfg";
}  // namespace

// With no file the getters return null; keys are written unquoted, in the order they were first
// set.
TEST(SettingsCfgFile, PathsAndKeys) {
  CSettingsCfgFile s(0, nullptr);
  EXPECT_EQ(nullptr, s.GetLocale());
  EXPECT_TRUE(s.SetSerialNumber("SN123"));
  EXPECT_TRUE(s.SetLocale("en-US"));
  EXPECT_STREQ("SN123", s.GetSerialNumber());
  EXPECT_TRUE(s.Write());
  EXPECT_EQ("SerialNumber=SN123\nLocale=en-US\n", pxtest::ReadFile(kBaseSettings));

  // A configuration whose System folder is "Bulk", as the device settings use it.
  tPackageType system[] = {"System"};
  const char* dirs[] = {"Bulk"};
  tVolumeConfig volumes[] = {{"/PX", 1, system}};
  tDirConfig cfg = {
      "TumbletRanger", 0, "Bulk/Data/Local", "Bulk/Data/Uploads", 1, system, 1, dirs, 0, nullptr, 0, nullptr, 1,
      volumes};
  CPkgPathBase resolver(&cfg);
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "Locale=fr-FR\nCurrProfile=0x00000001\n");
  // Passing a resolver moves the file to that configuration's System folder, here
  // "/PX/Bulk/settings.cfg"; GetUInt parses the stored hex word as 1.
  CSettingsCfgFile bulk(0, &resolver);
  EXPECT_STREQ("fr-FR", bulk.GetLocale());
  EXPECT_EQ(1u, bulk.GetUInt("CurrProfile"));
}

// GetDateAndTime needs exactly two comma-separated values; otherwise it returns false, logs how
// many it found and leaves out untouched, as the 11 shows.
TEST(SettingsCfgFile, DateAndTime) {
  CSettingsCfgFile s(0, nullptr);
  tDeviceDateAndTime out{11, 22};
  Host::ClearCapturedDebug();
  EXPECT_FALSE(s.GetDateAndTime(out));
  EXPECT_EQ("DateAndTime corruption in /PX/Base/settings.cfg, only 0 values!", Host::CapturedDebugText());
  EXPECT_EQ(11u, out.first);

  struct Case {
    const char* value;
    unsigned int count;
  } corrupt[] = {{"5", 1}, {"1,2,3", 3}};
  for (const auto& c : corrupt) {
    pxtest::WriteFile(kBaseSettings, std::string("DateAndTime=") + c.value + "\n");
    CSettingsCfgFile f(0, nullptr);
    Host::ClearCapturedDebug();
    EXPECT_FALSE(f.GetDateAndTime(out));
    EXPECT_EQ("DateAndTime corruption in /PX/Base/settings.cfg, only " + std::to_string(c.count) + " values!",
              Host::CapturedDebugText());
  }

  // Both words read back as stored, whatever their size.
  tDeviceDateAndTime stored{1234567890u, 0xFFFFFFFEu};
  // With immediate synch each setter writes the file, so a fresh reader sees the values; they are
  // stored in decimal, as "3,9" shows.
  s.SetImmediateSynch(true);
  EXPECT_TRUE(s.SetDateAndTime(stored));
  CSettingsCfgFile again(0, nullptr);
  ASSERT_TRUE(again.GetDateAndTime(out));
  EXPECT_EQ(stored.first, out.first);
  EXPECT_EQ(stored.second, out.second);
  tDeviceDateAndTime small{3, 9};
  EXPECT_TRUE(s.SetDateAndTime(small));
  EXPECT_EQ("DateAndTime=3,9\n", pxtest::ReadFile(kBaseSettings));
}
