// Atomic file replacement: write a shadow file beside the target, flush, fsync, rename, sync
// the folder. Every writer locks its shadow, so a shadow that nobody holds is taken for a dead
// writer's leftover: it never blocks a later write and is removed when a write of the same
// target starts and when one commits. The locks are advisory and any process may take one: a
// writer never waits for its lock (it made its shadow exclusively, so the shadow is its own),
// and a writer whose unlocked shadow was taken for a leftover writes it afresh at commit, into a
// shadow it locks before the shadow has a name.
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
// another PID namespace can, costs one, and so does whatever stands at a name and stays).
const int kShadowTries = 64;
// Shadows a commit writes afresh before giving up, each after a cleanup removed the last.
const int kCommitRounds = 8;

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
  int lockFd = -1;      // the shadow read and write, past the stream's close: its lock and content
  bool locked = false;  // false while another process holds the lock it took first (see Commit)
};

struct AtomicState {
  std::mutex lock;
  std::map<FILE*, Pending> open;
  Host::AtomicFault fault = Host::AtomicFault::None;
  unsigned long shadowCount = 0;
  Host::AtomicStepHook hook = nullptr;
  void* hookContext = nullptr;
};
AtomicState& State() {
  static AtomicState* s = new AtomicState;
  return *s;
}

