// PX.CSystem.GetLanguages: the installed language packs as script objects.
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonValue.h>
#include "entry/PluginDebug.h"
#include "system/SystemPlugin.h"
#include "values/BaseValue.h"

namespace {
// Turns a list of texts into an array value; an empty list gives an empty array.
OZM::Value TextArray(const std::vector<Glib::ustring>& texts) {
  OZM::Value array(OZM::arrayValue);
  for (const Glib::ustring& text : texts) array.append(OZM::Value(text));
  return array;
}
}  // namespace

// Each language pack becomes an object with fixed keys. Its flags become a nested array of objects
// with _localeCode, _art and _audio.
void getLanguages(FnInfo* fn) {
  const std::vector<LanguageInfo> packs = BaseUtils::Instance()->GetLanguages();
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin:  PX.CSystem.getLanguages(): %d\n", static_cast<int>(packs.size()));
  OZM::Value array(OZM::arrayValue);
  for (const LanguageInfo& pack : packs) {
    OZM::Value object(OZM::objectValue);
    object["_languageSelectionText"] = OZM::Value(pack.mLanguageSelectionText);
    object["_languageSelectionAudio"] = TextArray(pack.mLanguageSelectionAudio);
    object["_languageSettingText"] = OZM::Value(pack.mLanguageSettingText);
    object["_languageSettingAudio"] = TextArray(pack.mLanguageSettingAudio);
    OZM::Value flags(OZM::arrayValue);
    for (const FlagInfo& flag : pack.mFlags) {
      OZM::Value entry(OZM::objectValue);
      entry["_localeCode"] = OZM::Value(flag.mLocale);
      entry["_art"] = OZM::Value(flag.mArt);
      entry["_audio"] = OZM::Value(flag.mAudio);
      flags.append(entry);
    }
    object["_flags"] = flags;
    object["_saveText"] = OZM::Value(pack.mSaveText);
    array.append(object);
  }
  // Only the construction and destruction of ArrayValue act here: it is given fn->mResult and the
  // built array, and deleted at once.
  delete new ArrayValue(fn->mExtension, &fn->mResult, array, false);
}
