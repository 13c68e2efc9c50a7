// Test support: the built plug-in named in "plugin.ini" under the device's Flash folder and
// loaded by the real platform layer's plug-in entry in the test player, its record attached
// to a script host.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DeviceRootEnvironment.h"
#include "FlashKobi/Host/FlashKobiControl.h"
#include "ScriptHost.h"
#include "TestPlayer.h"

const std::string kFolder = "/PX/Base/Flash/plugins";

class PluginLoaded : public ::testing::Test {
 protected:
  void SetUp() override {
    pxtest::MakeDirs(kFolder);
    std::filesystem::copy_file(PLOVIX_PLUGIN_LIBRARY, pxtest::Host(kFolder + "/PlovixPlugin.so"),
                               std::filesystem::copy_options::overwrite_existing);
    pxtest::WriteFile(kFolder + "/plugin.ini", "# script classes\nPlovixPlugin\n\n");
    ASSERT_TRUE(player.Start());
    registrations = FlashKobi::Host::ExitRegistrations();
    record = player.mTables.misc.GetPluginInfo(&player.mMovie, host.Interface());
    ASSERT_NE(nullptr, record);
    host.Attach(record);
  }
  void TearDown() override {
    if (record != nullptr) record->mDestroyPlugin(record);
    player.Stop();
  }

  TestPlayer player;
  pxscript::ScriptHost host;
  PluginInfo* record = nullptr;
  int registrations = 0;
};