// Called with the process-wide lock held or not, as the step is.
void Step(AtomicState& s, Host::AtomicStep step, const std::string& shadow) {
  if (s.hook != nullptr) s.hook(step, shadow.c_str(), s.hookContext);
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

// Removes our own shadow: its name may have been lost to a cleanup and taken since.
void RemoveOwn(int fd, const std::string& path) {
  if (SameFile(fd, path)) pxos::Unlink(path.c_str());
}

// Removes what stands at a shadow's name unless a live writer holds it. A link, or anything
// else no writer makes, goes without being opened; a folder stays.
void RemoveUnheld(const std::string& path) {
  struct stat st;
  if (pxos::Lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
  if (!S_ISREG(st.st_mode)) {
    pxos::Unlink(path.c_str());
    return;
  }
  const int fd = pxos::Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path)) pxos::Unlink(path.c_str());
  ::close(fd);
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

// A new shadow of `target`, created afresh, read and write, and still named `path` once its
// lock was tried (a writer cleaning up may remove an unlocked one just made). Its descriptor,
// or -1. `locked` is false when another process took the lock first: never waited for, as the
// process-wide lock is held here.
int CreateShadow(AtomicState& s, const std::string& target, std::string& path, bool& locked) {
  const std::string stem = target + kShadowMark + std::to_string(getpid()) + ".";
  for (int tries = 0; tries < kShadowTries; ++tries) {
    const std::string name = stem + std::to_string(++s.shadowCount);
    const int fd = pxos::Open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno != EEXIST) return -1;
      // Left by a dead writer that had our pid (as after a restart), a live one's, or put
      // there by another process: cleared when it may be, and the next name taken.
      RemoveUnheld(name);
      continue;
    }
    Step(s, Host::AtomicStep::ShadowNamed, name);
    locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (SameFile(fd, name)) {
      path = name;
      return fd;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, const char* data, size_t size, size_t& done) {
  done = 0;
  while (done < size) {
    const ssize_t n = pxos::Write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The whole of `from` into `to`, synced.
bool CopyWhole(int from, int to) {
  char piece[16384];
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(from, piece, sizeof(piece), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return pxos::Fsync(to) == 0;
    size_t done;
    if (!WriteAll(to, piece, static_cast<size_t>(n), done)) return false;
    at += n;
  }
}

// Gives the unnamed file `fd` a new shadow name in `folder` (a descriptor). False, with nothing
// named, when the file system or the process cannot name it so.
bool NameShadow(AtomicState& s, int fd, int folder, const std::string& target, std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const size_t slash = target.rfind('/');
  const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::string stem = kShadowMark + std::to_string(getpid()) + ".";
  for (int tries = 0; tries < kShadowTries; ++tries) {
    const std::string serial = stem + std::to_string(++s.shadowCount);
    const std::string name = base + serial;
    // Without /proc, a descriptor's file can be named only with the right to (as root has).
    if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)) {
      path = target + serial;
      Step(s, Host::AtomicStep::ShadowNamed, path);
      return true;
    }
    if (errno != EEXIST) return false;
    RemoveUnheld(target + serial);
  }
  return false;
}

// A new shadow of `target` holding `content`'s whole content, synced: made unnamed and locked
// before it is named, so that no other process can take its lock first and no cleanup can take
// it for a leftover. -1 when the content could not be written, and -1 with `unsupported` set
// where the file system or the process cannot make such a shadow; nothing is left behind then.
int LockedShadowOf(AtomicState& s, int content, const std::string& target, std::string& path, bool& unsupported) {
  unsupported = true;
  const int folder = pxos::Open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return -1;
  int fd = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  bool named = false;
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    unsupported = false;
    if (CopyWhole(content, fd)) {
      std::lock_guard<std::mutex> g(s.lock);
      named = NameShadow(s, fd, folder, target, path);
      unsupported = !named;
    }
  }
  ::close(folder);
  if (!named && fd >= 0) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

// The pending write's content under a new shadow name, from its own descriptor: its name was
// lost to a cleanup once the process that had taken its lock let go. Where the new shadow cannot
// be locked before it is named, it is made as the first was, and may be lost the same way.
bool Reshadow(AtomicState& s, Pending& p) {
  std::string path;
  bool locked = true;
  bool unsupported = false;
  int fd = LockedShadowOf(s, p.lockFd, p.target, path, unsupported);
  if (fd < 0 && !unsupported) return false;
  if (fd < 0) {
    {
      std::lock_guard<std::mutex> g(s.lock);
      fd = CreateShadow(s, p.target, path, locked);
    }
    if (fd < 0) return false;
    if (!CopyWhole(p.lockFd, fd)) {
      RemoveOwn(fd, path);
      ::close(fd);
      return false;
    }
  }
  ::close(p.lockFd);
  p.lockFd = fd;
  p.shadowPath = path;
  p.locked = locked;
  return true;
}

// Renames the shadow over the target. Once locked it is safe from cleanups; until then a cleanup
// may take it for a leftover as soon as the process holding its lock lets go, and the content
// goes under a new name.
bool Commit(AtomicState& s, Pending& p) {
  for (int round = 0; round < kCommitRounds; ++round) {
    {
      std::lock_guard<std::mutex> g(s.lock);
      Step(s, Host::AtomicStep::Committing, p.shadowPath);
    }
    if (!p.locked) p.locked = flock(p.lockFd, LOCK_EX | LOCK_NB) == 0;
    if (SameFile(p.lockFd, p.shadowPath)) {
      if (pxos::Rename(p.shadowPath.c_str(), p.target.c_str()) == 0) return true;
      if (errno != ENOENT) return false;
    }
    if (!Reshadow(s, p)) return false;
  }
  return false;
}

ssize_t ShadowWrite(void* cookie, const char* data, size_t size) {
  size_t done;
  WriteAll(static_cast<Shadow*>(cookie)->fd, data, size, done);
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
  RemoveOwn(p.lockFd, p.shadowPath);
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
  p.shadow->fd = CreateShadow(s, target, p.shadowPath, p.locked);
  if (p.shadow->fd < 0) return nullptr;
  p.lockFd = fcntl(p.shadow->fd, F_DUPFD_CLOEXEC, 0);
  const cookie_io_functions_t io = {ShadowRead, ShadowWrite, ShadowSeek, ShadowClose};
  FILE* f = p.lockFd >= 0 ? fopencookie(p.shadow.get(), mode, io) : nullptr;
  if (f == nullptr) {
    RemoveOwn(p.shadow->fd, p.shadowPath);
    ::close(p.shadow->fd);
    if (p.lockFd >= 0) ::close(p.lockFd);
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
  if (ok && (fault == Host::AtomicFault::Rename || !Commit(s, p))) ok = false;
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
void SetAtomicStepHook(AtomicStepHook hook, void* context) {
  std::lock_guard<std::mutex> g(State().lock);
  State().hook = hook;
  State().hookContext = context;
}
int OpenAtomicCount() {
  std::lock_guard<std::mutex> g(State().lock);
  return static_cast<int>(State().open.size());
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
