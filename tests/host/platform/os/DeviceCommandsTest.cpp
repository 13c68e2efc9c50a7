// The fakes of the device's own commands, answering from the device root.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "DeviceRootEnvironment.h"
#include "pxos/CommandRunner.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"

using pxos::System;
using pxos::commands::ExitStatus;
namespace device = pxos::device;

TEST(DeviceCommands, EchoWritesTheDeviceFile) {
  device::InstallDeviceCommands();
  // echo writes only into an existing directory under the device root, so the backlight folder is
  // made first. A missing folder gives 1.
  pxtest::MakeDirs("/sys/class/backlight/px2000-pwm-bl");
  EXPECT_EQ(0, System("echo 511 > /sys/class/backlight/px2000-pwm-bl/brightness"));
  EXPECT_EQ("511\n", pxtest::ReadFile("/sys/class/backlight/px2000-pwm-bl/brightness"));
  EXPECT_EQ(ExitStatus(1), System("echo 1 > /sys/no/such/folder/value"));
  // Appending and relative paths are refused with 2, and so are two redirections.
  EXPECT_EQ(ExitStatus(2), System("echo 1 >> /tmp/x"));
  EXPECT_EQ(ExitStatus(2), System("echo 1 > relative"));
  // Several words, and a redirection written against its file.
  EXPECT_EQ(0, System("echo USER ABORTED > /tmp/TSCalResult"));
  EXPECT_EQ("USER ABORTED\n", pxtest::ReadFile("/tmp/TSCalResult"));
  EXPECT_EQ(0, System("echo 100 >/tmp/min_x"));
  EXPECT_EQ("100\n", pxtest::ReadFile("/tmp/min_x"));
  EXPECT_EQ(ExitStatus(2), System("echo 1 > /tmp/a > /tmp/b"));
}

TEST(DeviceCommands, DaemonFramebufferAndModeScript) {
  device::InstallDeviceCommands();
  // The volume reads -1 until a set reaches the daemon.
  EXPECT_EQ(-1, device::DaemonVolume());
  EXPECT_EQ(0, System("pxd-ctrl set volume 0"));
  EXPECT_EQ(0, System("pxd-ctrl set backlight 3"));
  EXPECT_EQ(0, System("pxd-ctrl get volume"));
  // A non-numeric value exits with 2 and leaves the stored volume at 0.
  EXPECT_EQ(ExitStatus(2), System("pxd-ctrl set volume loud"));
  EXPECT_EQ(0, device::DaemonVolume());
  EXPECT_EQ(3, device::DaemonBacklight());
  EXPECT_EQ(0, System("fbctrl /dev/fb1 set blank 1"));
  EXPECT_EQ(1, device::FramebufferBlank("/dev/fb1"));
  // Only the framebuffer that was set reports blank; /dev/fb0 is still -1.
  EXPECT_EQ(-1, device::FramebufferBlank("/dev/fb0"));
  pxtest::RemoveAll("/usr/bin/mfgmode.sh");
  // The mode script runs only when the file exists and is executable; without the file the exit
  // status is 127. The argument it was called with, 2, is kept for MfgModeSet.
  EXPECT_EQ(ExitStatus(127), System("/usr/bin/mfgmode.sh 2"));  // no script
  pxtest::WriteFile("/usr/bin/mfgmode.sh", "#!/bin/sh\n");
  chmod(pxtest::Host("/usr/bin/mfgmode.sh").c_str(), 0755);
  EXPECT_EQ(0, System("/usr/bin/mfgmode.sh 2"));
  EXPECT_EQ(2, device::MfgModeSet());
}

TEST(DeviceCommands, SyncPoweroffAndScriptedFailures) {
  device::InstallDeviceCommands();
  int hooks = 0;
  device::OnPowerOff([&hooks] { ++hooks; });
  // The first two syncs fail with 5 and are not counted; the third succeeds, so Syncs is 1.
  device::FailCommand("sync", 2, 5);
  EXPECT_EQ(ExitStatus(5), System("sync"));
  EXPECT_EQ(ExitStatus(5), System("sync"));
  EXPECT_EQ(0, System("sync"));
  EXPECT_EQ(1, device::Syncs());
  device::FailCommand("poweroff", 1);
  // A failed poweroff leaves the device on and does not call the hook. Only the successful one
  // sets PoweredOff and calls the hook once.
  EXPECT_NE(0, System("poweroff"));
  EXPECT_FALSE(device::PoweredOff());
  EXPECT_EQ(0, System("poweroff"));
  EXPECT_TRUE(device::PoweredOff());
  EXPECT_EQ(1, hooks);
  // The hook captures the local `hooks` by reference, so it is cleared before that variable goes
  // out of scope.
  device::OnPowerOff(nullptr);
  EXPECT_EQ(0, pxos::commands::UnknownCount());
}

