// Test support for the catalogue: the apps a call returns, read back property by property
// through the player's interface, and the device's settings for the current player.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <SparvoJSON/SystemData.h>
#include "PackageTree.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "PluginFixture.h"

// One app object: property name -> the host's description of the value, and the names in
// the order they were set.
struct AppObject {
  std::map<std::string, std::string> props;
  std::vector<std::string> names;
  const std::string& operator[](const std::string& name) const { return props.at(name); }
};

inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

class Catalogue : public PluginTest {
 protected:
  // The settings file names the current player before the plug-in reads it.
  void SetUp() override {
    pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000001\n");
    PluginTest::SetUp();
  }

  AppObject ObjectOf(void* object) {
    ExtensionInterface* ext = host.Interface();
    AppObject app;
    int count = 0;
    ext->GetPropertyCount(ext, object, &count);
    for (int i = 0; i < count; ++i) {
      void* value = host.Undefined();
      const char* name = nullptr;
      ext->GetPropertyAt(ext, object, i, value, &name);
      app.names.push_back(name);
      app.props[name] = host.Describe(value);
      host.Release(value);
    }
    return app;
  }

  // The apps of one call in their order; the host holds nothing more afterwards.
  std::vector<AppObject> Apps(const std::vector<void*>& args = {}) {
    HostCounts before = CountsOf(host);  // the arguments are released by the call
    void* result = host.Call("PX.CSystem", "GetProgramFileApps", args);
    std::vector<AppObject> apps;
    if (result == nullptr || host.ObjectOf(result) == nullptr || !host.IsArray(host.ObjectOf(result))) {
      ADD_FAILURE() << "no array: " << (result ? host.Describe(result) : host.LastRefusal());
    } else {
      ExtensionInterface* ext = host.Interface();
      void* array = host.ObjectOf(result);
      int count = 0;
      ext->GetPropertyCount(ext, array, &count);
      for (int i = 3; i < count; ++i) {
        void* element = host.Undefined();
        const char* name = nullptr;
        ext->GetPropertyAt(ext, array, i, element, &name);
        apps.push_back(ObjectOf(host.ObjectOf(element)));
        host.Release(element);
      }
    }
    if (result != nullptr) host.Release(result);
    before.values -= args.size();
    EXPECT_EQ(before, CountsOf(host)) << "GetProgramFileApps";
    return apps;
  }

  std::vector<AppObject> Apps(const std::string& filter) { return Apps(std::vector<void*>{host.String(filter)}); }

  static std::vector<std::string> Column(const std::vector<AppObject>& apps, const std::string& name) {
    std::vector<std::string> out;
    for (const AppObject& app : apps) out.push_back(app[name]);
    return out;
  }

  // Package ids, each without its quotes.
  static std::vector<std::string> Ids(const std::vector<AppObject>& apps) {
    std::vector<std::string> out;
    for (const AppObject& app : apps) out.push_back(app["_packageId"].substr(1, app["_packageId"].size() - 2));
    return out;
  }

  static const AppObject* Find(const std::vector<AppObject>& apps, const std::string& id) {
    for (const AppObject& app : apps) {
      if (app["_packageId"] == Quoted(id)) return &app;
    }
    return nullptr;
  }

  static bool Traced(int level, const std::string& text) {
    for (const auto& l : Plovix::Tessel::Host::CapturedDebug()) {
      if (l.module == 0x200 && l.level == level && l.text == text) return true;
    }
    return false;
  }

  // The current player's data folder of the running package (where "RecentGames.json" and
  // the player's "ProgramFileAppOrder.json" live).
  static std::string PlayerFolder() {
    CSystemData* data = CSystemData::Instance();
    return data->GetLocalDataPath(static_cast<tPlayerID>(1), data->GetCurrentGamePackageID()).raw();
  }
};
