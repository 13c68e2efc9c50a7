// Atomic file replacement: write a shadow file beside the target, flush, fsync, rename.
#include "Plovix/Tessel/AtomicFile.h"

#include <cstring>
#include <errno.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Plovix/Tessel/Host/AtomicFileControl.h"
#include "pxos/DeviceRoot.h"
#include "pxos/FileSystem.h"

namespace Plovix {
namespace Tessel {

namespace {
// One shadow file being written and the target it replaces on a successful close; both are host
// paths, mapped once at open.
struct Pending {
  std::string shadow;  // host paths
  std::string target;
};
// Process-wide bookkeeping, always used under `lock`. `open` maps each stream handed out to its
// pending rename. `fault` is consumed by the next fcloseAtomic. `shadowCount` only grows, so
// shadow names do not repeat within a process.
struct AtomicState {
  std::mutex lock;
  std::map<FILE*, Pending> open;
  Host::AtomicFault fault = Host::AtomicFault::None;
  unsigned long shadowCount = 0;
};
AtomicState& State() {
  // Allocated once and never deleted, so the state stays usable even from code that runs during
  // static destruction.
  static AtomicState* s = new AtomicState;
  return *s;
}

// Gives the parent folder of a path: "/d/f.txt" gives "/d", "/f.txt" gives "/", and "f.txt" gives
// ".".
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Syncs the folder so that the rename is recorded on disk. An open or fsync failure here is
// ignored.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    ::close(fd);
  }
}
}  // namespace

FILE* fopenAtomic(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr || *path == '\0') return nullptr;
  if (mode[0] != 'w') return nullptr;  // only whole-file replacement is atomic
  const std::string target = pxos::HostPath(path);
  struct stat st;
  // The parent folder must exist and be a folder, and the target must not itself be a folder.
  // Otherwise no shadow is created.
  if (::stat(FolderOf(target).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
  // Every open write has a shadow of its own: two writers of one file (threads or
  // processes) must never write into each other's new content.
  AtomicState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  // Example: target "/d/f" in process 42, on the third open of this process, gives the shadow
  // "/d/f.sdk-atomic.42.3".
  const std::string shadow =
      target + ".sdk-atomic." + std::to_string(getpid()) + "." + std::to_string(++s.shadowCount);
  // With O_EXCL the open fails if a file of that name already exists, so a shadow is never shared.
  // A '+' in the mode gives read-write access.
  const int flags = (strchr(mode, '+') != nullptr ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC;
  int fd = ::open(shadow.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, mode);
  // If fdopen fails, the descriptor is closed and the empty shadow removed, so nothing is left
  // behind.
  if (f == nullptr) {
    ::close(fd);
    ::unlink(shadow.c_str());
    return nullptr;
  }
  // The stream is registered while the lock is still held, so OpenAtomicCount and fabortAllAtomic
  // see it at once.
  s.open[f] = Pending{shadow, target};
  return f;
}

int fcloseAtomic(FILE* stream) {
  if (stream == nullptr) return -1;
  AtomicState& s = State();
  // The entry is removed under the lock before any I/O. A second close of the same stream, or of a
  // stream not from fopenAtomic, returns -1 without touching it.
  Pending p;
  Host::AtomicFault fault;
  {
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.open.find(stream);
    if (it == s.open.end()) return -1;
    p = it->second;
    s.open.erase(it);
    // The injected fault is read and reset in one locked step, so one injection affects exactly
    // one close.
    fault = s.fault;
    s.fault = Host::AtomicFault::None;
  }
  // The steps run in order: error check, flush, fsync, close, rename. After a failure the later
  // steps are skipped, except fclose, which always runs. On any failure the shadow is deleted and
  // the target is left as it was.
  bool ok = !ferror(stream);
  if (ok && (fflush(stream) != 0 || fault == Host::AtomicFault::Flush)) ok = false;
  if (ok && (fsync(fileno(stream)) != 0 || fault == Host::AtomicFault::Sync)) ok = false;
  if (fclose(stream) != 0) ok = false;
  // The rename swaps the finished content in for the target in one step, replacing any existing
  // file.
  if (ok && (fault == Host::AtomicFault::Rename || ::rename(p.shadow.c_str(), p.target.c_str()) != 0)) ok = false;
  if (!ok) {
    ::unlink(p.shadow.c_str());
    return -1;
  }
  // The folder is synced only after a successful rename. This step cannot make the close fail.
  SyncFolder(FolderOf(p.target));
  return 0;
}

// Closes every stream still open and deletes its shadow, leaving every target unchanged. Those
// FILE pointers must not be used afterwards.
void fabortAllAtomic() {
  AtomicState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  for (auto& entry : s.open) {
    fclose(entry.first);
    ::unlink(entry.second.shadow.c_str());
  }
  s.open.clear();
}

namespace Host {
// The fault applies to whichever fcloseAtomic runs next, on any stream.
void InjectAtomicFault(AtomicFault fault) {
  std::lock_guard<std::mutex> g(State().lock);
  State().fault = fault;
}
// Counts streams opened and neither closed nor aborted.
int OpenAtomicCount() {
  std::lock_guard<std::mutex> g(State().lock);
  return static_cast<int>(State().open.size());
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
