// BaseUtils language selection: the descriptions of the language packs in the system
// folder, with the pack of the current language first.
#include <SparvoJSON/BaseUtils.h>

#include <utility>

#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/SystemData.h>
#include "baseutils/Paths.h"

using SparvoInternal::Slice;

namespace {

// Values of another type than asked for read as empty, as missing keys do.
Glib::ustring Text(OZM::Value const& value) { return value.isString() ? value.asString() : Glib::ustring(); }

// Each element goes through Text, so a non-string element stays in the list as an empty entry
// instead of being dropped, and a value that is not an array gives an empty list.
std::vector<Glib::ustring> Texts(OZM::Value const& value) {
  std::vector<Glib::ustring> texts;
  if (!value.isArray()) return texts;
  for (OZM::Value::ArrayIndex i = 0; i < value.size(); ++i) texts.push_back(Text(value[i]));
  return texts;
}

// Returns a function-local static null value when `object` is not an object or lacks `key`.
// Callers can then chain lookups on malformed JSON without checks, and the reference stays valid
// after the call.
OZM::Value const& Member(OZM::Value const& object, const char* key) {
  static const OZM::Value kNull;
  return object.isObject() && object.isMember(key) ? object[key] : kNull;
}

// Any field that is missing or has the wrong type is left empty. A flag that is not an object
// still adds a FlagInfo, with three empty strings.
LanguageInfo Describe(OZM::Value const& root) {
  LanguageInfo info;
  info.mLanguageSelectionText = Text(Member(root, "LanguageSelectionText"));
  info.mLanguageSelectionAudio = Texts(Member(root, "LanguageSelectionAudio"));
  info.mLanguageSettingText = Text(Member(root, "LanguageSettingText"));
  info.mLanguageSettingAudio = Texts(Member(root, "LanguageSettingAudio"));
  OZM::Value const& flags = Member(root, "Flags");
  if (flags.isArray()) {
    for (OZM::Value::ArrayIndex i = 0; i < flags.size(); ++i) {
      OZM::Value const& flag = flags[i];
      info.mFlags.push_back(
          FlagInfo{Text(Member(flag, "LocaleCode")), Text(Member(flag, "Art")), Text(Member(flag, "Audio"))});
    }
  }
  info.mSaveText = Text(Member(root, "SaveText"));
  return info;
}

// Every path returns 1, so a pack that is doomed, has no SelectLanguage.json or fails to load only
// leaves itself out.
unsigned char AddPack(Glib::ustring const& folder, void* data) {
  std::vector<LanguageInfo>& packs = *static_cast<std::vector<LanguageInfo>*>(data);
  BaseUtils* utils = BaseUtils::Instance();
  if (utils->HasDoomPackage(folder)) return 1;
  const Glib::ustring path = folder + "/Data/SelectLanguage.json";
  if (!utils->FileExists(path)) return 1;
  OZM::CJSonFile document(path, 0);
  if (document.Load() != 0 || !document.mRoot.isObject()) return 1;
  LanguageInfo info = Describe(document.mRoot);

  // Only the first pack whose first flag's locale starts with the current language counts: "fr-ca"
  // and "fr-fr" both slice to "fr". The flag keeps any later match from taking the front.
  if (!gFoundFirstLanguage && !info.mFlags.empty() && Slice(info.mFlags[0].mLocale, 0, 2) == gFirstLanguage) {
    gFoundFirstLanguage = true;
    if (!packs.empty()) {
      // The pack that was first moves to the end.
      packs.push_back(packs.front());
      packs.front() = std::move(info);
      return 1;
    }
  }
  packs.push_back(std::move(info));
  return 1;
}

}  // namespace

// The globals are reset before each walk, so a match from an earlier call does not carry over.
// Apart from the one promoted pack, the order is the order in which EnumFolder visits the folders.
std::vector<LanguageInfo> BaseUtils::GetLanguages() {
  CSystemData* data = CSystemData::Instance();
  gFoundFirstLanguage = false;
  gFirstLanguage = Slice(data->GetLocaleCode(), 0, 2);
  std::vector<LanguageInfo> packs;
  EnumFolder(data->GetBasePath(), AddPack, kSelectFolders, &packs);
  return packs;
}
