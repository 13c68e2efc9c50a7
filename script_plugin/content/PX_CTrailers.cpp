// PX.CTrailers. Which product id marks a trailer, where the player's watched and order
// documents lie, which fallback order the system packs name and how the list is sorted all
// depend on the platform; on a platform without a row no package is a trailer.
#include "content/PX_CTrailers.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/SystemData.h>
#include "content/ContentAccess.h"
#include "entry/PluginDebug.h"
#include "pxos/FileSystem.h"
#include "values/BaseValue.h"

namespace {
// The cap is applied only when the result is built, after sorting, so the first 25 in sort order
// are kept.
const size_t kMaxTrailers = 25;

// A row is matched by type. productId picks the packages, packageId names the player's local data
// folder, assetFolder names the AppPaths.json for the fallback order, and sort orders the list.
struct PlatformRow {
  int type;
  unsigned long productId;
  const char* packageId;
  const char* assetFolder;
  bool (*sort)(const TrailerInfo&, const TrailerInfo&);
};

const PlatformRow kPlatforms[] = {
    {2, 0x170032, "WEK3-0x00170032-000000", "V7D", SortTrailersNewFirst},
    {3, 0x1E0010, "SLAT-0x001E0010-000000", "SlatAssets", SortTrailersBySortNumber},
    {4, 0x170032, "WEK3-0x00170032-000000", "TuvaAssets", SortTrailersNewFirst},
    {5, 0x1E0010, "ZEM2-0x001E0010-000000", "SlatAssets", SortTrailersBySortNumber},
};

// Unlisted types get null. get then scans with product id 0, which GetNewTrailer rejects.
const PlatformRow* ThisPlatform() {
  const int type = BaseUtils::Instance()->GetPlatformType();
  for (const PlatformRow& row : kPlatforms) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

// A document read without creating it; one that does not load reads as empty.
OZM::CJSonFile* LoadDocument(const Glib::ustring& path) {
  // The caller owns the returned document; get deletes both of them after the scan.
  OZM::CJSonFile* document = new OZM::CJSonFile(path, 0);
  document->Load();
  return document;
}

// The member as an integer, 0 without the document, an object root or the member.
int MemberInt(const OZM::CJSonFile* document, const Glib::ustring& name) {
  if (document == nullptr || !document->mRoot.isObject() || !document->mRoot.isMember(name)) return 0;
  return document->mRoot[name].asInt();
}

Glib::ustring MemberText(const OZM::Value& root, const char* name) {
  return root.isObject() && root.isMember(name) ? root[name].asString() : Glib::ustring();
}

// The order document: the player's own, else the fallback that the platform's paths name.
OZM::CJSonFile* LoadOrder(const Glib::ustring& folder, const PlatformRow& row) {
  BaseUtils* utils = BaseUtils::Instance();
  // The player's own file wins whenever it exists, even if it then loads empty. The fallback is
  // read only when that file is absent.
  if (utils->FileExists(folder + "TrailerOrder.json")) return LoadDocument(folder + "TrailerOrder.json");
  OZM::CJSonFile paths(CSystemData::Instance()->GetBasePath() + row.assetFolder + "/Data/AppPaths.json", 0);
  paths.Load();
  const Glib::ustring fallback = MemberText(paths.mRoot, "DefaultTrailerOrderJson");
  // Null when neither file exists, and every trailer's sort number is then 0.
  if (!fallback.empty() && utils->FileExists(fallback)) return LoadDocument(fallback);
  return nullptr;
}

// mInstallTime is not part of the object.
OZM::Value TrailerObject(const TrailerInfo& t) {
  OZM::Value object(OZM::objectValue);
  object["_jsonPath"] = OZM::Value(t.mJsonPath);
  object["_previewImage"] = OZM::Value(t.mPreviewImage);
  object["_name"] = OZM::Value(t.mName);
  object["_isNew"] = OZM::Value(t.mIsNew != 0);
  object["_iconPath"] = OZM::Value(t.mIconPath);
  object["_device"] = OZM::Value(t.mDevice);
  object["_iconLabel"] = OZM::Value(t.mIconLabel);
  object["_category"] = OZM::Value(t.mCategory);
  object["_sortNumber"] = OZM::Value(t.mSortNumber);
  return object;
}

// The number atoi reads from the name cut before its last "-" (the whole name without one).
int NameNumber(const Glib::ustring& name) {
  const std::string& raw = name.raw();
  const size_t dash = raw.rfind('-');
  return atoi((dash == std::string::npos ? raw : raw.substr(0, dash)).c_str());
}
}  // namespace

bool SortTrailersBySortNumber(const TrailerInfo& a, const TrailerInfo& b) { return a.mSortNumber < b.mSortNumber; }

bool SortTrailersNewFirst(const TrailerInfo& a, const TrailerInfo& b) {
  // A new trailer comes before one that is not new. Otherwise the name numbers decide: "2-X" comes
  // before "10-Y", and a name whose cut part starts with no digits reads as 0.
  if ((a.mIsNew != 0) != (b.mIsNew != 0)) return a.mIsNew != 0;
  return NameNumber(a.mName) < NameNumber(b.mName);
}

unsigned char GetNewTrailer(Glib::ustring const& folder, void* data) {
  TrailerScan* scan = static_cast<TrailerScan*>(data);
  // Returns 1 on every path, so the scan goes on past rejected folders.
  if (scan == nullptr || scan->mProductId == 0 || !content::IsInstalledPackage(folder)) return 1;
  const OZM::CMetaInfo meta(folder);
  CSystemData* system = CSystemData::Instance();
  if (meta.GetProductId() != scan->mProductId || !content::LocaleAllowed(meta, system->GetLocaleCode()) ||
      !content::PlayerAllowed(meta, system->GetCurrentPlayerID())) {
    return 1;
  }
  const Glib::ustring jsonPath = folder + "/TrailerInfo.json";
  if (!BaseUtils::Instance()->FileExists(jsonPath)) return 1;
  OZM::CJSonFile description(jsonPath, 0);
  description.Load();
  const OZM::Value& root = description.mRoot;

  const Glib::ustring trackingId = MemberText(root, "TrackingId");
  // Version is 0 when the description is not an object or has no Version.
  const int version = root.isObject() && root.isMember("Version") ? root["Version"].asInt() : 0;
  TrailerInfo trailer;
  trailer.mJsonPath = jsonPath;
  const Glib::ustring largeIcon = MemberText(root, "LargeIcon");
  // The choice depends on whether LargeIcon is present, not on whether it is empty.
  trailer.mPreviewImage =
      folder + "/" + (root.isObject() && root.isMember("LargeIcon") ? largeIcon : meta.GetPreviewImage());
  trailer.mName = meta.GetPackageName();
  // New when the watched version is below Version. With watched 2 and Version 3, it is new. With
  // no watched document or entry, watched reads 0, so any Version above 0 is new and Version 0
  // never is.
  trailer.mIsNew = MemberInt(scan->mWatched, trackingId) < version ? 1 : 0;
  const Glib::ustring icon = MemberText(root, "Icon");
  trailer.mIconPath = root.isObject() && root.isMember("Icon") ? folder + "/" + icon : Glib::ustring();
  trailer.mDevice = meta.GetDeviceType();
  trailer.mIconLabel = MemberText(root, "IconLabel");
  trailer.mCategory = MemberText(root, "Category");
  struct stat st;
  // 0 when the stat fails.
  trailer.mInstallTime = pxos::Stat(jsonPath.c_str(), &st) == 0 ? static_cast<int>(st.st_mtime) : 0;
  // 0 without an order document or an entry for the tracking id.
  trailer.mSortNumber = MemberInt(scan->mOrder, trackingId);
  scan->mTrailers.push_back(trailer);
  return 1;
}

void PX_CTrailers::get(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CTrailers::get()\n");
  CSystemData* system = CSystemData::Instance();
  BaseUtils* utils = BaseUtils::Instance();
  const tPlayerID player = system->GetCurrentPlayerID();
  const PlatformRow* row = ThisPlatform();

  TrailerScan scan;
  Glib::ustring folder;
  if (row != nullptr) {
    scan.mProductId = row->productId;
    folder = system->GetLocalDataPath(player, row->packageId);
  }
  debugMPI_.DebugOut(kPluginTrace, "PX_CTrailers::get() 2 \n");
  // Without the file, mWatched stays null and MemberInt reads every watched version as 0.
  if (row != nullptr && utils->FileExists(folder + "TrailersWatched.json")) {
    debugMPI_.DebugOut(kPluginTrace, "PX_CTrailers::get() 3 \n");
    scan.mWatched = LoadDocument(folder + "TrailersWatched.json");
  } else {
    debugMPI_.DebugOut(kPluginTrace, "PX_CTrailers::get() 4 \n");
  }
  if (row != nullptr) scan.mOrder = LoadOrder(folder, *row);

  // GetNewTrailer reads mWatched and mOrder while the scan runs, so they are deleted only after
  // it. Deleting a null pointer does nothing.
  utils->EnumFolder(system->GetDownloadsPath(), GetNewTrailer, BaseUtils::kSelectFolders, &scan);
  delete scan.mWatched;
  delete scan.mOrder;
  // Without a row the list is left unsorted, and the scan has collected nothing anyway.
  if (row != nullptr) std::sort(scan.mTrailers.begin(), scan.mTrailers.end(), row->sort);

  OZM::Value array(OZM::arrayValue);
  // Stops at kMaxTrailers, so later trailers in sort order are dropped.
  for (size_t i = 0; i < scan.mTrailers.size() && i < kMaxTrailers; ++i) array.append(TrailerObject(scan.mTrailers[i]));
  delete new ArrayValue(fn->mExtension, &fn->mResult, array, false);
}