TEST(DeviceCommands, BoardProfileQueries) {
  device::InstallDeviceCommands();
  const char kMfgMode[] = "ls -al /usr/bin/mfgmode.sh | cut -d ' ' -f1 | grep -c x";
  EXPECT_EQ(0, System(kMfgMode));  // the image's script has its x bit
  chmod(pxtest::Host("/usr/bin/mfgmode.sh").c_str(), 0644);
  // Once the x bit is removed, grep -c finds no match and the pipeline exits with 1.
  EXPECT_EQ(ExitStatus(1), System(kMfgMode));
  EXPECT_EQ(ExitStatus(1), System(" dmesg | grep BMA222"));
  pxtest::WriteFile("/var/log/dmesg", "[ 1.2] bma222 2-0008: BMA222 found\n");
  EXPECT_EQ(0, System(" dmesg | grep BMA222"));
  // Each query fails with 1 until the file it reads exists with a matching line.
  EXPECT_EQ(ExitStatus(1), System("cat /proc/cmdline | grep -c mmcblk"));
  pxtest::WriteFile("/proc/cmdline", "console=ttyS0 root=/dev/mmcblk0p2\n");
  EXPECT_EQ(0, System("cat /proc/cmdline | grep -c mmcblk"));
  EXPECT_EQ(0, System("grep root=/dev/mmcblk /proc/cmdline > /dev/null"));
  pxtest::WriteFile("/proc/cmdline", "console=ttyS0 root=/dev/mtdblock2 extra=mmcblk\n");
  // The match needs the full "root=/dev/mmcblk"; "mmcblk" appearing only in another option does
  // not count.
  EXPECT_EQ(ExitStatus(1), System("grep root=/dev/mmcblk /proc/cmdline > /dev/null"));
  const char kNor[] = "grep px1000-nor /proc/iomem | cut -d '-' -f 1 | grep -c 84000000";
  EXPECT_EQ(ExitStatus(1), System(kNor));
  pxtest::WriteFile("/proc/iomem", "80000000-83ffffff : px1000-nor\n84000000-84ffffff : other\n");
  // The px1000-nor line starts at 80000000, so the cut field is not 84000000. The line that does
  // start at 84000000 is not px1000-nor, so grep filters it out first.
  EXPECT_EQ(ExitStatus(1), System(kNor));
  pxtest::WriteFile("/proc/iomem", "00000000-03ffffff : System RAM\n84000000-841fffff : px1000-nor\n");
  EXPECT_EQ(0, System(kNor));
  EXPECT_EQ(0, System("/PX/Base/Tollgate/ValidateBase.sh"));
  // ValidateBase.sh exits with 0 and writes its PASS line to the NAND result file.
  EXPECT_EQ("PASS: NOR, Mfg and NAND valid\n", pxtest::ReadFile("/tmp/ValidateNANDResult"));
}

TEST(DeviceCommands, BootLoaderVersionQueryWritesItsFile) {
  device::InstallDeviceCommands();
  const char query[] = "get-bootstrap-version2 < /dev/`fgrep NOR_Boot /proc/mtd | cut -d : -f 1` > /tmp/eb";
  pxtest::RemoveAll("/tmp/eb");
  EXPECT_EQ(0, System(query));
  // With nothing set, the version written is "1.0.0" plus a newline.
  EXPECT_EQ("1.0.0\n", pxtest::ReadFile("/tmp/eb"));
  device::SetBootstrapVersion("2.1\n");
  EXPECT_EQ(0, System(query));
  EXPECT_EQ("2.1\n", pxtest::ReadFile("/tmp/eb"));
  device::FailCommand("get-bootstrap-version2", 1, 127);
  pxtest::RemoveAll("/tmp/eb");
  // On a scripted failure the command exits with 127 and the output file is not created, unlike
  // the empty file left by a failing mfgdata get.
  EXPECT_EQ(ExitStatus(127), System(query));
  EXPECT_FALSE(pxtest::Exists("/tmp/eb"));
  // Without the `<` redirection the command exits with 2.
  EXPECT_EQ(ExitStatus(2), System("get-bootstrap-version2 /dev/mtd0"));
}
