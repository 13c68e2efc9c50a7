// Recursive file operations over the CTesselInterface wrappers, and the descriptor wrapper.
#include <SparvoJSON/FileUtils.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

#include <SparvoJSON/EFdWrapper.h>
#include <SparvoJSON/PkgPathBase.h>
#include <SparvoJSON/TesselInterface.h>
#include "baseutils/CopyDepth.h"
#include "baseutils/Paths.h"
#include "pxos/FileSystem.h"

namespace {
// folder/name in a buffer of the two lengths plus 3.
std::vector<char> ChildPath(char const* folder, char const* name) {
  std::vector<char> path(strlen(folder) + strlen(name) + 3);
  CPkgPathBase::MakeFilePath(path.data(), static_cast<unsigned int>(path.size()), folder, name,
                             static_cast<char const*>(nullptr));
  return path;
}

bool IsKind(char const* path, uint32_t kind) {
  tStatLite st;
  return CTesselInterface::Stat(path, &st, false) && st.kind == kind;
}

// Calls visit(childPath, name, stat) for each entry of an open folder, then closes it.
// The walk stops at the first entry that fails (an entry that cannot be stat'ed fails
// when statFailureStops); the result is whether none failed. With linkedFilesOnly, a link
// is passed over, before anything walks through it, unless it names a regular file.
template <typename Visit>
bool ForEachEntry(tDirStream* dir, char const* folder, char const* statFailure, bool statFailureStops, Visit visit,
                  bool linkedFilesOnly = false) {
  bool ok = true;
  for (char* name = CTesselInterface::ReadDir(dir); ok && name != nullptr; name = CTesselInterface::ReadDir(dir)) {
    std::vector<char> child = ChildPath(folder, name);
    tStatLite st;
    if (linkedFilesOnly && SparvoInternal::IsLink(child.data()) &&
        !(CTesselInterface::Stat(child.data(), &st, false) && st.kind == kStatKindFile)) {
      CTesselInterface::Trace("cp -r: left out link %s.", child.data());
    } else if (CTesselInterface::Stat(child.data(), &st, false)) {
      ok = visit(child.data(), name, st);
    } else {
      CTesselInterface::Trace(statFailure, child.data());
      ok = !statFailureStops;
    }
    CTesselInterface::Free(name);
  }
  CTesselInterface::CloseDir(dir);
  return ok;
}

// Copies the entries of the folder `source` into the existing folder `target`; `depth` is
// their level below the folder the copy started from. A link to a file is copied as that file
// (the copy holds no link); a link to a folder or to anything else is left out: a walk through
// linked folders copies what lies outside the tree, as often as links lead there, or round a
// loop.
bool CopyFolderEntries(char const* source, char const* target, int depth) {
  tDirStream* dir = CTesselInterface::OpenDir(source, true, nullptr, 0);
  if (dir == nullptr) {
    CTesselInterface::Trace("cp -r: failed to opendir %s.", source);
    return false;
  }
  return ForEachEntry(
      dir, source, "cp -r: failed to stat %s.", true,
      [target, depth](char const* child, char const* name, tStatLite const& s) {
        std::vector<char> to = ChildPath(target, name);
        // Nor is anything written through a link standing at the target's name.
        if (SparvoInternal::IsLink(to.data()) && pxos::Unlink(to.data()) != 0) return false;
        if (s.kind == kStatKindFile) return CTesselInterface::CpFile(child, to.data(), true);
        if (depth > SparvoInternal::kMostCopyDepth) {
          CTesselInterface::Trace("cp -r: too deep at %s.", child);
          return false;
        }
        return CTesselInterface::MkDir(to.data()) && CopyFolderEntries(child, to.data(), depth + 1);
      },
      true);
}
}  // namespace

