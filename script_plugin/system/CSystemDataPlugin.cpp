// PX.CSystemData: the directory layout, asset lookups, the legacy flag, the touch-screen
// sample rate and the storage and folder constants.
#include <cstring>
#include <string>

#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/ButtonMPI.h"
#include "entry/PluginDebug.h"
#include "system/PackageFolder.h"
#include "system/SystemArgs.h"
#include "system/SystemPlugin.h"
#include "values/ScriptText.h"

using namespace systemargs;

namespace {
// All data calls go through the CSystemData singleton.
CSystemData* Data() { return CSystemData::Instance(); }

// The current player (-3), all players (-2) and the slots 0 to 3.
bool ValidPlayer(int player) { return player == -3 || player == -2 || (player >= 0 && player <= 3); }

// The constant's name, "null" without an argument (which matches nothing).
std::string ConstantName(FnInfo* fn) {
  // Without an argument the name is "null", which matches no table entry, so resolve returns a bad
  // argument.
  if (fn->mArgCount < 1) return "null";
  ScriptText name(fn->mExtension, fn->mArgs[0]);
  return name.get() != nullptr ? name.get() : "null";
}

void StorePath(FnInfo* fn, const char* format, const Glib::ustring& path) {
  // The result is set before logging; format must contain exactly one %s for the path.
  SetString(fn, path.c_str());
  debugMPI_.DebugOut(kPluginTrace, format, path.c_str());
}

// FindArt, FindAudio and FindWidget: one asset name in, one path out.
template <typename Lookup>
void FindAsset(FnInfo* fn, const char* method, Lookup lookup) {
  // Sets a bad-argument result when the asset name is missing; a name the player cannot give as
  // text is looked up as "".
  if (fn->mArgCount < 1) {
    debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::%s(): too few arguments\n", method);
    return SetBadArgument(fn);
  }
  ScriptText name(fn->mExtension, fn->mArgs[0]);
  const char* text = name.get() != nullptr ? name.get() : "";
  const Glib::ustring path = lookup(text);
  SetString(fn, path.c_str());
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::%s( \"%s\" ): %s\n", method, text, path.c_str());
}

// Callers treat any nonzero SDK result as success.
int TouchRate(unsigned long rate) {
  Plovix::Tessel::CButtonMPI buttons;
  return buttons.SetTouchRate(rate);
}
}  // namespace

void CSystemData__resolve(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "CSystemData__resolve\n");
  const std::string name = ConstantName(fn);
  static const struct {
    const char* name;
    int number;  // -1: the text below
    const char* text;
  } kConstants[] = {
      {"kStorageLocal", kStorageLocal, nullptr},
      {"kStorageShared", kStorageShared, nullptr},
      {"kStorageUpload", kStorageUpload, nullptr},
      {"kPhotosFolder", -1, "Photos"},
      {"kVideosFolder", -1, "Videos"},
      {"kMusicFolder", -1, "Music"},
      {"kArtFolder", -1, "Art"},
      {"kPetsFolder", -1, "Pets"},
  };
  // Linear search by exact name; an entry with text returns the string, otherwise its number.
  // kPhotosFolder, for example, yields "Photos".
  for (const auto& constant : kConstants) {
    if (name != constant.name) continue;
    if (constant.text != nullptr) return SetString(fn, constant.text);
    return SetInt(fn, constant.number);
  }
  // Unknown names set a bad-argument result.
  SetBadArgument(fn);
}

void GetBasePath(FnInfo* fn) { StorePath(fn, "SystemPlugin::GetBasePath(): %s\n", Data()->GetBasePath()); }

// There are three forms: () gives the current player's package folder, (player) gives that
// player's package folder, and (player, package) asks CSystemData for that package's path.
void GetLocalDataPath(FnInfo* fn) {
  int player = -1;
  Glib::ustring package;
  bool current = true;  // the current title's package
  if (fn->mArgCount < 1) {
    player = Data()->GetCurrentPlayerID();
  } else {
    IntArg(fn, 0, player);
    if (!ValidPlayer(player)) {
      debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::GetLocalDataPath( %d ): invalid playerid: %d\n", player, player);
      return SetBadArgument(fn);
    }
    if (fn->mArgCount >= 2) {
      ScriptText text(fn->mExtension, fn->mArgs[1]);
      package = text.get() != nullptr ? text.get() : "";
      // (0, "") sets a bad argument and does not fall back to the current package.
      if (package.empty()) {
        debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::GetLocalDataPath( %d ): invalid path: \"%s\"\n", player, "");
        return SetBadArgument(fn);
      }
      current = false;
    }
  }
  // The special values -3 and -2 are passed through the cast unchanged.
  const tPlayerID id = static_cast<tPlayerID>(player);
  const Glib::ustring path = current ? CurrentPackageFolder(id) : Data()->GetLocalDataPath(id, package);
  SetString(fn, path.c_str());
  // The no-argument form logs -1 instead of the player it actually used.
  debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::GetLocalDataPath( %d ): %s\n", fn->mArgCount < 1 ? -1 : player,
                     path.c_str());
}

