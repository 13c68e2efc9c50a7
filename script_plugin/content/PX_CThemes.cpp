// PX.CThemes. A pack lists its images in "ThemesOrder.json", an array of file names in display
// order; a pack without one, or with anything but a non-empty array, contributes nothing.
#include "content/PX_CThemes.h"

#include <utility>
#include <vector>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/SystemData.h>
#include "content/ContentAccess.h"
#include "entry/PluginDebug.h"
#include "records/ScriptResults.h"

namespace {
// Compared with each candidate folder's meta product id.
const unsigned long kThemePackProductId = 0x1F1E0002;

// The default pack's folder as the system's paths name it; "" without one.
Glib::ustring DefaultPack() {
  // Read with the flag 0, as every read-only document in these files is. A missing or unparsable
  // file, a non-object root or a missing member all give "".
  OZM::CJSonFile paths(CSystemData::Instance()->GetBasePath() + "SlatAssets/Data/AppPaths.json", 0);
  paths.Load();
  const OZM::Value& root = paths.mRoot;
  return root.isObject() && root.isMember("DefaultThemesPack") ? root["DefaultThemesPack"].asString() : Glib::ustring();
}

void AppendThemes(const Glib::ustring& pack, std::vector<Glib::ustring>& themes) {
  const Glib::ustring path = pack + "/ThemesOrder.json";
  if (!BaseUtils::Instance()->FileExists(path)) return;
  OZM::CJSonFile order(path, 0);
  // A load that returns nonzero, a root that is not an array, or an empty array adds nothing. Each
  // name is prefixed with the pack folder and "/".
  if (order.Load() != 0 || !order.mRoot.isArray() || order.mRoot.size() == 0) return;
  const OZM::Value& names = order.mRoot;
  for (unsigned i = 0; i < names.size(); ++i) themes.push_back(pack + "/" + names[i].asString());
}
}  // namespace

unsigned char GetNewThemePack(Glib::ustring const& folder, void* data) {
  std::vector<Glib::ustring>* list = static_cast<std::vector<Glib::ustring>*>(data);
  // Returns 1 on every path, so the folder scan never stops early. A folder is skipped when there
  // is no list or when it is not an installed package.
  if (list == nullptr || !content::IsInstalledPackage(folder)) return 1;
  const OZM::CMetaInfo meta(folder);
  CSystemData* system = CSystemData::Instance();
  if (meta.GetProductId() == kThemePackProductId && content::LocaleAllowed(meta, system->GetLocaleCode()) &&
      content::PlayerAllowed(meta, system->GetCurrentPlayerID())) {
    list->push_back(folder);
  }
  return 1;
}

void PX_CThemes::get(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CThemes::get()\n");
  std::vector<Glib::ustring> packs;
  BaseUtils::Instance()->EnumFolder(CSystemData::Instance()->GetDownloadsPath(), GetNewThemePack,
                                    BaseUtils::kSelectFolders, &packs);
  const Glib::ustring fallback = DefaultPack();
  // The search starts at 1: a default already first stays put. Otherwise it swaps with the first
  // pack, so [A, B, D] with default D becomes [D, B, A], and the others' order is not kept.
  for (size_t i = 1; !fallback.empty() && i < packs.size(); ++i) {
    if (packs[i] == fallback) {
      std::swap(packs[0], packs[i]);
      break;
    }
  }
  std::vector<Glib::ustring> themes;
  // Images keep the pack order, and within a pack they keep the order that ThemesOrder.json gives.
  for (const Glib::ustring& pack : packs) AppendThemes(pack, themes);
  records::StoreStringArray(fn, themes);
}
