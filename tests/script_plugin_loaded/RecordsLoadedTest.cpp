// The loaded plug-in's profile and milestone classes end to end: what a script does to a
// player's profile and milestones lands in the slot's files on the device root.
#include <gtest/gtest.h>

#include <string>

#include "DeviceRootEnvironment.h"
#include "LoadedPluginFixture.h"

TEST_F(PluginLoaded, ProfileRenameAndMilestoneReachTheSlotsFiles) {
  void* profile = host.Construct("PX.CPlayerProfile", {host.Int(0)});
  host.Release(host.Invoke(profile, "SetName", {host.String("Robin")}));
  host.Destroy(profile);
  EXPECT_NE(std::string::npos, pxtest::ReadFile("/PX/Bulk/Data/Local/0/profile.dsc").find("Robin"));

  pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000000\n");
  void* added = host.Call("PX.CMilestones", "Add", {host.String("first-steps")});
  EXPECT_EQ("true", host.Describe(added));
  host.Release(added);
  EXPECT_EQ("{\"first-steps\": true}\n\n", pxtest::ReadFile("/PX/Bulk/Data/Local/0/Milestones.json"));
  EXPECT_EQ(0u, host.LiveObjects());
  EXPECT_EQ(0u, host.LiveTexts());
}
