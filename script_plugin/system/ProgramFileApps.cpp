// PX.CSystem.GetProgramFileApps and PX.CSystem.GetCartridgeApp: the installed apps for the
// main menu, and the app on the cartridge.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/SystemData.h>
#include "entry/PluginDebug.h"
#include "system/CatalogueRules.h"
#include "system/GameInfo.h"
#include "system/PackageFolder.h"
#include "system/SystemPlugin.h"
#include "values/ScriptArgs.h"

namespace {
// These are compared with GetPlatformType to choose the order document and the sort.
const int kTuva = BaseUtils::kPlatformTypeTuva;
const int kBremona = BaseUtils::kPlatformTypeBremona;
const int kVestrima = BaseUtils::kPlatformTypeVestrima;
const int kTamsel = BaseUtils::kPlatformTypeTamsel;

// The player's own order of the menu, else the one shipped with the language's assets.
std::unique_ptr<OZM::CJSonFile> LoadOrderDocument(tPlayerID player) {
  BaseUtils* utils = BaseUtils::Instance();
  CSystemData* system = CSystemData::Instance();
  const int platform = utils->GetPlatformType();
  const char* assets = nullptr;
  if (platform == kTuva)
    assets = "TuvaAssets_";
  else if (platform == kBremona || platform == kVestrima)
    assets = "SlatAssets_";
  // Tamsel and any other platform load no order document, so records keep the SortNumber from
  // GameInfo.json or the default 0x7FFFFFFF.
  if (assets == nullptr) return nullptr;
  // Only Bremona and Vestrima reach the trace output.
  const bool traced = platform != kTuva;
  if (traced) debugMPI_.DebugOut(kPluginError, "SystemPlugin::getProgramFileApps - Vestrima - getting ready to sort\n");
  const Glib::ustring own = CurrentPackageFolder(player);
  Glib::ustring path = own + "ProgramFileAppOrder.json";
  if (own.empty() || !utils->FileExists(path)) {
    if (traced) debugMPI_.DebugOut(kPluginError, "SystemPlugin::getProgramFileApps - Vestrima - sort file not found\n");
    // The fallback is the base path, the asset prefix and the first two characters of the locale
    // code. For example, locale "fr_FR" on Tuva gives base +
    // "TuvaAssets_fr/Data/ProgramFileAppOrder.json".
    path = system->GetBasePath() + assets + system->GetLocaleCode().substr(0, 2) + "/Data/ProgramFileAppOrder.json";
  }
  if (traced) {
    debugMPI_.DebugOut(kPluginError, "SystemPlugin::getProgramFileApps - Vestrima - sort file exists %s\n",
                       path.c_str());
  }
  if (!utils->FileExists(path)) return nullptr;
  std::unique_ptr<OZM::CJSonFile> order(new OZM::CJSonFile(path, 0));
  // The result of Load is not checked here; CollectGameInfo uses the document only when its root
  // is an object.
  order->Load();
  return order;
}

// Titles the player has started in their installed version are no longer new; members for
// packages that are gone are dropped from the player's list.
void ApplyRecentGames(std::vector<GameInfo>& list, tPlayerID player) {
  // Only player slots 0 to 3 have a recent list; the unsigned cast also rejects negative ids.
  if (static_cast<uint32_t>(player) > 3u) return;
  const Glib::ustring own = CurrentPackageFolder(player);
  const Glib::ustring path = own + "RecentGames.json";
  if (own.empty() || !BaseUtils::Instance()->FileExists(path)) return;
  OZM::CJSonFile recent(path, 1);
  if (recent.Load() != 0 || !recent.mRoot.isObject()) return;
  std::vector<std::string> stale;
  const OZM::Value& root = recent.mRoot;
  // Ids of packages no longer in the list are collected and removed only after the walk over the
  // members is done.
  for (const auto& member : root.asMap()) {
    const char* id = member.first.c_str();
    auto it = std::find_if(list.begin(), list.end(), [id](const GameInfo& info) { return info.mPackageId == id; });
    if (it == list.end()) {
      stale.push_back(id);
      continue;
    }
    const OZM::Value& entry = member.second;
    // The version is compared as text with mVersion, which CollectGameInfo stripped of quotes. For
    // example, "1.2" recorded and "1.2" installed clears the new flag, while "1.1" leaves it set.
    if (entry.isObject() && entry["Version"].isString() && entry["Version"].asString() == it->mVersion) it->mIsNew = 0;
  }
  for (const std::string& id : stale) recent.mRoot.remove(id.c_str());
  // The file is written only when members were removed; clearing new flags changes only the
  // records.
  if (!stale.empty()) recent.Save();
}

template <typename Predicate>
void RemoveIf(std::vector<GameInfo>& list, Predicate drop) {
  list.erase(std::remove_if(list.begin(), list.end(), drop), list.end());
}

// The filter rewrites the shared selection for "HideIconLabel", so Sort and FailFilter see the
// rewritten value.
void ApplyFilter(std::vector<GameInfo>& list) {
  const Glib::ustring& selection = gSortingPopUpSelection;
  if (selection.raw() == "All") return;
  if (selection.raw() == "New") {
    RemoveIf(list, NotNew);
  } else if (selection.raw().compare(0, 13, "HideIconLabel") == 0) {
    // The word and one separator go; what follows is the label to hide (nothing may follow).
    gSortingPopUpSelection = selection.size() > 14 ? selection.substr(14) : Glib::ustring();
    // For example, "HideIconLabel Music" (19 characters) leaves "Music". The bare word leaves "",
    // so records with an empty icon label are dropped.
    RemoveIf(list, MatchLabel);
  } else {
    // Any other selection is a category: "book" keeps records of category "Book", letter case
    // aside.
    RemoveIf(list, FailFilter);
  }
}

// Other platforms keep directory order. std::sort is unstable, so records that compare equal may
// come out in any order.
void Sort(std::vector<GameInfo>& list) {
  const int platform = BaseUtils::Instance()->GetPlatformType();
  if (platform == kTamsel) {
    std::sort(list.begin(), list.end(), SortByTitle);
  } else if (platform == kTuva) {
    std::sort(list.begin(), list.end(), SortBySortNumberThenTitle);
  } else if (platform == kBremona || platform == kVestrima) {
    // The match is exact here, unlike the case-blind category filter. "Book" sorts by book
    // priority, then records that are not new before new ones, then earlier install time.
    std::sort(list.begin(), list.end(), gSortingPopUpSelection.raw() == "Book" ? SortBooks : SortBySortNumber);
  }
}

// Only the first teaser record is handled. If a scan saw an accessory app it is removed; otherwise
// it is moved to the end and marked not new. For example, [T, A, B] becomes [A, B, T], and seen
// keeps T from moving again when the walk reaches it.
void PlaceAccessoryTeaser(std::vector<GameInfo>& list) {
  bool seen = false;
  for (size_t i = 0; i < list.size();) {
    debugMPI_.DebugOut(kPluginTrace, "***************** SystemPlugin:: showAccessoryTeaser *********** %d\n",
                       showAccessoryTeaser);
    if (seen || list[i].mTitle != "AccessoryTeaser") {
      ++i;
      continue;
    }
    seen = true;
    if (showAccessoryTeaser == 0) {
      list.erase(list.begin() + static_cast<long>(i));
      debugMPI_.DebugOut(kPluginTrace, "***************** DELETING *********** %d\n", showAccessoryTeaser);
      return;
    }
    GameInfo teaser = list[i];
    teaser.mIsNew = 0;
    list.erase(list.begin() + static_cast<long>(i));
    list.push_back(teaser);  // the walk goes on at the record that followed it
  }
}

// The folder walk calls CollectGameInfo once per subfolder, with &scan as its context.
void Scan(const Glib::ustring& folder, GameInfoScan& scan) {
  BaseUtils::Instance()->EnumFolder(folder, CollectGameInfo, BaseUtils::kSelectFolders, &scan);
}
}  // namespace

