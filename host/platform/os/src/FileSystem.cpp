// The only place where the system's device paths reach the OS.
#include "pxos/FileSystem.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "Faults.h"
#include "pxos/DeviceRoot.h"

namespace pxos {

namespace {
std::string Map(const char* path) { return HostPath(path ? std::string(path) : std::string()); }

bool Injected(internal::FaultCall call) {
  if (!internal::FaultDue(call)) return false;
  errno = EIO;
  return true;
}
}  // namespace

FILE* Fopen(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  return ::fopen(Map(path).c_str(), mode);
}

int Open(const char* path, int flags, mode_t mode) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return ::open(Map(path).c_str(), flags | O_CLOEXEC, mode);
}

namespace {
// Closes `fd` and fails with the errno the failure set.
int CloseAndFail(int fd) {
  const int error = errno;
  ::close(fd);
  errno = error;
  return -1;
}

// Refuses what stands at a name that is not a regular file, as open would refuse it.
int Refuse(int fd, mode_t mode) {
  ::close(fd);
  errno = S_ISDIR(mode) ? EISDIR : S_ISLNK(mode) ? ELOOP : ENXIO;
  return -1;
}

// `fd` made blocking again after an open that must not wait.
int Blocking(int fd) {
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

// A path-only descriptor of what stands at `host` (opening it opens nothing: a FIFO is not
// joined, a device does not act) when that is a regular file, whose status goes to `seen`; -1
// otherwise.
int LookAtRegular(const char* host, int lookFlags, struct stat* seen) {
  const int look = ::open(host, O_PATH | O_CLOEXEC | lookFlags);
  if (look < 0) return -1;
  if (::fstat(look, seen) != 0) return CloseAndFail(look);
  if (!S_ISREG(seen->st_mode)) return Refuse(look, seen->st_mode);
  return look;
}

// What Reopen answers when the name no longer holds the file looked at: look again.
constexpr int kNameChanged = -2;
constexpr int kLooks = 4;

// Where /proc is not mounted, the name itself, opened without blocking and kept only while it
// still is the file looked at; O_TRUNC waits until that is known.
int OpenSameByName(const char* host, const struct stat& seen, int flags, int lookFlags) {
  const int fd = ::open(
      host, (flags & ~(O_CREAT | O_EXCL | O_TRUNC | O_NOFOLLOW)) | lookFlags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kNameChanged : -1;
  struct stat now;
  if (::fstat(fd, &now) != 0) return CloseAndFail(fd);
  if (now.st_dev != seen.st_dev || now.st_ino != seen.st_ino) {
    ::close(fd);
    return kNameChanged;
  }
  if ((flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0) return CloseAndFail(fd);
  return Blocking(fd);
}

// Opens the very file `look` names, whatever the name holds by now, and closes `look`; or
// kNameChanged. The name is formed by hand and nothing here allocates: a marker is written
// from the fatal-signal handler too.
int Reopen(int look, const struct stat& seen, const char* host, int flags, int lookFlags) {
  char self[40] = "/proc/self/fd/";
  char digits[12];
  int count = 0;
  for (unsigned value = static_cast<unsigned>(look); count == 0 || value != 0; value /= 10) {
    digits[count++] = static_cast<char>('0' + value % 10);
  }
  size_t at = strlen(self);
  while (count > 0) self[at++] = digits[--count];
  self[at] = '\0';
  int fd = ::open(self, (flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW)) | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fd = OpenSameByName(host, seen, flags, lookFlags);
  const int error = errno;
  ::close(look);
  errno = error;
  return fd;
}

// The regular file at `host`, opened with `flags`: -1 with errno ENOENT only when the look
// found nothing. A name that changes under every look fails with EAGAIN.
int OpenLooked(const char* host, int flags, int lookFlags) {
  for (int round = 0; round < kLooks; ++round) {
    struct stat seen;
    const int look = LookAtRegular(host, lookFlags, &seen);
    if (look < 0) return -1;
    const int fd = Reopen(look, seen, host, flags, lookFlags);
    if (fd != kNameChanged) return fd;
  }
  errno = EAGAIN;
  return -1;
}

// Whether an fopen mode carries `c` where fopen looks for it: among the six characters after
// the first.
bool ModeHas(const char* mode, char c) {
  for (int i = 1; i < 7 && mode[i] != '\0'; ++i) {
    if (mode[i] == c) return true;
  }
  return false;
}

// open's flags for an fopen mode; false (errno EINVAL) for a mode fopen would not take.
bool ModeFlags(const char* path, const char* mode, int* flags) {
  if (path == nullptr || mode == nullptr) {
    errno = EINVAL;
    return false;
  }
  switch (mode[0]) {
    case 'r': *flags = 0; break;
    case 'w': *flags = O_CREAT | O_TRUNC; break;
    case 'a': *flags = O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return false;
  }
  if (ModeHas(mode, '+')) {
    *flags |= O_RDWR;
  } else if (mode[0] != 'r') {
    *flags |= O_WRONLY;
  }
  if (ModeHas(mode, 'x')) *flags |= O_EXCL;
  if (ModeHas(mode, 'e')) *flags |= O_CLOEXEC;
  return true;
}

// open for a create that may find the name standing. The kernel can answer ENOENT while the
// name is unlinked and linked again under the open (seen on tmpfs), though the folder is there
// and a create must then make the file: such an open is tried again. A folder that is missing
// answers ENOENT every time.
int OpenCreating(const char* host, int flags, mode_t mode) {
  int fd = ::open(host, flags, mode);
  const bool mayFind = (flags & (O_CREAT | O_EXCL)) == O_CREAT;
  for (int round = 1; fd < 0 && errno == ENOENT && mayFind && round < kLooks; ++round) fd = ::open(host, flags, mode);
  return fd;
}

// The stream over `fd`, or null with fd closed.
FILE* StreamOf(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, mode);
  if (file == nullptr) CloseAndFail(fd);
  return file;
}
}  // namespace

int OpenRegular(const char* path, struct stat* st) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  const int fd = OpenLooked(Map(path).c_str(), O_RDONLY, 0);
  if (fd < 0) return -1;
  if (st != nullptr && ::fstat(fd, st) != 0) return CloseAndFail(fd);
  return fd;
}

FILE* FopenRegular(const char* path, struct stat* st) { return StreamOf(OpenRegular(path, st), "rb"); }

int OpenWritable(const char* path, int flags, mode_t mode) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  const std::string host = Map(path);
  if ((flags & O_EXCL) == 0) {
    const int fd = OpenLooked(host.c_str(), flags, flags & O_NOFOLLOW);
    if (fd >= 0 || errno != ENOENT || (flags & O_CREAT) == 0) return fd;
  }
  // Nothing stood at the name: create it, without blocking should a FIFO have been put there
  // first, and keep it only if it is a regular file.
  const int fd = OpenCreating(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat made;
  if (::fstat(fd, &made) != 0) return CloseAndFail(fd);
  if (!S_ISREG(made.st_mode)) return Refuse(fd, made.st_mode);
  return Blocking(fd);
}

FILE* FopenWritable(const char* path, const char* mode) {
  int flags = 0;
  if (!ModeFlags(path, mode, &flags)) return nullptr;
  return StreamOf(OpenWritable(path, flags), mode);
}

FILE* FopenNamed(const char* path, const char* mode) {
  int flags = 0;
  if (!ModeFlags(path, mode, &flags)) return nullptr;
  const int fd = OpenCreating(Map(path).c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    CloseAndFail(fd);
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    Refuse(fd, st.st_mode);
    return nullptr;
  }
  // fopen starts a write-only append stream at the end ("a+" stays at 0); fdopen leaves a
  // descriptor that already appends where it is.
  const bool atEnd = (flags & O_ACCMODE) == O_WRONLY && (flags & O_APPEND) != 0;
  if (atEnd && ::lseek(fd, 0, SEEK_END) < 0 && errno != ESPIPE) {
    CloseAndFail(fd);
    return nullptr;
  }
  return StreamOf(Blocking(fd), mode);
}

int Stat(const char* path, struct stat* st) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return ::stat(Map(path).c_str(), st);
}