void GetUploadDataPath(FnInfo* fn) {
  if (fn->mArgCount < 1) {
    debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::GetUploadDataPath(): not enough arguments passed\n");
    return SetBadArgument(fn);
  }
  ScriptText text(fn->mExtension, fn->mArgs[0]);
  const char* sub = text.get() != nullptr ? text.get() : "";
  // An empty or missing subfolder sets a bad argument.
  if (*sub == '\0') {
    debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::GetUploadDataPath(): invalid path: \"%s\"\n", sub);
    return SetBadArgument(fn);
  }
  StorePath(fn, "SystemPlugin::GetUploadDataPath(): %s\n", Data()->GetUploadDataPath(sub));
}

void GetDataProfileGamePath(FnInfo* fn) {
  StorePath(fn, "SystemPlugin::GetDataProfileGamePath(): %s\n", CurrentPackageFolder(Data()->GetCurrentPlayerID()));
}

void GetCurrentTitlePath(FnInfo* fn) {
  StorePath(fn, "SystemPlugin::GetCurrentTitlePath(): %s\n", Data()->GetCurrentTitlePath());
}

void GetCurrentGameID(FnInfo* fn) {
  StorePath(fn, "SystemPlugin::GetCurrentGameID(): %s\n", Data()->GetCurrentGameID());
}

void SetKobiLegacyFlag(FnInfo* fn) {
  int flag = 0;
  // The flag changes only when argument 0 reads as a boolean; this handler never sets a result.
  if (BoolArg(fn, 0, flag)) Data()->SetKobiLegacyFlag(flag != 0);
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::SetKobiLegacyFlag( %d )\n", flag);
}

void GetKobiLegacyFlag(FnInfo* fn) {
  const bool legacy = Data()->GetKobiLegacyFlag();
  SetBool(fn, legacy);
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::GetKobiLegacyFlag(): %d\n", legacy ? 1 : 0);
}

void GetTouchscreenSampleRate(FnInfo* fn) {
  Plovix::Tessel::CButtonMPI buttons;
  const int rate = static_cast<int>(buttons.GetTouchRate());
  SetInt(fn, rate);
  debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::GetTouchscreenSampleRate(): %d\n", rate);
}

void SetTouchscreenSampleRate(FnInfo* fn) {
  int rate = 0;
  bool set = false;
  // Without an int argument, the SDK is not called and the result is false.
  if (IntArg(fn, 0, rate)) {
    // The SDK takes 1 to 100.
    if (rate == 0) rate = 1;
    // The unsigned cast also catches negative rates: -5 becomes 4294967291, which is above 100, so
    // it is set to 100; 0 becomes 1 and 150 becomes 100.
    if (static_cast<uint32_t>(rate) > 100u) rate = 100;
    set = TouchRate(static_cast<unsigned long>(rate)) != 0;
  }
  SetBool(fn, set);
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::SetTouchscreenSampleRate( %d ): %s\n", rate, TrueFalse(set));
}

void ResetTouchscreenSampleRate(FnInfo* fn) {
  // Resets the rate to 50 and reports whether the SDK accepted it.
  const bool set = TouchRate(50) != 0;
  SetBool(fn, set);
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::ResetTouchscreenSampleRate(): %s\n", TrueFalse(set));
}

void GetBaseTutorialPath(FnInfo* fn) {
  const Glib::ustring path = Data()->GetBaseTutorialPath();
  SetString(fn, path.c_str());
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::GetBaseTutorialPath(): %s\n", path.c_str());
}

void GetPetResourcesPath(FnInfo* fn) {
  const Glib::ustring path = Data()->GetPetResourcesPath();
  SetString(fn, path.c_str());
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::GetPetResourcesPath(): %s\n", path.c_str());
}

void GetLocaleCode(FnInfo* fn) {
  const Glib::ustring code = Data()->GetLocaleCode();
  SetString(fn, code.c_str());
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::GetLocaleCode(): %s\n", code.c_str());
}

void FindArt(FnInfo* fn) {
  FindAsset(fn, "FindArt", [](const char* name) { return Data()->FindArt(name); });
}

void FindAudio(FnInfo* fn) {
  FindAsset(fn, "FindAudio", [](const char* name) { return Data()->FindAudio(name); });
}

void IsPXPlatform(FnInfo* fn) {
  // Always returns true.
  SetBool(fn, true);
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::IsPXPlatform(): %s\n", TrueFalse(true));
}

void FindWidget(FnInfo* fn) {
  FindAsset(fn, "FindWidget", [](const char* name) { return Data()->FindWidget(name); });
}