void getProgramFileApps(FnInfo* fn) {
  ExtensionInterface* ext = fn->mExtension;
  debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::getProgramFileApps\n");
  // With no argument the selection is "All", so every app is kept.
  gSortingPopUpSelection = fn->mArgCount > 0 ? ArgText(ext, fn->mArgs[0]) : Glib::ustring("All");
  CSystemData* system = CSystemData::Instance();
  const tPlayerID player = system->GetCurrentPlayerID();
  GameInfoScan scan;
  std::unique_ptr<OZM::CJSonFile> order = LoadOrderDocument(player);
  scan.order = order.get();
  // This must be set before the scan so that PlayerMayUse applies each package's access rules.
  gGetGameInfoEnforceAccess = 1;
  srand(static_cast<unsigned>(time(nullptr)));
  Scan(system->GetProgramFilesPath(), scan);
  std::vector<GameInfo>& list = scan.list;
  // This runs before the filter so that "New" sees the flags cleared by the recent list.
  ApplyRecentGames(list, player);
  ApplyFilter(list);
  Sort(list);
  PlaceAccessoryTeaser(list);

  std::vector<void*> elements;
  elements.reserve(list.size());
  for (GameInfo& info : list) {
    info.createASObject(ext);
    // Apps whose object could not be built are left out of the array.
    if (info.mWorkspace.value != nullptr) elements.push_back(info.mWorkspace.value);
  }
  CallRecord call = {"Array", elements.empty() ? nullptr : elements.data(), static_cast<int32_t>(elements.size()), 0};
  void* array = nullptr;
  ext->ConstructObject(ext, &call, &array);
  if (array != nullptr) ext->SetObject(ext, fn->mResult, array);
  // The workspaces are released only after the array is built and stored in the result. The order
  // document stays alive through the scan because scan.order points into it.
  for (GameInfo& info : list) info.ReleaseWorkspace(ext);
  if (array != nullptr) ext->ReleaseObject(ext, array);
  order.reset();
  debugMPI_.DebugOut(kPluginTrace, "***************** SystemPlugin:: showAccessoryTeaser *********** %d\n",
                     showAccessoryTeaser);
}

// Access rules are not enforced here. Only the first app in directory order is returned, as its
// object rather than its wrapping value; an empty cartridge leaves the result untouched.
void getCartridgeApp(FnInfo* fn) {
  ExtensionInterface* ext = fn->mExtension;
  debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::getCartridgeApps\n");
  gGetGameInfoEnforceAccess = 0;
  gSortingPopUpSelection = "All";
  GameInfoScan scan;
  Scan(CSystemData::Instance()->GetCartPath(), scan);
  if (scan.list.empty()) return;
  GameInfo& first = scan.list.front();
  first.createASObject(ext);
  if (first.mWorkspace.object != nullptr) ext->SetObject(ext, fn->mResult, first.mWorkspace.object);
  first.ReleaseWorkspace(ext);
}
