// CSystemData: the locale chain (settings, manufacturing record, "en-us") and the
// language-pack folders that follow from the locale.
#include <SparvoJSON/SystemData.h>

#include "baseutils/LibraryDebug.h"
#include "baseutils/Paths.h"
#include "mfg/MfgData.h"
#include "systemdata/SystemDataSettings.h"

using namespace Plovix::Tessel;
using SparvoInternal::Slice;

// Only the first two characters count as the language; for example, "fr-ca" gives mRootPath +
// "Bulk/LanguagePack_fr/".
Glib::ustring CSystemData::LanguagePackOf(Glib::ustring const& code) {
  return mRootPath + "Bulk/LanguagePack_" + Slice(code, 0, 2) + "/";
}

Glib::ustring CSystemData::GetLocaleCode() {
  // A code cached by a non-empty SetLocaleCode wins over settings and the manufacturing record.
  if (!mLocaleCode.empty()) return mLocaleCode;
  const Glib::ustring setting = mSettings->Locale();
  if (!setting.empty()) {
    // Caching through SetLocaleCode also sets the language-pack and tutorial folders, so later
    // calls skip the settings read.
    SetLocaleCode(setting);
    return setting;
  }
  debug_mpi.DebugOut(kDbgLvlImportant, "CSystemData::GetLocaleCode unable to read from settings.cfg, using mfg_data\n");
  const Glib::ustring recorded(SparvoInternal::RecordedLocale());
  // The record counts only with "-" as its third character, as in "de-de"; anything else falls
  // back to "en-us", which is not cached either.
  if (recorded.empty() || Slice(recorded, 2, 1) != "-") {
    debug_mpi.DebugOut(kDbgLvlImportant, "CSystemData::GetLocaleCode unable to read from mfg_data, using en-us\n");
    return "en-us";
  }
  // Not cached: until a locale is chosen, the record is asked every time.
  return recorded;
}

void CSystemData::SetLocaleCode(Glib::ustring code) {
  if (code.empty()) {
    mLocaleCode.clear();
    // An empty code clears the cache and resolves the chain again. If settings have a locale, the
    // inner call caches it and sets the folders, and this call sets them again from the same code.
    // Otherwise the folders follow the record or "en-us" while mLocaleCode stays empty.
    code = GetLocaleCode();
  } else {
    mLocaleCode = code;
  }
  mLanguagePackPath = LanguagePackOf(code);
  mTutorialPath = mLanguagePackPath + "Tutorials/";
}

CPath CSystemData::GetLanguagePackPath() {
  // With no cached code, the folder is worked out again on every call, so it follows the record
  // until a locale is chosen.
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
  // Fills mLanguagePackPath through the chain when nothing is cached, so the folder returned is
  // never the one left over from construction.
  if (mLocaleCode.empty()) SetLocaleCode("");
  return mLanguagePackPath + "Audio/";
}

// The argument is ignored; the audio folder always derives from the locale.
void CSystemData::SetLocalizedAudioPath(Glib::ustring const&) {}

// CSystem::SetLocale calls this whether or not settings.cfg stored the code, so the in-memory
// locale and pack folders follow it regardless.
void SparvoInternal::HandOffLocaleCode(Glib::ustring const& code) { CSystemData::Instance()->SetLocaleCode(code); }
