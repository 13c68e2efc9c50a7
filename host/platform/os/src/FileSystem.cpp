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

int OpenRegular(const char* path, struct stat* st) {
  // Look before opening: opening a device node can act by itself (a terminal, a watchdog).
  struct stat named;
  if (Stat(path, &named) != 0) return -1;
  if (!S_ISREG(named.st_mode)) {
    errno = S_ISDIR(named.st_mode) ? EISDIR : ENXIO;
    return -1;
  }
  // Non-blocking and no controlling terminal, in case another file took the name since.
  const int fd = Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat own;
  struct stat* info = st ? st : &own;
  if (::fstat(fd, info) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (!S_ISREG(info->st_mode)) {
    ::close(fd);
    errno = S_ISDIR(info->st_mode) ? EISDIR : ENXIO;
    return -1;
  }
  // Reads of a regular file never block; clear the flag so the descriptor reads as usual.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

FILE* FopenRegular(const char* path, struct stat* st) {
  const int fd = OpenRegular(path, st);
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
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
