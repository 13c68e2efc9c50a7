// BaseUtils package markers: doom markers and the critical-folder list, the launch wrapper
// that restarts the launcher for patched or cleanly launched titles, package request files
// and version comparison.
#include <SparvoJSON/BaseUtils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/AtomicFile.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "baseutils/Paths.h"
#include "mfg/common/ShellWord.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;
using SparvoInternal::IsPlainName;
using SparvoInternal::Slice;
using SparvoInternal::WithTrailingSlash;
using SparvoShell::ShellWord;

namespace {

const char kWrapper[] = "/tmp/bam-wrapper";
const size_t kVersionBuffer = 64;

// The title's folder: the path up to and including its last "/" ("" without one).
Glib::ustring TitleFolder(Glib::ustring const& title) {
  const std::string& raw = title.raw();
  const size_t slash = raw.rfind('/');
  return slash == std::string::npos ? Glib::ustring() : Glib::ustring(raw.substr(0, slash + 1));
}

bool StartsWith(Glib::ustring const& text, Glib::ustring const& prefix) {
  return !prefix.empty() && text.raw().compare(0, prefix.raw().size(), prefix.raw()) == 0;
}

// The asset prefix of the system package's language folders, "" where the family has none.
const char* AssetPrefix(BaseUtils::tPlatformType type) {
  switch (type) {
    case BaseUtils::kPlatformTypeTamsel: return "V7D_";
    case BaseUtils::kPlatformTypeBremona:
    case BaseUtils::kPlatformTypeVestrima: return "SlatAssets_";
    case BaseUtils::kPlatformTypeTuva: return "TuvaAssets_";
    default: return "";
  }
}

// True when a "/"-separated segment of the path is "..".
bool HasDotDotSegment(std::string const& path) {
  const std::string framed = "/" + path + "/";
  return framed.find("/../") != std::string::npos;
}

// A list entry we may create markers under: an absolute path that does not climb.
bool IsPlainAbsolute(std::string const& path) { return !path.empty() && path[0] == '/' && !HasDotDotSegment(path); }

// Splits at runs of '.', '-' and '_' (the text is cut to 63 characters first).
void Segments(char const* text, std::string segments[], size_t capacity, size_t& count) {
  count = 0;
  if (text == nullptr) return;
  char buffer[kVersionBuffer];
  strncpy(buffer, text, kVersionBuffer - 1);
  buffer[kVersionBuffer - 1] = '\0';
  const char* p = buffer;
  while (*p != '\0' && count < capacity) {
    const size_t run = strspn(p, ".-_");
    p += run;
    const size_t length = strcspn(p, ".-_");
    if (length == 0) break;
    segments[count++].assign(p, length);
    p += length;
  }
}

}  // namespace

bool BaseUtils::HasDoomPackage(Glib::ustring folder) { return FileExists(WithTrailingSlash(folder) + "doom"); }

bool BaseUtils::HasDoomPackage() { return HasDoomPackage(CSystemData::Instance()->GetRootPath()); }

bool BaseUtils::HasDoomPackageCritical() {
  CDebugMPI debug(0);
  debug.DebugOut(kDbgLvlImportant, "%s: global doom file detected\n", "HasDoomPackageCritical");
  CSystemData* data = CSystemData::Instance();
  const char* prefix = AssetPrefix(GetPlatformType());
  if (*prefix == '\0') return true;
  const Glib::ustring list =
      data->GetBasePath() + prefix + Slice(data->GetLocaleCode(), 0, 2) + "/Data/CriticalDoom.json";
  if (!FileExists(list)) return true;
  OZM::CJSonFile document(list, 0);
  if (document.Load() != 0 || !document.mRoot.isObject() || !document.mRoot.isMember("FolderList")) return true;
  const OZM::Value& folders = document.mRoot["FolderList"];
  if (!folders.isArray()) return true;

  bool damaged = false;
  for (OZM::Value::ArrayIndex i = 0; i < folders.size(); ++i) {
    const OZM::Value& entry = folders[i];
    const std::string text = entry.isString() ? entry.asString().raw() : std::string();
    if (!text.empty() && FileIsDir(text) && !HasDoomPackage(text)) continue;
    debug.DebugOut(kDbgLvlCritical, "%s: missing critical folder %s\n", "HasDoomPackageCritical", text.c_str());
    damaged = true;
    // Markers go only where the entry names a place inside the device tree.
    if (!IsPlainAbsolute(text)) continue;
    const size_t audio = text.find("/Audio");
    const std::string package = audio == std::string::npos ? text : text.substr(0, audio);
    CreateFile(package + "/doom");
    CreateFile(data->GetRootPath() + "doom");
  }
  return damaged;
}

