// The factory program's tool fakes: the manufacturing-data store, scripts with result files,
// the media player's RMS verdict, "rm -f", and the file written at a virtual time.
#include <gtest/gtest.h>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "pxos/CommandRunner.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/FactoryTools.h"

using pxos::commands::ExitStatus;

TEST(FactoryTools, MfgDataKeepsValuesAndAnswersGetIntoAFile) {
  pxos::factory::InstallFactoryTools();
  // A get for an unset key exits with 1, but the redirection still creates the file, empty.
  EXPECT_EQ(ExitStatus(1), pxos::System("mfgdata get bid > /tmp/bid"));  // unknown: an empty file
  EXPECT_TRUE(pxtest::Exists("/tmp/bid"));
  EXPECT_EQ("", pxtest::ReadFile("/tmp/bid"));
  // A trailing newline in the command is accepted.
  EXPECT_EQ(0, pxos::System("mfgdata set bid 802\n"));
  EXPECT_EQ(0, pxos::System("mfgdata get bid > /tmp/bid"));
  EXPECT_EQ("802\n", pxtest::ReadFile("/tmp/bid"));
  // Every word after the key is kept as one value, "1 2 3".
  EXPECT_EQ(0, pxos::System("mfgdata set aclcal 1 2 3"));
  EXPECT_EQ("1 2 3", pxos::factory::MfgDataValue("aclcal"));
  // The next set fails with status 4. The set after it succeeds and stores its value.
  pxos::factory::FailMfgDataSet(1, 4);
  EXPECT_EQ(ExitStatus(4), pxos::System("mfgdata set bl 5"));
  EXPECT_EQ(0, pxos::System("mfgdata set bl 6"));
  EXPECT_EQ("6", pxos::factory::MfgDataValue("bl"));
  // An unknown mfgdata subcommand exits with 2.
  EXPECT_EQ(ExitStatus(2), pxos::System("mfgdata frobnicate"));
}

TEST(FactoryTools, ScriptsPlayerAndRemoval) {
  pxos::factory::InstallFactoryTools();
  // SetTool gives a tool its exit status and result text. Running the tool writes that text plus a
  // newline to the tool's result file.
  pxos::factory::SetTool("ResetUnit.sh", 3, "FAIL: no reset");
  EXPECT_EQ(ExitStatus(3), pxos::System("/PX/Base/Tollgate/ResetUnit.sh"));
  EXPECT_EQ("FAIL: no reset\n", pxtest::ReadFile("/tmp/ResetUnitResult"));
  // A tool with nothing set exits with 0 and writes no result file.
  EXPECT_EQ(0, pxos::System("/PX/Base/Tollgate/DeleteMfg.sh"));  // nothing set: exit 0, no file
  EXPECT_FALSE(pxtest::Exists("/tmp/DeleteMfgResult"));
  pxos::factory::SetTool("RMS_test.swf", 0, "PASS");
  // The player command is matched with its swf argument and query string. Its result goes to
  // /tmp/RMSTestResult, a name that differs from the tool's name.
  EXPECT_EQ(0, pxos::System("/PX/Base/Flash/bin/saplayer /PX/Base/Tollgate/RMS_test.swf?Avg=1\\&RMSALL=2"));
  EXPECT_EQ("PASS\n", pxtest::ReadFile("/tmp/RMSTestResult"));
  EXPECT_EQ(0, pxos::System("rm -f /tmp/RMSTestResult"));
  EXPECT_FALSE(pxtest::Exists("/tmp/RMSTestResult"));
  // rm -f on a missing file still returns 0.
  EXPECT_EQ(0, pxos::System("rm -f /tmp/RMSTestResult"));  // already gone: still fine
  // Every command here reached a fake, so none counted as unknown.
  EXPECT_EQ(0, pxos::commands::UnknownCount());
}

TEST(FactoryTools, FileWrittenWhenTheVirtualClockGetsThere) {
  pxos::factory::InstallFactoryTools();
  Plovix::Tessel::Host::FreezeClock(0);
  // After advancing 499000 the file is absent; at 500000 in total it appears. So a delay of 500
  // here equals 500000 of AdvanceClock's units.
  pxos::factory::WriteFileAt("/tmp/BLCalResult", "PASS\n", 500);
  Plovix::Tessel::Host::AdvanceClock(499000);
  EXPECT_FALSE(pxtest::Exists("/tmp/BLCalResult"));
  Plovix::Tessel::Host::AdvanceClock(1000);
  EXPECT_EQ("PASS\n", pxtest::ReadFile("/tmp/BLCalResult"));
  Plovix::Tessel::Host::UnfreezeClock();
}
