// End to end: the built plug-in loaded by the platform layer in the test player; a power
// change posted to the SDK stand-in reaches "OnPower" of the script object that asked for it,
// and only until it stops listening.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "ScriptHost.h"
#include "TestPlayer.h"

TEST(PluginLoadedEvents, PowerChangeReachesTheListeningObject) {
  const std::string folder = "/PX/Base/Flash/plugins";
  pxtest::MakeDirs(folder);
  std::filesystem::copy_file(PLOVIX_PLUGIN_LIBRARY, pxtest::Host(folder + "/PlovixPlugin.so"));
  pxtest::WriteFile(folder + "/plugin.ini", "PlovixPlugin\n");
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  pxscript::ScriptHost host;
  PluginInfo* record = player.mTables.misc.GetPluginInfo(&player.mMovie, host.Interface());
  ASSERT_NE(nullptr, record);
  host.Attach(record);

  void* listening = host.NewObject();
  host.Release(host.Call("PX.Power", "AddPowerListener", {host.ObjectValue(listening)}));
  Plovix::Tessel::Host::InjectPower(Plovix::Tessel::kPowerLowBattery);
  Plovix::Tessel::Host::WaitEventsIdle();
  auto calls = host.MethodCalls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(listening, calls[0].object);
  EXPECT_EQ("OnPower", calls[0].name);
  EXPECT_EQ(std::vector<std::string>{"3"}, calls[0].args);

  host.Release(host.Call("PX.Power", "RemovePowerListener", {host.ObjectValue(listening)}));
  Plovix::Tessel::Host::InjectPower(Plovix::Tessel::kPowerExternal);
  Plovix::Tessel::Host::WaitEventsIdle();
  EXPECT_EQ(1u, host.MethodCalls().size());
  host.ReleaseObject(listening);
  EXPECT_EQ(0u, host.LiveObjects());
  record->mDestroyPlugin(record);
  player.Stop();
}
