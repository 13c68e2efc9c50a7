// The compatibility documents and the view-frame document choice (see TitleDocuments.h).
#include "internal/TitleDocuments.h"

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/SystemData.h>
#include "internal/LaunchPath.h"

namespace titledocs {

namespace {
// Only Tuva and Vestrima have a compatibility document. Other platforms get "", which
// CompatibilityEntry treats as no entry.
Glib::ustring CompatibilityPath() {
  const Glib::ustring downloads = CSystemData::Instance()->GetDownloadsPath();
  switch (BaseUtils::Instance()->GetPlatformType()) {
    case BaseUtils::kPlatformTypeTuva: return downloads + "HOV2-0x00210008-200000" + "/TuvaCompatibility.json";
    case BaseUtils::kPlatformTypeVestrima: return downloads + "ZEM2-0x00210008-200000" + "/VestrimaCompatibility.json";
    default: return "";
  }
}

// The title's "GameInfo.json" as a loaded document; false when missing or unreadable.
bool LoadGameInfo(Glib::ustring const& titleFolder, OZM::CJSonFile& doc) {
  // Checks that the file exists before loading. Load must return 0 and the root must be an object.
  return BaseUtils::Instance()->FileExists(titleFolder + "/GameInfo.json") && doc.Load() == 0 && doc.mRoot.isObject();
}
}  // namespace

// Copies the object stored under the product's key into entry. It returns false for a missing
// file, a failed load, a root that is not an object, or a missing or non-object member. On false,
// entry is left unchanged.
bool CompatibilityEntry(unsigned long productId, OZM::Value& entry) {
  const Glib::ustring path = CompatibilityPath();
  if (path.empty() || !BaseUtils::Instance()->FileExists(path)) return false;
  OZM::CJSonFile doc(path, 0);
  if (doc.Load() != 0 || !doc.mRoot.isObject()) return false;
  const Glib::ustring key = launchpath::ProductKey(productId);
  if (!doc.mRoot.isMember(key) || !doc.mRoot[key].isObject()) return false;
  entry = doc.mRoot[key];
  return true;
}

// Accepts a non-negative int, or a uint up to 0x7FFFFFFF. For example, 3 gives 3, while -1 and
// 0x80000000 give false. value is left unchanged on false.
bool CountOf(const OZM::Value& entry, const char* key, long& value) {
  if (!entry.isMember(key)) return false;
  const OZM::Value& v = entry[key];
  if (v.isInt() && v.asInt() >= 0) {
    value = v.asInt();
    return true;
  }
  if (v.isUInt() && v.asUInt() <= 0x7FFFFFFFu) {
    value = static_cast<long>(v.asUInt());
    return true;
  }
  return false;
}

// True for a member of any type, including null.
bool GameInfoHas(Glib::ustring const& titleFolder, const char* key) {
  OZM::CJSonFile doc(titleFolder + "/GameInfo.json", 0);
  return LoadGameInfo(titleFolder, doc) && doc.mRoot.isMember(key);
}

// A "ViewFrame" member in GameInfo wins: a string is appended to appPath, and any other type gives
// "". Without that member, only titles whose meta device type is "TumbletRanger" get a path. The
// search runs: localized package, localized default, unlocalized package, then the unlocalized
// default.
Glib::ustring ViewFrameDocument(Glib::ustring const& titleFolder, Glib::ustring const& appPath) {
  OZM::CJSonFile doc(titleFolder + "/GameInfo.json", 0);
  if (!LoadGameInfo(titleFolder, doc)) return "";
  if (doc.mRoot.isMember("ViewFrame")) {
    const OZM::Value& name = doc.mRoot["ViewFrame"];
    return name.isString() ? appPath + name.asString() : Glib::ustring();
  }
  const OZM::CMetaInfo meta(titleFolder);
  if (meta.GetDeviceType() != "TumbletRanger") return "";
  const Glib::ustring base = CSystemData::Instance()->GetBasePath();
  const Glib::ustring locale = meta.GetTagString("Locale");
  // A locale shorter than two characters gives a shorter language part.
  const Glib::ustring ll = locale.substr(0, 2);
  const Glib::ustring pkg = meta.GetPackageId();
  const Glib::ustring candidates[] = {
      base + "/TamselTitles_" + ll + "/" + pkg + "/ViewFrame.json",
      base + "/TamselTitles_" + ll + "/Default/ViewFrame.json",
      base + "/TamselTitles/" + pkg + "/ViewFrame.json",
  };
  for (const Glib::ustring& candidate : candidates) {
    if (BaseUtils::Instance()->FileExists(candidate)) return candidate;
  }
  // Returned without checking that the file exists.
  return base + "/TamselTitles/Default/ViewFrame.json";
}

}  // namespace titledocs
