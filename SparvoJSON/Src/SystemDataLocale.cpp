// CSystemData: the locale chain (settings, manufacturing record, "en-us") and the
// language-pack folders that follow from the locale.
#include "SystemData.h"

#include <cstring>

#include "LibraryDebug.h"
#include "MfgData.h"
#include "SystemDataSettings.h"
#include "SystemDataText.h"

using namespace Plovix::Tessel;
using SparvoInternal::Slice;

namespace {
// The record's locale field is 8 bytes and need not be terminated.
const size_t kMfgLocaleBytes = 8;

// Keeps only the first five characters of the 8-byte field, as in "en-us". The zeroed buffer keeps
// the text terminated even when the field is full.
Glib::ustring MfgLocale() {
  char text[kMfgLocaleBytes + 1];
  memset(text, 0, sizeof(text));
  CMfgData record;
  record.Init();
  record.GetLocale(text);
  record.Exit();
  text[5] = '\0';
  return Glib::ustring(text);
}
}  // namespace

Glib::ustring CSystemData::LanguagePackOf(Glib::ustring const& code) {
  // Only the first two characters name the pack, so "fr-ca" gives the root path followed by
  // "Bulk/LanguagePack_fr/".
  return mRootPath + "Bulk/LanguagePack_" + Slice(code, 0, 2) + "/";
}

// The code is chosen in this order: the cached code, then the settings value (which gets cached),
// then the manufacturing record if its third character is "-", and finally "en-us".
Glib::ustring CSystemData::GetLocaleCode() {
  if (!mLocaleCode.empty()) return mLocaleCode;
  const Glib::ustring setting = mSettings->Locale();
  if (!setting.empty()) {
    SetLocaleCode(setting);
    return setting;
  }
  debug_mpi.DebugOut(kDbgLvlImportant, "CSystemData::GetLocaleCode unable to read from settings.cfg, using mfg_data\n");
  const Glib::ustring recorded = MfgLocale();
  if (recorded.empty() || Slice(recorded, 2, 1) != "-") {
    debug_mpi.DebugOut(kDbgLvlImportant, "CSystemData::GetLocaleCode unable to read from mfg_data, using en-us\n");
    return "en-us";
  }
  // Not cached: until a locale is chosen, the record is asked every time.
  return recorded;
}

void CSystemData::SetLocaleCode(Glib::ustring code) {
  // An empty code clears the cache and takes the fallback chain. A settings value is cached there
  // through a nested SetLocaleCode call, but a record or "en-us" result is not cached.
  if (code.empty()) {
    mLocaleCode.clear();
    code = GetLocaleCode();
  } else {
    mLocaleCode = code;
  }
  mLanguagePackPath = LanguagePackOf(code);
  mTutorialPath = mLanguagePackPath + "Tutorials/";
}

CPath CSystemData::GetLanguagePackPath() {
  // Without a cached code, mLanguagePackPath may come from an earlier fallback, so the path is
  // rebuilt from the chain on every call.
  if (!mLocaleCode.empty()) return mLanguagePackPath;
  return LanguagePackOf(GetLocaleCode());
}

CPath CSystemData::GetLanguagePackPath(bool current) { return current ? GetLanguagePackPath() : mUniversalPackPath; }

CPath CSystemData::GetBaseTutorialPath() {
  if (!mLocaleCode.empty()) return mTutorialPath;
  return LanguagePackOf(GetLocaleCode()) + "Tutorials/";
}

CPath CSystemData::GetLocalizedAudioPath() {
  WarnDeprecated("Plovix::Tessel::CPath CSystemData::GetLocalizedAudioPath()");
  // Fills mLanguagePackPath through the fallback chain when no code is cached.
  if (mLocaleCode.empty()) SetLocaleCode("");
  return mLanguagePackPath + "Audio/";
}

void CSystemData::SetLocalizedAudioPath(Glib::ustring const&) {}
