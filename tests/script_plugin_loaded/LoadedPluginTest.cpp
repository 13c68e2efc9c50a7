// The built plug-in, named in "plugin.ini" under the device's Flash folder, loaded by the real
// platform layer's plug-in entry in the test player; its one export; PX.JSON through the
// loaded record writing and reading a file on the device root.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DeviceRootEnvironment.h"
#include "FlashKobi/Host/FlashKobiControl.h"
#include "LoadedPluginFixture.h"
#include "TitleProbe.h"

TEST_F(PluginLoaded, TheListNamesTheBuiltLibraryAndOnlyInitPluginLeavesIt) {
  EXPECT_STREQ("PlovixPlugin", record->mName);
  EXPECT_EQ(nullptr, record->mNext);
  void* handle = dlopen(pxtest::Host(kFolder + "/PlovixPlugin.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(handle, record->mLibraryHandle);
  EXPECT_NE(nullptr, dlsym(handle, "InitPlugin"));
  for (const char* hidden :
       {"DestroyPlugin", "debugMPI_", "_ZN7PX_JSON4loadEP6FnInfo", "_Z14FillJsonObjectP18ExtensionInterfacePv"}) {
    EXPECT_EQ(nullptr, dlsym(handle, hidden)) << hidden;
  }
  // The player's library calls were resolved in the process at load: the stand-in saw them.
  EXPECT_EQ(registrations + 1, FlashKobi::Host::ExitRegistrations());
  dlclose(handle);
}

TEST_F(PluginLoaded, SaveThenLoadThroughTheLoadedRecord) {
  const std::string path = "/PX/Bulk/Data/fromscript.json";
  const size_t values = host.LiveValues();
  void* object = host.NewObject();
  void *one = host.Int(1), *text = host.String("two");
  void* list = host.NewArray({one, text});
  host.SetProperty(object, "a", one);
  void* listValue = host.ObjectValue(list);
  host.SetProperty(object, "list", listValue);
  for (void* v : {one, text, listValue}) host.Release(v);
  host.ReleaseObject(list);
  void* value = host.ObjectValue(object);
  host.ReleaseObject(object);

  host.Release(host.Call("PX.JSON", "save", {host.String(path), value}));
  EXPECT_EQ("{\"a\": 1,\"list\": [1,\"two\"]}\n\n", pxtest::ReadFile(path));
  EXPECT_EQ(0u, host.LiveObjects());

  void* loaded = host.Call("PX.JSON", "load", {host.String(path)});
  EXPECT_EQ("{\"a\":1,\"list\":[1,\"two\"]}", host.Describe(loaded));
  host.Release(loaded);
  EXPECT_EQ(values, host.LiveValues());
  EXPECT_EQ(0u, host.LiveObjects());
  EXPECT_EQ(0u, host.LiveTexts());
}

// The started title's changes reach the script object at the player's resume, through the
// loaded plug-in and the real application manager.
TEST_F(PluginLoaded, PushAppWithAnObjectAndTheResume) {
  const std::string title = "/PX/Bulk/ProgramFiles/Doc/Title.so";
  {
    std::ifstream in(PX_DOCUMENT_TITLE, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    pxtest::WriteFile(title, bytes.str());
  }
  probe::Clear();
  void* app = host.Construct("PX.AppManager");
  const size_t values = host.LiveValues(), objects = host.LiveObjects();
  void* data = host.NewObject();
  void* one = host.Int(1);
  host.SetProperty(data, "a", one);
  host.Release(one);
  host.Release(host.Call("PX.AppManager", "PushApp", {host.String(title), host.ObjectValue(data)}));
  EXPECT_EQ((std::vector<std::string>{"launch:{\"a\": 1}\n", "launched:Create"}), probe::Calls());

  EXPECT_TRUE(FlashKobi::Host::FireResume());
  EXPECT_EQ("{\"a\":2}", host.DescribeObject(data));
  ASSERT_EQ(1u, host.MethodCalls().size());
  EXPECT_EQ("OnResume", host.MethodCalls()[0].name);
  EXPECT_TRUE(host.MethodCalls()[0].args.empty());
  host.ReleaseObject(data);
  EXPECT_EQ(values, host.LiveValues());
  EXPECT_EQ(objects, host.LiveObjects());
  host.Destroy(app);
}

// An event made and appended through the loaded plug-in lies in the player's usage log.
TEST_F(PluginLoaded, AnAppendedEventLiesInThePlayersLog) {
  host.Release(host.Call("PX.Logging.CLogFile", "SetCurrentProfile", {host.Int(1)}));
  void* event = host.Construct("PX.Logging.CAchievementEarned", {host.Int(65537)});
  host.Release(host.Call("PX.Logging.CLogFile", "Append", {host.ObjectValue(event)}));
  host.Destroy(event);
  const std::string log = pxtest::ReadFile("/PX/Bulk/Data/Uploads/1/profile.log");
  ASSERT_GE(log.size(), 8u);
  // The last record: its time stamp, then type 27, two payload bytes, badge 1.
  EXPECT_EQ(std::string("\x1b\x02\x01\x00", 4), log.substr(log.size() - 4));
  EXPECT_EQ(0u, host.LiveObjects());
}
