// Atomic file replacement: write a shadow file beside the target, flush, fsync, rename, sync
// the folder. Every writer holds a lock on its shadow while it lives, so a shadow that nobody
// holds is a dead writer's leftover: it never blocks a later write and is removed when a write
// of the same target starts and when one commits.
#include "Plovix/Tessel/AtomicFile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/Host/AtomicFileControl.h"
#include "pxos/FileSystem.h"

namespace Plovix {
namespace Tessel {

namespace {
const char kShadowMark[] = ".sdk-atomic.";
// Names tried for one shadow before giving up (each live writer that shares our pid, as one in
// another PID namespace can, costs one).
const int kShadowTries = 64;

// The stream's descriptor, behind a stdio cookie: its writes, sync and close go through the
// OS seam, where they can fail as on a worn medium.
struct Shadow {
  int fd = -1;
  bool closeFailed = false;
};

struct Pending {
  std::unique_ptr<Shadow> shadow;
  std::string shadowPath;  // device paths
  std::string target;
  int lockFd = -1;  // holds the shadow's lock until the write ends
};

struct AtomicState {
  std::mutex lock;
  std::map<FILE*, Pending> open;
  Host::AtomicFault fault = Host::AtomicFault::None;
  unsigned long shadowCount = 0;
};
AtomicState& State() {
  static AtomicState* s = new AtomicState;
  return *s;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool SameFile(int fd, const std::string& path) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && pxos::Lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// Removes a shadow that no live writer holds. False when one holds it.
bool RemoveUnheld(const std::string& path) {
  const int fd = pxos::Open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT;
  bool removed = false;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    removed = !SameFile(fd, path) || pxos::Unlink(path.c_str()) == 0 || errno == ENOENT;
  }
  ::close(fd);
  return removed;
}

// True for "<pid>.<serial>".
bool IsShadowSuffix(const char* text) {
  const char* dot = strchr(text, '.');
  if (dot == nullptr || dot == text || dot[1] == '\0') return false;
  for (const char* c = text; *c != '\0'; ++c) {
    if (c != dot && (*c < '0' || *c > '9')) return false;
  }
  return true;
}

// Shadows of `target` that dead writers left behind.
void RemoveStaleShadows(const std::string& target) {
  const std::string folder = FolderOf(target);
  const size_t slash = target.rfind('/');
  const std::string prefix = target.substr(slash == std::string::npos ? 0 : slash + 1) + kShadowMark;
  DIR* dir = pxos::Opendir(folder.c_str());
  if (dir == nullptr) return;
  while (struct dirent* entry = readdir(dir)) {
    if (strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    if (!IsShadowSuffix(entry->d_name + prefix.size())) continue;
    RemoveUnheld((folder == "/" ? "" : folder) + "/" + entry->d_name);
  }
  closedir(dir);
}

// A new shadow of `target`, created, locked and still named `path` once locked (a writer
// cleaning up may remove an unlocked one just made). Its descriptor, or -1.
int CreateShadow(AtomicState& s, const std::string& target, int access, std::string& path) {
  const std::string stem = target + kShadowMark + std::to_string(getpid()) + ".";
  std::string name = stem + std::to_string(++s.shadowCount);
  for (int tries = 0; tries < kShadowTries; ++tries) {
    const int fd = pxos::Open(name.c_str(), access | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
      if (errno != EEXIST) return -1;
      // Ours by name but not held: left by a dead writer that had our pid (as after a
      // restart). Replaced. Held by a live writer: the next name.
      if (!RemoveUnheld(name)) name = stem + std::to_string(++s.shadowCount);
      continue;
    }
    if (flock(fd, LOCK_EX) == 0 && SameFile(fd, name)) {
      path = name;
      return fd;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

ssize_t ShadowWrite(void* cookie, const char* data, size_t size) {
  Shadow* shadow = static_cast<Shadow*>(cookie);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pxos::Write(shadow->fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);  // short: the stream's error flag is set
}

ssize_t ShadowRead(void* cookie, char* data, size_t size) {
  return ::read(static_cast<Shadow*>(cookie)->fd, data, size);
}

int ShadowSeek(void* cookie, off64_t* offset, int whence) {
  const off64_t at = lseek64(static_cast<Shadow*>(cookie)->fd, *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int ShadowClose(void* cookie) {
  Shadow* shadow = static_cast<Shadow*>(cookie);
  shadow->closeFailed = pxos::Close(shadow->fd) != 0;
  shadow->fd = -1;
  return shadow->closeFailed ? -1 : 0;
}

// The rename is in place either way; a folder that cannot be synced only risks it on power loss.
void SyncFolder(const std::string& folder) {
  const int fd = pxos::Open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  const int err = fd < 0 ? errno : (pxos::Fsync(fd) == 0 ? 0 : errno);
  if (fd >= 0) ::close(fd);
  if (err != 0) {
    CDebugMPI debug(0);
    debug.DebugOut(kDbgLvlImportant, "fcloseAtomic: folder %s not synced after the rename (%s)\n", folder.c_str(),
                   strerror(err));
  }
}

void Discard(const Pending& p) {
  pxos::Unlink(p.shadowPath.c_str());
  ::close(p.lockFd);
}
}  // namespace

FILE* fopenAtomic(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr || *path == '\0') return nullptr;
  if (mode[0] != 'w') return nullptr;  // only whole-file replacement is atomic
  const std::string target = path;
  struct stat st;
  if (pxos::Stat(FolderOf(target).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  if (pxos::Stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
  // Every open write has a shadow of its own: two writers of one file (threads or
  // processes) must never write into each other's new content.
  AtomicState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  // Not only at commit: writers that keep dying before they commit (of a document that is only
  // ever created, say) would pile up. Before our own shadow exists, so that a writer killed from
  // here on leaves no shadow but its own.
  RemoveStaleShadows(target);
  Pending p;
  p.target = target;
  p.shadow.reset(new Shadow);
  const int access = strchr(mode, '+') != nullptr ? O_RDWR : O_WRONLY;
  p.shadow->fd = CreateShadow(s, target, access, p.shadowPath);
  if (p.shadow->fd < 0) return nullptr;
  p.lockFd = fcntl(p.shadow->fd, F_DUPFD_CLOEXEC, 0);
  const cookie_io_functions_t io = {ShadowRead, ShadowWrite, ShadowSeek, ShadowClose};
  FILE* f = p.lockFd >= 0 ? fopencookie(p.shadow.get(), mode, io) : nullptr;
  if (f == nullptr) {
    ::close(p.shadow->fd);
    if (p.lockFd >= 0)
      Discard(p);
    else
      pxos::Unlink(p.shadowPath.c_str());
    return nullptr;
  }
  s.open[f] = std::move(p);
  return f;
}

int fcloseAtomic(FILE* stream) {
  if (stream == nullptr) return -1;
  AtomicState& s = State();
  Pending p;
  Host::AtomicFault fault;
  {
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.open.find(stream);
    if (it == s.open.end()) return -1;
    p = std::move(it->second);
    s.open.erase(it);
    fault = s.fault;
    s.fault = Host::AtomicFault::None;
  }
  bool ok = !ferror(stream);
  if (ok && (fflush(stream) != 0 || fault == Host::AtomicFault::Flush)) ok = false;
  if (ok && (pxos::Fsync(p.shadow->fd) != 0 || fault == Host::AtomicFault::Sync)) ok = false;
  if (fclose(stream) != 0 || p.shadow->closeFailed) ok = false;
  if (ok && (fault == Host::AtomicFault::Rename || pxos::Rename(p.shadowPath.c_str(), p.target.c_str()) != 0)) {
    ok = false;
  }
  if (!ok) {
    Discard(p);
    return -1;
  }
  ::close(p.lockFd);
  RemoveStaleShadows(p.target);
  SyncFolder(FolderOf(p.target));
  return 0;
}

void fabortAllAtomic() {
  AtomicState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  for (auto& entry : s.open) {
    fclose(entry.first);
    Discard(entry.second);
  }
  s.open.clear();
}

namespace Host {
void InjectAtomicFault(AtomicFault fault) {
  std::lock_guard<std::mutex> g(State().lock);
  State().fault = fault;
}
int OpenAtomicCount() {
  std::lock_guard<std::mutex> g(State().lock);
  return static_cast<int>(State().open.size());
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
