// File and folder services of BaseUtils: existence tests, folder creation, the folder walk,
// removal, plain, recursive and atomic copies, free space and small helpers.
#include <SparvoJSON/BaseUtils.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <SparvoJSON/FileUtils.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/AtomicFile.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "baseutils/CopyDepth.h"
#include "baseutils/FdTransfer.h"
#include "baseutils/Paths.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;
using SparvoInternal::IsLink;
using SparvoInternal::WithoutTrailingSlash;

namespace {

// Copies move in pieces of this size; no copy holds a whole file.
const size_t kCopyPiece = 512;

typedef std::pair<dev_t, ino_t> FileId;

FileId IdOf(const struct stat& st) { return FileId(st.st_dev, st.st_ino); }

bool Admits(BaseUtils::tFileSelect select, bool isFolder) {
  switch (select) {
    case BaseUtils::kSelectFolders: return isFolder;
    case BaseUtils::kSelectFiles: return !isFolder;
    case BaseUtils::kSelectAll: return true;
  }
  return false;
}

enum class CopyEnd { kDone, kReadFailed, kWriteFailed };

// Moves the source to `write` piece by piece until its end or a failure.
template <typename Write>
CopyEnd CopyPieces(int in, Write write) {
  char buffer[kCopyPiece];
  for (;;) {
    const ssize_t n = SparvoInternal::ReadSome(in, buffer, sizeof(buffer));
    if (n == 0) return CopyEnd::kDone;
    if (n < 0) return CopyEnd::kReadFailed;
    if (!write(buffer, static_cast<size_t>(n))) return CopyEnd::kWriteFailed;
  }
}

// Deletes what lies below `path`; at `depth` 0 the plain files stay (RMDirs). Every level
// traces like a call of its own.
void RemoveSubfolders(BaseUtils& utils, const Glib::ustring& path, int depth) {
  utils.Trace("in RMDirs\n");
  utils.Trace("%s\n", path.c_str());
  CKernelMPI kernel;
  for (const CPath& entry : kernel.GetFilesInDirectory(path)) {
    utils.Trace("%s\n", entry.c_str());
    // A link is an entry of its own: following it would empty a folder outside the tree.
    if (!IsLink(entry.raw()) && kernel.IsDirectory(entry)) {
      RemoveSubfolders(utils, entry, depth + 1);
      pxos::Rmdir(entry.c_str());
    } else if (depth > 0) {
      pxos::Unlink(entry.c_str());
    }
  }
}

struct CopyWalk {
  BaseUtils* utils;
  Glib::ustring destination;         // ends in "/"
  FileId destinationRoot;            // never copied into itself
  std::vector<FileId>* openFolders;  // source folders on the current walk path
  int depth;                         // level of the entries walked (the source's own: 1)
  bool* ok;
};

unsigned char CopyEntry(Glib::ustring const& entry, void* data) {
  CopyWalk& walk = *static_cast<CopyWalk*>(data);
  const std::string& raw = entry.raw();
  const Glib::ustring target = walk.destination + Glib::ustring(raw.substr(raw.rfind('/') + 1));
  struct stat st;
  if (pxos::Lstat(entry.c_str(), &st) != 0) {
    *walk.ok = false;
    return 1;
  }
  // A link to a file is copied as that file: the copy holds its content and no link, which
  // would point elsewhere from the copy's place. A link to a folder, or to anything else that
  // is no regular file, is left out: walking through linked folders copies what lies outside
  // the tree, as often as links lead there, or round a loop.
  if (S_ISLNK(st.st_mode)) {
    if (pxos::Stat(entry.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      walk.utils->Trace("BaseUtils::RecursiveCopy leaves out the link %s\n", entry.c_str());
      return 1;
    }
  }
  // Nor is anything written through a link standing at the target's name.
  if (IsLink(target.raw()) && pxos::Unlink(target.c_str()) != 0) {
    *walk.ok = false;
    return 1;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (!walk.utils->CopyPNGFile(entry, target)) *walk.ok = false;
    return 1;
  }
  // The destination inside the source, or a folder met again on the walk path, would copy forever.
  const FileId id = IdOf(st);
  if (id == walk.destinationRoot) return 1;
  for (const FileId& open : *walk.openFolders) {
    if (open == id) return 1;
  }
  if (walk.depth > SparvoInternal::kMostCopyDepth) {
    walk.utils->Trace("BaseUtils::RecursiveCopy too deep at %s\n", entry.c_str());
    *walk.ok = false;
    return 1;
  }
  if (!walk.utils->CreateDirectory(target)) {
    *walk.ok = false;
    return 1;
  }
  CopyWalk inner = walk;
  inner.destination = target + "/";
  inner.depth = walk.depth + 1;
  walk.openFolders->push_back(id);
  if (!walk.utils->EnumFolder(entry, CopyEntry, BaseUtils::kSelectAll, &inner)) *walk.ok = false;
  walk.openFolders->pop_back();
  return 1;
}

// Sets the stream's error flag (reading a write-only stream does), so that the atomic
// close keeps the old file rather than commit a cut copy.
void MarkFailed(FILE* stream) { (void)fgetc(stream); }

}  // namespace

bool BaseUtils::FileExists(Glib::ustring const& path) {
  struct stat st;
  return pxos::Stat(path.c_str(), &st) == 0;
}

bool BaseUtils::FileIsDir(Glib::ustring const& path) {
  struct stat st;
  return pxos::Stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == S_IFDIR;
}

bool BaseUtils::DirectoryExists(Glib::ustring const& path) { return FileIsDir(path); }

bool BaseUtils::CreateDirectory(Glib::ustring const& path) {
  std::vector<char> text(path.raw().begin(), path.raw().end());
  text.push_back('\0');
  return CFileUtils::MkPath(text.data(), false);
}

bool BaseUtils::CreateFile(Glib::ustring const& path) {
  // At most one round of creating the parent: a second failure is final.
  for (int round = 0; round < 2; ++round) {
    // Never through a link planted at the name: the file it points to would be emptied. Nothing
    // but a regular file: a FIFO would hold the caller.
    const int fd = pxos::OpenWritable(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    if (fd >= 0) return pxos::Close(fd) == 0;
    const std::string& raw = path.raw();
    const size_t slash = raw.rfind('/');
    const Glib::ustring parent(slash == std::string::npos ? std::string() : raw.substr(0, slash));
    if (round > 0 || FileExists(parent)) {
      Assert(false, "SparvoJSON/Src/BaseUtils", 135, "failed to create file. %s\n", path.c_str());
      return false;
    }
    if (!CreateDirectory(parent)) return false;
  }
  return false;
}

bool BaseUtils::EnumFolder(Glib::ustring const& folder, tEnumFolderCallback callback, tFileSelect select,
                           void* userData) {
  const std::string prefix = SparvoInternal::WithTrailingSlash(folder).raw();
  DIR* dir = pxos::Opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (struct dirent* entry = readdir(dir)) {
    const std::string name(entry->d_name);
    if (name == "." || name == "..") continue;
    const Glib::ustring path(prefix + name);
    struct stat st;
    if (pxos::Stat(path.c_str(), &st) != 0 || callback == nullptr) continue;
    if (!Admits(select, (st.st_mode & S_IFMT) == S_IFDIR)) continue;
    if (callback(path, userData) == 0) break;
  }
  closedir(dir);
  return true;
}

bool BaseUtils::RM(Glib::ustring const& path) {
  CKernelMPI kernel;
  if (!IsLink(path.raw()) && kernel.IsDirectory(path)) {
    for (const CPath& entry : kernel.GetFilesInDirectory(path)) RM(entry);
    pxos::Rmdir(path.c_str());
  } else {
    pxos::Unlink(WithoutTrailingSlash(path.raw()).c_str());
  }
  return true;
}

bool BaseUtils::RMDirs(Glib::ustring const& path) {
  // The depth travels down the recursion, so two walks on two threads do not meet.
  RemoveSubfolders(*this, path, 0);
  return true;
}

bool BaseUtils::RecursiveCopy(Glib::ustring const& source, Glib::ustring const& destination) {
  struct stat sourceStat, destinationStat;
  if (pxos::Stat(source.c_str(), &sourceStat) != 0 || !S_ISDIR(sourceStat.st_mode)) return false;
  if (!DirectoryExists(destination) && !CreateDirectory(destination)) return false;
  if (pxos::Stat(destination.c_str(), &destinationStat) != 0) return false;
  bool ok = true;
  std::vector<FileId> openFolders(1, IdOf(sourceStat));
  CopyWalk walk{this, SparvoInternal::WithTrailingSlash(destination), IdOf(destinationStat), &openFolders, 1, &ok};
  if (!EnumFolder(source, CopyEntry, kSelectAll, &walk)) return false;
  return ok;
}

bool BaseUtils::CopyPNGFile(Glib::ustring const& source, Glib::ustring const& destination) {
  struct stat sourceStat;
  const int in = pxos::OpenRegular(source.c_str(), &sourceStat);
  if (in < 0) {
    Trace("BaseUtils::CopyPNGFile unable to read %s\n", source.c_str());
    return false;
  }
  // Opening the destination would empty the source when both are one file.
  struct stat destinationStat;
  if (pxos::Stat(destination.c_str(), &destinationStat) == 0 && IdOf(destinationStat) == IdOf(sourceStat)) {
    ::close(in);
    return false;
  }
  const int out = pxos::OpenWritable(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    ::close(in);
    Trace("BaseUtils::CopyPNGFile unable to write %s\n", destination.c_str());
    return false;
  }
  bool ok = CopyPieces(in, [out](const char* data, size_t size) {
              return SparvoInternal::WriteFully(out, data, size) == size;
            }) == CopyEnd::kDone;
  ::close(in);
  if (::close(out) != 0) ok = false;
  return ok;
}

bool BaseUtils::CopyAtomicFile(Glib::ustring const& source, Glib::ustring const& destination) {
  struct stat sourceStat;
  const int in = pxos::OpenRegular(source.c_str(), &sourceStat);
  if (in < 0) return false;
  FILE* out = fopenAtomic(destination.c_str(), "w");
  if (out == nullptr) {
    ::close(in);
    return false;
  }
  const CopyEnd end =
      CopyPieces(in, [out](const char* data, size_t size) { return fwrite(data, 1, size, out) == size; });
  if (end == CopyEnd::kReadFailed) MarkFailed(out);
  const bool ok = end == CopyEnd::kDone;
  const bool sourceClosed = ::close(in) == 0;
  const bool committed = fcloseAtomic(out) == 0;
  return ok && sourceClosed && committed;
}

unsigned long long BaseUtils::GetBulkFreeBytes() {
  CSystemData* data = CSystemData::Instance();
  const CPath folder = data->GetLocalDataPath(data->GetCurrentPlayerID(), data->GetCurrentGamePackageID());
  struct statvfs st;
  if (pxos::Statvfs(folder.c_str(), &st) != 0) {
    Trace("BaseUtils::GetBulkFreeBytes unable to measure %s\n", folder.c_str());
    return 0;
  }
  return static_cast<unsigned long long>(st.f_bavail) * static_cast<unsigned long long>(st.f_frsize);
}

Glib::ustring BaseUtils::itoa(int value) { return Glib::ustring(std::to_string(value)); }

Glib::ustring BaseUtils::ReadVersionFromMeta(Glib::ustring& folder) {
  OZM::CMetaInfo meta(folder);
  return meta.IsValid() ? meta.GetPackageVersion() : Glib::ustring("Not Available");
}