int BaseUtils::CompareVersion(char const* a, char const* b) {
  // 63 characters hold at most 32 segments.
  const size_t kMaxSegments = kVersionBuffer / 2;
  std::string left[kMaxSegments], right[kMaxSegments];
  size_t leftCount = 0, rightCount = 0;
  Segments(a, left, kMaxSegments, leftCount);
  Segments(b, right, kMaxSegments, rightCount);
  for (size_t i = 0; i < leftCount && i < rightCount; ++i) {
    if (left[i].size() != right[i].size()) {
      return static_cast<int>(left[i].size()) - static_cast<int>(right[i].size());
    }
    const int order = memcmp(left[i].data(), right[i].data(), left[i].size());
    if (order != 0) return order;
  }
  return 0;
}

void BaseUtils::RequestPackagePXC(Glib::ustring const& packageId, Glib::ustring const& version) {
  if (!IsPlainName(packageId)) {
    Trace("BaseUtils::RequestPackagePXC: no request for the package id \"%s\"\n", packageId.c_str());
    return;
  }
  const Glib::ustring path = CSystemData::Instance()->GetManageInventoryPath() + packageId + ".txt";
  CFileIO request;
  if (FileExists(path)) {
    if (!request.Open(path.c_str())) return;
    const char* pending = request.GetStr("Version");
    if (CompareVersion(version.c_str(), pending) <= 0) return;
    request.SetStr("Version", version.c_str());
  } else {
    request.Open(path.c_str());
    request.SetStr("Command", "AddToDevice");
    request.SetStr("Version", version.c_str());
  }
  request.Write();
}

void BaseUtils::RequestPackagePXCRemoval(Glib::ustring const& packageId) {
  if (!IsPlainName(packageId)) return;
  RM(CSystemData::Instance()->GetManageInventoryPath() + packageId + ".txt");
}

Glib::ustring BaseUtils::GetPatchPath(Glib::ustring title) {
  CSystemData* data = CSystemData::Instance();
  const Glib::ustring cart = data->GetCartPath();
  if (StartsWith(title, cart)) return cart + "lib/";
  if (StartsWith(title, data->GetRootPath() + "Bulk")) {
    OZM::CMetaInfo meta(TitleFolder(title));
    const Glib::ustring libraries = meta.GetTagString("PatchLibs");
    // Only a folder below the downloads: a ".." would put a player's data on the library path,
    // and a ":" (or an empty segment, which ":" leaves) would add folders of its own to it.
    if (!libraries.empty() && !SparvoInternal::IsPlainRelativePath(libraries, true)) {
      Trace("BaseUtils::GetPatchPath: patch folder \"%s\" refused\n", libraries.c_str());
      return Glib::ustring();
    }
    return data->GetDownloadsPath() + libraries;
  }
  return Glib::ustring();
}

bool BaseUtils::HasPatch(Glib::ustring title) {
  const Glib::ustring patch = GetPatchPath(title);
  if (patch.empty() || !DirectoryExists(patch)) return false;
  const OZM::CMetaInfo patchMeta(patch);
  const OZM::CMetaInfo baseMeta(CSystemData::Instance()->GetBasePath() + "lib/");
  return CompareVersion(patchMeta.GetPackageVersion().c_str(), baseMeta.GetPackageVersion().c_str()) >= 1;
}

bool BaseUtils::IsPatched(Glib::ustring title) {
  if (!FileExists(kWrapper)) return false;
  const char* libraries = getenv("LD_LIBRARY_PATH");
  return std::string(libraries != nullptr ? libraries : "").find(GetPatchPath(title).raw()) != std::string::npos;
}

bool BaseUtils::SetPatch(Glib::ustring libraryFolder, Glib::ustring title) {
  const int player = static_cast<int>(CSystemData::Instance()->GetCurrentPlayerID());
  std::string line;
  if (!libraryFolder.empty()) line = "LD_LIBRARY_PATH=" + ShellWord(libraryFolder.raw()) + ":$LD_LIBRARY_PATH ";
  line += "AppManager " + ShellWord(title.raw()) + " " + std::to_string(player) + "\n";
  // Replaced whole: the launcher never meets half a line, and an old read-only wrapper
  // does not stand in the way.
  FILE* stream = fopenAtomic(kWrapper, "w");
  bool written = stream != nullptr;
  if (written) {
    // A failed write leaves the stream's error flag set, and the close then keeps the old file.
    written = fwrite(line.data(), 1, line.size(), stream) == line.size();
    written = fcloseAtomic(stream) == 0 && written;
  }
  if (written) written = pxos::Chmod(kWrapper, 0555) == 0;
  // Callers restart either way; the relaunch limit ends a loop.
  if (!written) Trace("BaseUtils::SetPatch: unable to write %s\n", kWrapper);
  return true;
}

bool BaseUtils::RemovePatch(Glib::ustring) {
  pxos::Unlink(kWrapper);
  return true;
}

bool BaseUtils::HasExternalLaunch(Glib::ustring title) {
  const Glib::ustring folder = TitleFolder(title);
  if (folder.empty()) return false;
  const OZM::CMetaInfo meta(folder);
  return meta.GetTagInt("CleanLaunch") == 1;
}

bool BaseUtils::IsExternal(Glib::ustring) { return FileExists(kWrapper); }

bool BaseUtils::SetExternal(Glib::ustring title) { return SetPatch("", title); }
