// PX.AppManager.MarkRecent: the current player's "RecentGames.json" keeps, per package id of
// an installed title, the version last started ({id: {"Version": version}}).
#include <algorithm>
#include <string>

#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/SystemData.h>
#include "appmanager/AppManagerPlugin.h"
#include "entry/PluginDebug.h"
#include "system/PackageFolder.h"
#include "values/ScriptArgs.h"

void markRecent(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "AppManagerPlugin::markRecent\n");
  if (fn->mArgCount < 1) {
    debugMPI_.DebugOut(kPluginTrace, "nothing passed as an app path, ignore\n");
    return;
  }
  const std::string path = ArgText(fn->mExtension, fn->mArgs[0]).raw();
  if (path.find("/PX/Bulk/ProgramFiles/") == std::string::npos) return;
  CSystemData* system = CSystemData::Instance();
  const tPlayerID player = system->GetCurrentPlayerID();
  if (static_cast<uint32_t>(player) > 3u) return;

  OZM::CMetaInfo meta(path.substr(0, path.rfind('/')));
  const Glib::ustring id = meta.GetPackageId();
  std::string version = meta.GetPackageVersion().raw();
  version.erase(std::remove(version.begin(), version.end(), '"'), version.end());

  const Glib::ustring folder = CurrentPackageFolder(player);
  if (folder.empty()) return;  // the menu's package names no folder: nothing is kept
  OZM::CJSonFile document(folder + "RecentGames.json", 1);
  document.Load();
  OZM::Value& root = document.mRoot;
  // A document that is not an object of objects is not ours to rewrite.
  if (!root.isObject() || (root.isMember(id) && !root[id].isObject())) {
    debugMPI_.DebugOut(kPluginWarning, "WARNING:  AppManagerPlugin::markRecent, %sRecentGames.json left as it is\n",
                       folder.c_str());
    return;
  }
  OZM::Value& entry = root[id];
  if (entry.type() == OZM::nullValue) entry = OZM::Value(OZM::objectValue);
  if (entry.isMember("Version") && entry["Version"].isString() && entry["Version"].asString().raw() == version) return;
  entry["Version"] = OZM::Value(version.c_str());
  document.Save();
}
