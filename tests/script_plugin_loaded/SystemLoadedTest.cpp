// The system classes through the test player's loaded plug-in: the settings file on the
// device root and the catalogue over a package tree.
#include <gtest/gtest.h>

#include <string>

#include "../script_plugin/PackageTree.h"
#include "DeviceRootEnvironment.h"
#include "LoadedPluginFixture.h"

TEST_F(PluginLoaded, CurrentPlayerReachesTheSettingsFile) {
  host.Release(host.Call("PX.CSystem", "SetCurrentPlayerID", {host.Int(1)}));
  // A newline is put in front so the search for a line framed by newlines also matches the file's
  // first line.
  const std::string settings = "\n" + pxtest::ReadFile("/PX/Bulk/settings.cfg");
  // The ID 1 is written as eight hex digits after "0x".
  EXPECT_NE(std::string::npos, settings.find("\nCurrProfile=0x00000001\n")) << settings;
  void* player = host.Call("PX.CSystem", "GetCurrentPlayerID");
  EXPECT_EQ("1", host.Describe(player));
  host.Release(player);
}

TEST_F(PluginLoaded, ProgramFileAppsOverAPackageTree) {
  // The current profile is set to 0 before the catalogue is read.
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000000\n");
  pkgtree::Package zoo = pkgtree::App("Zoo", "ID-Zoo", "Zoo");
  zoo.meta = "Category=\"Animals\"\n";
  zoo.gameInfo = R"({"Audio": "zoo.ogg", "SortNumber": 3})";
  pkgtree::WriteProgram(zoo);
  pkgtree::Package gone = pkgtree::App("Gone", "ID-Gone", "Gone");
  // The doomed package is written to the tree but left out of the list, which holds only Zoo.
  gone.doom = true;
  pkgtree::WriteProgram(gone);

  const size_t values = host.LiveValues();
  void* apps = host.Call("PX.CSystem", "GetProgramFileApps");
  // SortNumber 3 and the audio name come from gameInfo and the category from meta; audio, icon and
  // app paths are joined under the package's folder in ProgramFiles, and fields with no source
  // stay empty, false or 0.
  EXPECT_EQ(
      "[{\"_adjustIcon\":false,\"_packageId\":\"ID-Zoo\",\"_sortNumber\":3,\"_subtitleY\":0,\"_iconLabel\":\"\","
      "\"_device\":\"\",\"_subtitleSize\":0,\"_titleSize\":0,\"_isAccessoryApp\":false,\"_cartDependency\":0,"
      "\"_category\":\"Animals\",\"_isNew\":true,\"_isKobiGame\":false,"
      "\"_audioPath\":[\"/PX/Bulk/ProgramFiles/Zoo/zoo.ogg\"],\"_largeIconPath\":\"\",\"_subtitle\":\"\","
      "\"_iconPath\":\"/PX/Bulk/ProgramFiles/Zoo/icon.png\",\"_title\":\"Zoo\","
      "\"_appPath\":\"/PX/Bulk/ProgramFiles/Zoo/main.swf\",\"_isApp\":true}]",
      host.Describe(apps));
  host.Release(apps);
  // After the release the counts are back where they were: building the list left no value, object
  // or text alive.
  EXPECT_EQ(values, host.LiveValues());
  EXPECT_EQ(0u, host.LiveObjects());
  EXPECT_EQ(0u, host.LiveTexts());
}
