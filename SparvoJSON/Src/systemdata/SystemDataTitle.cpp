// CSystemData: the running title (folder, ids), the current player and the title flags.
#include <SparvoJSON/SystemData.h>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/MetaInfo.h>
#include "baseutils/LibraryDebug.h"
#include "baseutils/Paths.h"
#include "systemdata/SystemDataSettings.h"

using namespace Plovix::Tessel;
using SparvoInternal::Slice;

namespace {
// The launcher package of platform type 2: entering it returns to the device's locale.
const char kLauncherPackageId[] = "WEK3-0x0017000C-000003";
}  // namespace

void CSystemData::SetCurrentTitlePath(Glib::ustring const& given) {
  // The folder's own name is the game id: "x/../" names the folder above x, never "..".
  const Glib::ustring path(SparvoInternal::WithoutDotSegments(given.raw()));
  const std::string& raw = path.raw();
  const size_t last = raw.rfind('/');
  if (last != std::string::npos) {
    const std::string folder = raw.substr(0, last);
    const size_t previous = folder.rfind('/');
    if (previous != std::string::npos) mCurrentGameID = folder.substr(previous + 1);
  }
  // The game id names the title's legacy save folders: one that is not a folder name gives none.
  if (!mCurrentGameID.empty() && !SparvoInternal::IsPlainName(mCurrentGameID)) {
    debug_mpi.DebugOut(kDbgLvlCritical, "CSystemData::SetCurrentTitlePath: game id \"%s\" refused\n",
                       mCurrentGameID.c_str());
    mCurrentGameID.clear();
  }
  mCurrentTitlePath = path;

  if (!BaseUtils::Instance()->FileExists(path + "meta.inf")) {
    mCurrentGameProductID = 0;
    mCurrentGamePackageID.clear();
    return;
  }
  OZM::CMetaInfo meta(path);
  mCurrentGameProductID = static_cast<uint32_t>(meta.GetProductId());
  mCurrentGamePackageID = meta.GetPackageId();
  // The package id names the title's data folders. One that is not a plain folder name is kept
  // as it is, so that every folder asked for with it is refused: cleared, it would name the
  // player's own folder, which an absent or empty id names.
  if (!mCurrentGamePackageID.empty() && !SparvoInternal::IsPlainName(mCurrentGamePackageID)) {
    debug_mpi.DebugOut(kDbgLvlCritical, "CSystemData::SetCurrentTitlePath: package id \"%s\" has no data folder\n",
                       mCurrentGamePackageID.c_str());
  }
  if (mCurrentGamePackageID == kLauncherPackageId) {
    SetLocaleCode("");
    return;
  }

  const Glib::ustring tag = meta.GetTagString("Locale");
  if (tag.empty()) return;
  const Glib::ustring language = Slice(tag, 0, 2);
  const Glib::ustring current = GetLocaleCode();
  const Glib::ustring country = Slice(current, 3, 2);
  if (language == Slice(current, 0, 2)) return;

  const Glib::ustring table = LanguagePackOf(language) + "Data/CountryConversion.json";
  if (BaseUtils::Instance()->FileExists(table)) {
    OZM::CJSonFile conversion(table, 0);
    conversion.Load();
    const OZM::Value& root = conversion.mRoot;
    // Only a text member converts; anything else falls back like a missing one.
    if (root.isObject() && root.isMember(country) && root[country].isString()) {
      SetLocaleCode(language + root[country].asString());
      return;
    }
  }
  SetLocaleCode(language + "-" + country);
}

CPath CSystemData::GetCurrentTitlePath() { return mCurrentTitlePath; }
Glib::ustring CSystemData::GetCurrentGameID() { return mCurrentGameID; }
uint32_t CSystemData::GetCurrentGameProductID() { return mCurrentGameProductID; }
Glib::ustring CSystemData::GetCurrentGamePackageID() { return mCurrentGamePackageID; }

tPlayerID CSystemData::GetCurrentPlayerID() { return mSettings->CurrentPlayer(); }

void CSystemData::SetKobiLegacyFlag(bool legacy) { mKobiLegacyFlag = legacy; }
bool CSystemData::GetKobiLegacyFlag() { return mKobiLegacyFlag; }
void CSystemData::SetEarlyPreKBlackListed(bool blackListed) { mEarlyPreKBlackListed = blackListed; }
bool CSystemData::GetEarlyPreKBlackListed() { return mEarlyPreKBlackListed; }