bool CFileUtils::RecursiveCopy(char const* source, char const* target) {
  if (source == nullptr || target == nullptr) return false;
  tStatLite st;
  if (!CTesselInterface::Stat(source, &st, false)) {
    CTesselInterface::Trace("cp -r: failed to stat %s.", source);
    return false;
  }
  if (st.kind == kStatKindFile) {
    if (!IsKind(target, kStatKindOther)) return CTesselInterface::CpFile(source, target, true);
    char const* slash = strrchr(source, '/');
    std::vector<char> into = ChildPath(target, slash != nullptr ? slash + 1 : source);
    return CTesselInterface::CpFile(source, into.data(), true);
  }
  if (!CTesselInterface::Stat(target, nullptr, false) && !CTesselInterface::MkDir(target)) {
    CTesselInterface::Trace("cp -r: failed mkdir -p %s.", target);
    return false;
  }
  return CopyFolderEntries(source, target, 1);
}

bool CFileUtils::RecursiveRm(char const* path) {
  tStatLite st;
  if (path == nullptr) return false;
  // A link given as the tree itself goes alone: emptying what it points to would reach outside.
  const std::string bare = SparvoInternal::WithoutTrailingSlash(path);
  if (SparvoInternal::IsLink(bare)) return pxos::Unlink(bare.c_str()) == 0;
  if (!CTesselInterface::Stat(path, &st, false)) return false;
  if (st.kind == kStatKindFile) return CTesselInterface::RmFile(path, false);
  tDirStream* dir = CTesselInterface::OpenDir(path, true, nullptr, 0);
  if (dir == nullptr) {
    CTesselInterface::Trace("rm -r: failed to opendir %s.", path);
    return false;
  }
  return ForEachEntry(dir, path, "cp -r: failed to stat %s.", true,
                      [](char const* child, char const*, tStatLite const& s) {
                        // A link goes itself, untouched: what it points to lies outside this tree.
                        if (SparvoInternal::IsLink(child)) return pxos::Unlink(child) == 0;
                        if (s.kind == kStatKindFile) return CTesselInterface::RmFile(child, false);
                        return RecursiveRm(child) && CTesselInterface::RmDir(child);
                      });
}

bool CFileUtils::MkPath(char* path, bool isFile) {
  if (path == nullptr || *path == '\0') return false;
  for (char* slash = strchr(path + 1, '/'); slash != nullptr; slash = strchr(slash + 1, '/')) {
    *slash = '\0';
    bool made = CTesselInterface::MkDir(path);
    *slash = '/';
    if (!made) return false;
  }
  return isFile || CTesselInterface::MkDir(path);
}

bool CFileUtils::Touch(char const* path) {
  tStatLite st;
  if (path == nullptr) return false;
  if (CTesselInterface::Stat(path, &st, false)) return st.kind == kStatKindFile;
  FILE* f = CTesselInterface::FOpen(path, "w");
  if (f == nullptr) return false;
  return CTesselInterface::FClose(f) == 0;
}

bool CFileUtils::IsDirEmpty(char const* path) {
  tDirStream* dir = CTesselInterface::OpenDir(path, true, nullptr, 0);
  if (dir == nullptr) return true;
  char* name = CTesselInterface::ReadDir(dir);
  CTesselInterface::CloseDir(dir);
  bool empty = name == nullptr;
  CTesselInterface::Free(name);
  return empty;
}

uint32_t CFileUtils::GetDirSize(char const* path) {
  tStatLite st;
  if (path == nullptr || !CTesselInterface::Stat(path, &st, false)) return 0;
  if (st.kind == kStatKindFile) return st.size;
  tDirStream* dir = CTesselInterface::OpenDir(path, true, nullptr, 0);
  if (dir == nullptr) {
    CTesselInterface::Trace("dir size: failed to opendir %s.", path);
    return 0;
  }
  uint32_t total = 0;
  ForEachEntry(dir, path, "dir size: failed to stat %s.", false,
               [&total](char const* child, char const*, tStatLite const& s) {
                 // A linked folder is not below this one: walking it would count other trees,
                 // as often as links lead there, or round a loop.
                 if (s.kind != kStatKindFile && SparvoInternal::IsLink(child)) return true;
                 total += s.kind == kStatKindFile ? s.size : GetDirSize(child);
                 return true;
               });
  return total;
}

void EFdWrapper::Close() {
  if (mFd != -1) ::close(mFd);
  mFd = -1;
}
