// The built plug-in, named in "plugin.ini" under the device's Flash folder, loaded by the real
// platform layer's plug-in entry in the test player; its one export; PX.JSON through the
// loaded record writing and reading a file on the device root.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "DeviceRootEnvironment.h"
#include "FlashKobi/Host/FlashKobiControl.h"
#include "LoadedPluginFixture.h"

TEST_F(PluginLoaded, TheListNamesTheBuiltLibraryAndOnlyInitPluginLeavesIt) {
  EXPECT_STREQ("PlovixPlugin", record->mName);
  EXPECT_EQ(nullptr, record->mNext);
  void* handle = dlopen(pxtest::Host(kFolder + "/PlovixPlugin.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(handle, record->mLibraryHandle);
  EXPECT_NE(nullptr, dlsym(handle, "InitPlugin"));
  for (const char* hidden : {"DestroyPlugin", "debugMPI_", "_ZN7PX_JSON4loadEP6FnInfo", "_Z14FillJsonObjectP18ExtensionInterfacePv"}) {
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
  void* one = host.Int(1), *text = host.String("two");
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
