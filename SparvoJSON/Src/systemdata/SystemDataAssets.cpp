// CSystemData asset lookup: bare file names of art, sounds, fonts and videos to the copy
// that fits the running title and the language, and the module of a hidden widget package.
#include <SparvoJSON/SystemData.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/MetaInfo.h>
#include "baseutils/LibraryDebug.h"
#include "baseutils/Paths.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;
using SparvoInternal::Slice;

namespace {

const char kMissingArt[] = "missingAsset.png";
const char kMissingAudioStem[] = "h_QUIL_AudioNotFoundSfx_6";
const char kMissingFont[] = "PXCurry.ttf";

// A candidate counts when it opens for reading as a regular file: a folder, a FIFO or a
// device of that name is no asset (and the asset's reader would refuse it).
bool Present(Glib::ustring const& path) {
  const int fd = pxos::OpenRegular(path.c_str());
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

CPath FirstPresent(std::vector<Glib::ustring> const& candidates) {
  for (const Glib::ustring& candidate : candidates) {
    if (Present(candidate)) return candidate;
  }
  return CPath();
}

struct Language {
  Glib::ustring ll;  // language
  Glib::ustring cc;  // country
};

Language LanguageOf(Glib::ustring const& locale, bool audio) {
  Language language{Slice(locale, 0, 2), Slice(locale, 3, 2)};
  // English sounds come in three countries; the others hear the British ones.
  if (audio && language.ll == "en" && language.cc != "us" && language.cc != "ca" && language.cc != "gb") {
    language.cc = "gb";
  }
  return language;
}

// The country folder of a pack, whose files carry the country as a prefix; none without a country.
void AddCountryFolder(std::vector<Glib::ustring>& folders, Glib::ustring const& audioFolder, Language const& language) {
  if (!language.cc.empty()) folders.push_back(audioFolder + language.cc + "/" + language.cc + "_");
}

// Stem and extension at the name's last "." (of its last path part); no extension without one.
void SplitName(Glib::ustring const& name, std::string& stem, std::string& extension) {
  const std::string& raw = name.raw();
  const size_t slash = raw.rfind('/');
  const size_t dot = raw.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    stem = raw;
    extension.clear();
    return;
  }
  stem = raw.substr(0, dot);
  extension = raw.substr(dot);
}

unsigned char MatchWidget(Glib::ustring const& folder, void* data) {
  WidgetInfo& info = *static_cast<WidgetInfo*>(data);
  BaseUtils* utils = BaseUtils::Instance();
  if (utils->FileExists(folder + "/doom")) return 1;
  if (!utils->FileExists(folder + "/meta.inf")) return 1;
  const OZM::CMetaInfo meta(folder);
  if (!meta.IsValid()) return 1;
  // An absent or unreadable tag reads 0xFFFFFFFF and hides the package.
  if (meta.GetTagInt("DeviceHidden") == 0) return 1;
  if (meta.GetPackageName().raw() != info.mName.raw()) return 1;
  // A module name that would leave the package's folder is refused (read as none): no widget.
  const Glib::ustring module = meta.GetAppSo();
  if (module.empty() && !meta.GetTagString("AppSo").empty()) return 1;
  info.mResult = folder + "/" + module;
  return 0;
}

}  // namespace

CPath CSystemData::FindArt(Glib::ustring const& name) {
  debug_mpi.DebugOut(kDbgLvlVerbose, "CSystemData::FindArt( %s )\n", name.c_str());
  const Language language = LanguageOf(GetLocaleCode(), false);
  const Glib::ustring pack = LanguagePackOf(language.ll);
  const CPath found = FirstPresent(
      {pack + "Art_" + language.ll + "/" + name, pack + "Art/" + name, mUniversalPackPath + "Art/" + name});
  if (!found.empty()) return found;
  debug_mpi.DebugOut(kDbgLvlCritical, "CSystemData::FindArt not found %s\n", name.c_str());
  return name.raw() == kMissingArt ? CPath() : FindArt(kMissingArt);
}

