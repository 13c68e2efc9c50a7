// The loaded plug-in's file classes end to end: a script's atomic write, a shell command
// answered by the runner's fake, and a touch calibration, all on the device root.
#include <gtest/gtest.h>

#include <string>

#include "DeviceRootEnvironment.h"
#include "LoadedPluginFixture.h"
#include "pxos/host/CommandControl.h"

TEST_F(PluginLoaded, FileWritesAndCalibrationReachTheDeviceRoot) {
  const std::string path = "/PX/Bulk/Data/script.txt";
  pxtest::WriteFile(path, "before\n");
  void* file = host.Construct("PX.File", {host.String(path), host.String("a")});
  host.Release(host.Invoke(file, "writeline", {host.String("appended")}));
  // While open, the append writes into a shadow beside the target; the close below commits it and
  // removes the shadow.
  EXPECT_TRUE(pxtest::Exists(path + ".atomic"));
  host.Release(host.Invoke(file, "close"));
  host.Destroy(file);
  EXPECT_EQ("before\nappended\n", pxtest::ReadFile(path));
  EXPECT_FALSE(pxtest::Exists(path + ".atomic"));

  pxos::commands::InstallFake("sync", [](const std::string&) { return pxos::commands::ExitStatus(1); });
  void* status = host.Call("PX.OS", "system", {host.String("sync")});
  // The fake's exit code 1 reaches the script as 256, the code held in the second byte as a wait
  // status holds it (1 × 256).
  EXPECT_EQ(256, host.IntOf(status));
  host.Release(status);
  EXPECT_EQ(std::vector<std::string>{"sync"}, pxos::commands::Recorded());

  pxtest::WriteFile("/tmp/force_cal", "");
  void* calibrated =
      host.Call("PX.Touchscreen", "calibrate",
                {host.Int(10), host.Int(20), host.Int(30), host.Int(40), host.Int(50), host.Int(60), host.Int(70)});
  EXPECT_EQ("true", host.Describe(calibrated));
  host.Release(calibrated);
  // The pointercal line holds the seven arguments reordered as 2nd, 3rd, 1st, 5th, 6th, 4th, 7th;
  // the seventh, 70, also lands in a6.
  EXPECT_EQ("20 30 10 50 60 40 70\n", pxtest::ReadFile("/flags/pointercal"));
  EXPECT_EQ("70", pxtest::ReadFile("/sys/devices/platform/px2000-touchscreen/a6"));
  // The flag file made before the calibrate is gone after it.
  EXPECT_FALSE(pxtest::Exists("/tmp/force_cal"));
  EXPECT_EQ(0u, host.LiveObjects());
  EXPECT_EQ(0u, host.LiveTexts());
}
