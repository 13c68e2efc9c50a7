// The factory program's tool fakes: the manufacturing-data store, scripts with result files,
// the media player's RMS verdict, "rm -f", and the file written at a virtual time.
#include <gtest/gtest.h>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "pxos/CommandRunner.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"
#include "pxos/host/FactoryTools.h"

using pxos::commands::ExitStatus;

// The mfgdata fake: a get of an unset key exits 1, yet the redirect still creates the file, left
// empty; a set stores the words after the key, so "set aclcal 1 2 3" leaves "1 2 3" for
// MfgDataValue.
TEST(FactoryTools, MfgDataKeepsValuesAndAnswersGetIntoAFile) {
  pxos::factory::InstallFactoryTools();
  EXPECT_EQ(ExitStatus(1), pxos::System("mfgdata get bid > /tmp/bid"));  // unknown: an empty file
  EXPECT_TRUE(pxtest::Exists("/tmp/bid"));
  EXPECT_EQ("", pxtest::ReadFile("/tmp/bid"));
  EXPECT_EQ(0, pxos::System("mfgdata set bid 802\n"));
  EXPECT_EQ(0, pxos::System("mfgdata get bid > /tmp/bid"));
  EXPECT_EQ("802\n", pxtest::ReadFile("/tmp/bid"));
  EXPECT_EQ(0, pxos::System("mfgdata set aclcal 1 2 3"));
  EXPECT_EQ("1 2 3", pxos::factory::MfgDataValue("aclcal"));
  // Arms a failure of the next set with status 4; the set after it runs normally, so "bl" ends as
  // 6.
  pxos::factory::FailMfgDataSet(1, 4);
  EXPECT_EQ(ExitStatus(4), pxos::System("mfgdata set bl 5"));
  EXPECT_EQ(0, pxos::System("mfgdata set bl 6"));
  EXPECT_EQ("6", pxos::factory::MfgDataValue("bl"));
  // An unknown subcommand is refused with status 2.
  EXPECT_EQ(ExitStatus(2), pxos::System("mfgdata frobnicate"));
}

TEST(FactoryTools, ScriptsPlayerAndRemoval) {
  pxos::factory::InstallFactoryTools();
  // A scripted tool exits with the given status and writes its text plus a newline to a result
  // file named from the script: "ResetUnit.sh" gives /tmp/ResetUnitResult.
  pxos::factory::SetTool("ResetUnit.sh", 3, "FAIL: no reset");
  EXPECT_EQ(ExitStatus(3), pxos::System("/PX/Base/Tollgate/ResetUnit.sh"));
  EXPECT_EQ("FAIL: no reset\n", pxtest::ReadFile("/tmp/ResetUnitResult"));
  EXPECT_EQ(0, pxos::System("/PX/Base/Tollgate/DeleteMfg.sh"));  // nothing set: exit 0, no file
  EXPECT_FALSE(pxtest::Exists("/tmp/DeleteMfgResult"));
  pxos::factory::SetTool("RMS_test.swf", 0, "PASS");
  // The player's title RMS_test.swf reports to /tmp/RMSTestResult; the C++ "\\&" puts a
  // shell-escaped ampersand into the query.
  EXPECT_EQ(0, pxos::System("/PX/Base/Flash/bin/saplayer /PX/Base/Tollgate/RMS_test.swf?Avg=1\\&RMSALL=2"));
  EXPECT_EQ("PASS\n", pxtest::ReadFile("/tmp/RMSTestResult"));
  EXPECT_EQ(0, pxos::System("rm -f /tmp/RMSTestResult"));
  EXPECT_FALSE(pxtest::Exists("/tmp/RMSTestResult"));
  EXPECT_EQ(0, pxos::System("rm -f /tmp/RMSTestResult"));  // already gone: still fine
  // Every command line above matched a fake, none fell through as unknown.
  EXPECT_EQ(0, pxos::commands::UnknownCount());
}

TEST(FactoryTools, FileWrittenWhenTheVirtualClockGetsThere) {
  pxos::factory::InstallFactoryTools();
  // With the clock frozen at 0, WriteFileAt's 500 equals 500 × 1000 of AdvanceClock's units: at
  // 499000 the file is absent, and the next 1000 reaches the time exactly.
  Plovix::Tessel::Host::FreezeClock(0);
  pxos::factory::WriteFileAt("/tmp/BLCalResult", "PASS\n", 500);
  Plovix::Tessel::Host::AdvanceClock(499000);
  EXPECT_FALSE(pxtest::Exists("/tmp/BLCalResult"));
  Plovix::Tessel::Host::AdvanceClock(1000);
  EXPECT_EQ("PASS\n", pxtest::ReadFile("/tmp/BLCalResult"));
  // Unfreezes so later tests see a running clock.
  Plovix::Tessel::Host::UnfreezeClock();
}