CPath CSystemData::FindAudio(Glib::ustring const& name) {
  debug_mpi.DebugOut(kDbgLvlVerbose, "CSystemData::FindAudio( %s )\n", name.c_str());
  const Language language = LanguageOf(GetLocaleCode(), true);
  const Glib::ustring pack = LanguagePackOf(language.ll);
  std::vector<Glib::ustring> folders{mCurrentTitlePath + "Audio/"};
  AddCountryFolder(folders, pack + "Audio_", language);
  folders.push_back(pack + "Audio/");
  folders.push_back(mUniversalPackPath + "Audio/");

  std::string stem, extension;
  SplitName(name, stem, extension);
  std::vector<Glib::ustring> candidates;
  for (const Glib::ustring& folder : folders) {
    if (extension != ".wav") candidates.push_back(folder + stem + ".wav");
    candidates.push_back(folder + name);
  }
  const CPath found = FirstPresent(candidates);
  if (!found.empty()) return found;
  debug_mpi.DebugOut(kDbgLvlCritical, "CSystemData::FindAudio unable to find audio file %s\n", name.c_str());
  return stem == kMissingAudioStem ? CPath() : FindAudio(kMissingAudioStem + extension);
}

CPath CSystemData::FindFont(Glib::ustring const& name) {
  debug_mpi.DebugOut(kDbgLvlVerbose, "CSystemData::FindFont( %s )\n", name.c_str());
  // Asked like the other lookups, although the font folders do not depend on it.
  GetLocaleCode();
  const CPath found = FirstPresent({mCurrentTitlePath + "Fonts/" + name, mUniversalPackPath + "Fonts/" + name,
                                    mBasePath + "Fonts/" + name, mBasePath + "SLAT/Fonts/" + name});
  if (!found.empty()) return found;
  debug_mpi.DebugOut(kDbgLvlCritical, "CSystemData::FindFont not found %s\n", name.c_str());
  return name.raw() == kMissingFont ? CPath() : FindFont(kMissingFont);
}

CPath CSystemData::FindVideo(Glib::ustring const& name) {
  debug_mpi.DebugOut(kDbgLvlVerbose, "CSystemData::FindVideo( %s )\n", name.c_str());
  const Language language = LanguageOf(GetLocaleCode(), false);
  const Glib::ustring pack = LanguagePackOf(language.ll);
  // The folders end in "/" and another goes between: callers have always had the double slash.
  const CPath found = FirstPresent({pack + "Video_" + language.ll + "/" + "/" + name, pack + "Video/" + "/" + name,
                                    mUniversalPackPath + "Video/" + "/" + name});
  if (found.empty()) debug_mpi.DebugOut(kDbgLvlCritical, "CSystemData::FindVideo not found %s\n", name.c_str());
  return found;
}

CPath CSystemData::FindBookAudio(Glib::ustring const& name) {
  debug_mpi.DebugOut(kDbgLvlVerbose,
                     "CSystemData::FindBookAudio( %s ), WARNING: make sure your title has a dependency on a book "
                     "pack.\n",
                     name.c_str());
  const Language language = LanguageOf(GetLocaleCode(), true);
  const Glib::ustring pack = LanguagePackOf(language.ll);
  const Glib::ustring book = mRootPath + "Bulk/BookPack_" + language.ll;
  std::vector<Glib::ustring> folders;
  AddCountryFolder(folders, book + "/Audio_", language);
  folders.push_back(book + "/Audio/");
  AddCountryFolder(folders, pack + "Audio_", language);
  folders.push_back(pack + "Audio/");
  folders.push_back(mUniversalPackPath + "Audio/");
  std::vector<Glib::ustring> candidates;
  for (const Glib::ustring& folder : folders) candidates.push_back(folder + name);
  return FirstPresent(candidates);
}

CPath CSystemData::FindWidget(Glib::ustring name) {
  WidgetInfo info{name, Glib::ustring()};
  BaseUtils::Instance()->EnumFolder(mProgramFilesPath, MatchWidget, BaseUtils::kSelectFolders, &info);
  return info.mResult;
}