int Lstat(const char* path, struct stat* st) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return ::lstat(Map(path).c_str(), st);
}

int Access(const char* path, int how) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return ::access(Map(path).c_str(), how);
}

int Mkdir(const char* path, mode_t mode) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return ::mkdir(Map(path).c_str(), mode);
}

int Rmdir(const char* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return ::rmdir(Map(path).c_str());
}

int Unlink(const char* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return ::unlink(Map(path).c_str());
}

int Remove(const char* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return ::remove(Map(path).c_str());
}

int Rename(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) {
    errno = EINVAL;
    return -1;
  }
  if (Injected(internal::kFaultRename)) return -1;
  return ::rename(Map(from).c_str(), Map(to).c_str());
}

int Chmod(const char* path, mode_t mode) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return ::chmod(Map(path).c_str(), mode);
}

int Truncate(const char* path, off_t length) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return ::truncate(Map(path).c_str(), length);
}

DIR* Opendir(const char* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  return ::opendir(Map(path).c_str());
}

int Statvfs(const char* path, struct statvfs* st) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return ::statvfs(Map(path).c_str(), st);
}

void* Dlopen(const char* path, int flags) {
  // A bare library name is looked up by the loader, not in the device tree.
  if (path == nullptr || strchr(path, '/') == nullptr) return ::dlopen(path, flags);
  return ::dlopen(Map(path).c_str(), flags);
}

ssize_t Write(int fd, const void* data, size_t size) {
  if (Injected(internal::kFaultWrite)) return -1;
  return ::write(fd, data, size);
}

int Fsync(int fd) {
  if (Injected(internal::kFaultFsync)) return -1;
  return ::fsync(fd);
}

// A failed close still releases the descriptor, as close does on Linux.
int Close(int fd) {
  if (Injected(internal::kFaultClose)) {
    ::close(fd);
    errno = EIO;
    return -1;
  }
  return ::close(fd);
}

static int FillLocalAddress(const char* path, sockaddr_un* addr) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  const std::string host = Map(path);
  if (host.size() >= sizeof(addr->sun_path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  memcpy(addr->sun_path, host.c_str(), host.size() + 1);
  return 0;
}

int ConnectLocal(int fd, const char* path) {
  sockaddr_un addr;
  if (FillLocalAddress(path, &addr) != 0) return -1;
  return ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
}

int BindLocal(int fd, const char* path) {
  sockaddr_un addr;
  if (FillLocalAddress(path, &addr) != 0) return -1;
  return ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
}

}  // namespace pxos