TEST(FactoryTools, BenchModulesPowerLineMovesAndReportScript) {
  pxos::device::InstallDeviceCommands();  // the "echo" into the line's files
  pxos::factory::InstallFactoryTools();
  // Removing a module that was never loaded still exits 0.
  EXPECT_EQ(0, pxos::System("modprobe -r px2000_ts"));
  EXPECT_EQ(0, pxos::System("modprobe optical_ts"));
  EXPECT_TRUE(pxos::factory::ModuleLoaded("optical_ts"));
  EXPECT_EQ(0, pxos::System("modprobe -r optical_ts"));
  EXPECT_FALSE(pxos::factory::ModuleLoaded("optical_ts"));
  // The power line: exported (its folder made, so that its files can be written), released.
  const char kExport[] = "[ -d /sys/devices/virtual/gpio/gpio2130 ] || echo 2130 > /sys/class/gpio/export";
  const char kUnexport[] = "[ -d /sys/devices/virtual/gpio/gpio2130 ] && echo 2130 > /sys/class/gpio/unexport";
  const char kNotReleased[] =
      "[ -d /sys/devices/virtual/gpio/gpio2130 ] && echo \"Can not release virtual gpio port 2130\"";
  // The folder is missing at first, so the "||" branch runs and the export creates it, letting the
  // "echo out" below write its direction file.
  EXPECT_EQ(0, pxos::System(kExport));
  EXPECT_EQ(0, pxos::System("echo out > /sys/devices/virtual/gpio/gpio2130/direction"));
  EXPECT_EQ("out\n", pxtest::ReadFile("/sys/devices/virtual/gpio/gpio2130/direction"));
  // The folder exists, so the "&&" branch runs and the echo exits 0.
  EXPECT_EQ(0, pxos::System(kNotReleased));  // still there
  EXPECT_EQ(0, pxos::System(kUnexport));
  EXPECT_FALSE(pxtest::Exists("/sys/devices/virtual/gpio/gpio2130"));
  // After the unexport the folder is gone, so the "[ -d ]" test fails and the whole line exits 1.
  EXPECT_EQ(ExitStatus(1), pxos::System(kNotReleased));
  // Inside the quotes the export line is only text to print, so nothing runs and it exits 0.
  EXPECT_EQ(0,
            pxos::System("echo \"[ -d /sys/devices/virtual/gpio/gpio2130 ] || echo 2130 > /sys/class/gpio/export\""));
  // Moves and listings on the device root; setcal, killall and the report script by setting.
  pxtest::WriteFile("/flags/pointercal", "1 2 3 4 5 6 7\n");
  EXPECT_EQ(0, pxos::System("mv -f /flags/pointercal /flags/pointercal_prev"));
  // The source was already moved, so a second move exits 1.
  EXPECT_EQ(ExitStatus(1), pxos::System("mv -f /flags/pointercal /flags/pointercal_prev"));
  // Two spaces between the arguments still parse as two paths.
  EXPECT_EQ(0, pxos::System("mv -f /flags/pointercal_prev  /flags/pointercal"));
  EXPECT_EQ("1 2 3 4 5 6 7\n", pxtest::ReadFile("/flags/pointercal"));
  EXPECT_EQ(0, pxos::System("ls /flags/pointercal"));
  EXPECT_NE(0, pxos::System("ls /PX/Base/SLAT/Calibrate.swf"));
  // A tool set without text only changes the exit status.
  pxos::factory::SetTool("setcal", 3);
  EXPECT_EQ(ExitStatus(3), pxos::System("setcal"));
  EXPECT_EQ(0, pxos::System("killall saplayer"));
  // The doubled slash still reaches the report script.
  EXPECT_EQ(0, pxos::System("/PX/Base/Tollgate//foot4i.sh PX 1000 4.1 1 2"));
  // The calibration titles write the driver's file.
  pxos::factory::SetTool("calibrate.swf", 0, "-1 -2 -3 -4 -5 -6 65536");
  // The calibration title writes its text, plus a newline, into /flags/pointercal rather than a
  // /tmp result file.
  EXPECT_EQ(0, pxos::System("/PX/Base/Flash/bin/saplayer /PX/Base/Tollgate/calibrate.swf?mfgmode=2"));
  EXPECT_EQ("-1 -2 -3 -4 -5 -6 65536\n", pxtest::ReadFile("/flags/pointercal"));
  EXPECT_EQ(0, pxos::commands::UnknownCount());
}

TEST(FactoryTools, CartridgeScriptMountsAndUnmounts) {
  pxos::factory::InstallFactoryTools();
  // Before the script runs nothing is mounted: grep finds no line and exits 1, and a remount is
  // refused.
  EXPECT_EQ(ExitStatus(1), pxos::System("mount | grep -c /PX/Cart"));
  EXPECT_NE(0, pxos::System("mount -o remount,rw /PX/Cart"));
  EXPECT_EQ(0, pxos::System("/PX/Base/Tollgate/SetupNANDCartridge.sh start"));
  EXPECT_TRUE(pxos::factory::CartridgeMounted());
  EXPECT_TRUE(pxtest::IsDir("/PX/Cart"));
  EXPECT_EQ(0, pxos::System("mount | grep -c /PX/Cart"));
  EXPECT_EQ(0, pxos::System("mount -o remount,rw /PX/Cart"));
  EXPECT_EQ(0, pxos::System("/PX/Base/Tollgate/SetupNANDCartridge.sh stop"));
  EXPECT_FALSE(pxos::factory::CartridgeMounted());
  // A scripted status 4 makes "start" fail without mounting.
  pxos::factory::SetTool("SetupNANDCartridge.sh", 4);
  EXPECT_EQ(ExitStatus(4), pxos::System("/PX/Base/Tollgate/SetupNANDCartridge.sh start"));
  EXPECT_FALSE(pxos::factory::CartridgeMounted());
  // An argument other than start or stop exits 2.
  EXPECT_EQ(ExitStatus(2), pxos::System("/PX/Base/Tollgate/SetupNANDCartridge.sh restart"));
}
