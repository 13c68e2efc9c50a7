// Cartridge dependency check: the firmware, language packs and programs a cartridge title
// needs, with install requests for what is missing or too old.
#include <SparvoJSON/CartDependencies.h>

#include <cstdio>
#include <cstring>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "packages/PackageScan.h"
#include "pxos/FileSystem.h"

namespace OZM {

namespace {
// Bits of the result of CheckCartDependencies. An old firmware also sets kProgramMissing, so a
// title that lacks both firmware and a pack returns 1 | 2 = 3.
const unsigned long kProgramMissing = 1;
const unsigned long kLanguagePackMissing = 2;

// Firmware ids are compared whole against a Depends id. The pack prefixes are searched for
// anywhere inside an id. The last three ids choose fixed folder names in ProgramFolder.
const Glib::ustring kFirmwareType2 = "WEK3-0x00170029-000000";
const Glib::ustring kFirmwareType3And5 = "SLAT-0x00170029-000000";
const Glib::ustring kPackPrefixType2 = "WEK3-0x00170030";
const Glib::ustring kPackPrefixType3 = "SLAT-0x001E000F";
const Glib::ustring kPackPrefixType4 = "HOVS-0x00170030";
const Glib::ustring kPackPrefixType5 = "ZEMS-0x001E000F";
const Glib::ustring kKeyboardWidget = "SLAT-0x001E0003-000001";
const Glib::ustring kPreviewWidget = "SLAT-0x001E0010-000000";
const Glib::ustring kMediaProgram = "SLAT-0x001B0008-000000";

// The installed firmware's version: the first word of "/etc/version". A missing file, or a
// word too long for a version, gives "", which no requirement is newer than.
Glib::ustring InstalledFirmwareVersion() {
  FILE* file = pxos::Fopen("/etc/version", "r");
  if (file == nullptr) return Glib::ustring();
  // 17 bytes hold the 16 characters %16s may store plus the terminator. A longer word is cut at
  // 16, so any 16-character word may have been cut, and the length check below refuses it.
  char word[17] = {0};
  const int read = fscanf(file, "%16s", word);
  fclose(file);
  if (read != 1 || strlen(word) > 15) return Glib::ustring();
  return Glib::ustring(word);
}

// Only types 2, 3 and 5 have a firmware id. On any other type no id is firmware, so such an id
// falls through to the program check.
bool IsFirmware(Glib::ustring const& id, BaseUtils::tPlatformType type) {
  if (type == BaseUtils::kPlatformTypeTamsel) return id == kFirmwareType2;
  if (type == BaseUtils::kPlatformTypeBremona || type == BaseUtils::kPlatformTypeVestrima) {
    return id == kFirmwareType3And5;
  }
  return false;
}

// The language-pack prefix of the running platform type; empty on others.
Glib::ustring PackPrefixOf(BaseUtils::tPlatformType type) {
  switch (type) {
    case BaseUtils::kPlatformTypeTamsel: return kPackPrefixType2;
    case BaseUtils::kPlatformTypeBremona: return kPackPrefixType3;
    case BaseUtils::kPlatformTypeTuva: return kPackPrefixType4;
    case BaseUtils::kPlatformTypeVestrima: return kPackPrefixType5;
    default: return Glib::ustring();
  }
}

// The version the default pack must reach when the title names no pack. It is empty exactly where
// PackPrefixOf is empty, so the two stay paired by type.
Glib::ustring DefaultPackVersionOf(BaseUtils::tPlatformType type) {
  switch (type) {
    case BaseUtils::kPlatformTypeTamsel: return "1.0.8";
    case BaseUtils::kPlatformTypeBremona:
    case BaseUtils::kPlatformTypeTuva: return "1.0.0";
    case BaseUtils::kPlatformTypeVestrima: return "3.0.22.210";
    default: return Glib::ustring();
  }
}

// A pack id of platform type 2 names the same pack of the running type 3, 4 or 5.
Glib::ustring PackIdFor(Glib::ustring const& id, BaseUtils::tPlatformType type) {
  // Example: on type 3, "WEK3-0x00170030-000001" becomes "SLAT-0x001E000F-000001". On type 2, on a
  // type without a prefix, or for an id without the type-2 prefix, the id comes back unchanged.
  const size_t at = id.raw().find(kPackPrefixType2.raw());
  if (at == std::string::npos || type == BaseUtils::kPlatformTypeTamsel || PackPrefixOf(type).empty()) return id;
  std::string rewritten = id.raw();
  rewritten.replace(at, kPackPrefixType2.raw().size(), PackPrefixOf(type).raw());
  return Glib::ustring(rewritten);
}

bool Contains(Glib::ustring const& text, Glib::ustring const& part) {
  return text.raw().find(part.raw()) != std::string::npos;
}

// True when CompareVersion ranks the required version above the installed one, so an equal version
// counts as installed.
bool Older(Glib::ustring const& installed, Glib::ustring const& required) {
  return BaseUtils::Instance()->CompareVersion(required.c_str(), installed.c_str()) > 0;
}

// Files an install request, but only under a name that stays inside the request folder.
void Request(Glib::ustring const& id, Glib::ustring const& version) {
  if (SparvoInternal::IsPlainName(id)) BaseUtils::Instance()->RequestPackagePXC(id, version);
}

bool LanguagePackInstalled(Glib::ustring const& id, Glib::ustring const& version) {
  // The folder walk stops at the first pack folder whose id matches, so found reflects only that
  // folder's version.
  tLanguagePackInfo info{id, version, false};
  BaseUtils::Instance()->EnumFolder(CSystemData::Instance()->GetRootPath() + "Bulk", CheckLanguagePacks,
                                    BaseUtils::kSelectFolders, &info);
  return info.found;
}

// The folder a program dependency is installed in.
Glib::ustring ProgramFolder(Glib::ustring const& id) {
  // Three known ids map to fixed folder names. Any other id becomes its own folder name, and
  // ProgramInstalled uses that only after IsPlainName accepts the id.
  const Glib::ustring programs = CSystemData::Instance()->GetRootPath() + "Bulk/ProgramFiles/";
  if (id == kKeyboardWidget) return programs + "KeyboardWidget/";
  if (id == kPreviewWidget) return programs + "GlimpseWidget/";
  if (id == kMediaProgram) return programs + "KTR/";
  return programs + id + "/";
}

bool ProgramInstalled(Glib::ustring const& id, Glib::ustring const& version) {
  BaseUtils* utils = BaseUtils::Instance();
  const Glib::ustring folder = ProgramFolder(id);
  // An id that is not a plain name, a missing folder or a doom marker each count as not installed.
  // Request then files a request only for plain ids.
  if (!SparvoInternal::IsPlainName(id) || !utils->FileIsDir(folder) || utils->HasDoomPackage(folder)) return false;
  return !Older(CMetaInfo(folder).GetPackageVersion(), version);
}
}  // namespace

// Folder-walk callback: 1 moves on to the next folder and 0 ends the walk. Folders whose name
// holds neither "LanguagePack" nor "BookPack", that carry a doom marker, or that have another id
// are passed over. The first folder with the wanted id ends the walk, and it sets found only when
// its version is not older than the required one.
unsigned char CheckLanguagePacks(Glib::ustring const& folder, void* info) {
  tLanguagePackInfo* pack = static_cast<tLanguagePackInfo*>(info);
  if (pack == nullptr) return 0;
  if (!Contains(folder, "LanguagePack") && !Contains(folder, "BookPack")) return 1;
  if (BaseUtils::Instance()->HasDoomPackage(folder + "/")) return 1;
  CMetaInfo meta(folder);
  if (meta.GetPackageId() != pack->id) return 1;
  if (!Older(meta.GetPackageVersion(), pack->version)) pack->found = true;
  return 0;
}

unsigned long CMetaInfo::CheckCartDependencies() const {
  Plovix::Tessel::CDebugMPI debug(641);
  // A package of device type "Kobi" never reports missing dependencies.
  if (GetDeviceType() == "Kobi") return 0;

  // Depends holds id and version alternately, so ["A","1.0","B","2.1"] gives two pairs. With an
  // odd count the last id has no version: it is logged and the loop ends, with the pairs before it
  // already checked.
  const std::vector<Glib::ustring> depends = GetTagStringList("Depends");
  const BaseUtils::tPlatformType type = BaseUtils::Instance()->GetPlatformType();
  unsigned long result = 0;
  bool packSeen = false;
  for (size_t i = 0; i < depends.size(); i += 2) {
    const Glib::ustring& id = depends[i];
    if (i + 1 >= depends.size()) {
      debug.DebugOut(Plovix::Tessel::kDbgLvlImportant, "Missing Version for Depends %s\n", id.c_str());
      break;
    }
    const Glib::ustring& version = depends[i + 1];

    // Each id is checked as firmware first, then as a language pack by prefix, and otherwise as a
    // program. Each missing item gets a request and its bit.
    if (IsFirmware(id, type)) {
      if (Older(InstalledFirmwareVersion(), version)) {
        Request(id, version);
        result |= kProgramMissing;
      }
    } else if (Contains(id, kPackPrefixType2) || Contains(id, kPackPrefixType3) || Contains(id, kPackPrefixType5)) {
      const Glib::ustring pack = PackIdFor(id, type);
      if (!LanguagePackInstalled(pack, version)) {
        Request(pack, version);
        result |= kLanguagePackMissing;
      }
      // Set even when the pack is installed, so naming any pack skips the default-pack check
      // below.
      packSeen = true;
    } else if (!ProgramInstalled(id, version)) {
      Request(id, version);
      result |= kProgramMissing;
    }
  }

  // Only the platform types with a language pack of their own require one.
  const Glib::ustring prefix = PackPrefixOf(type);
  if (!packSeen && !prefix.empty()) {
    const Glib::ustring pack = prefix + "-000001";
    const Glib::ustring version = DefaultPackVersionOf(type);
    if (!LanguagePackInstalled(pack, version)) {
      Request(pack, version);
      result |= kLanguagePackMissing;
    }
  }
  return result;
}

}  // namespace OZM
