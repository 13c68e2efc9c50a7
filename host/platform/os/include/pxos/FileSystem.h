// Every call into the OS with a device path goes through these wrappers, which map the
// path through the device root. Same contracts and results as the libc calls they wrap.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <cstdio>
#include "pxos/Export.h"

namespace pxos {

PXOS_API FILE* Fopen(const char* path, const char* mode);
PXOS_API int Open(const char* path, int flags, mode_t mode = 0);
PXOS_API int Stat(const char* path, struct stat* st);
PXOS_API int Lstat(const char* path, struct stat* st);
PXOS_API int Access(const char* path, int how);
PXOS_API int Mkdir(const char* path, mode_t mode);
PXOS_API int Rmdir(const char* path);
PXOS_API int Unlink(const char* path);
PXOS_API int Remove(const char* path);
PXOS_API int Rename(const char* from, const char* to);
PXOS_API int Chmod(const char* path, mode_t mode);
PXOS_API int Truncate(const char* path, off_t length);
PXOS_API DIR* Opendir(const char* path);
PXOS_API int Statvfs(const char* path, struct statvfs* st);
PXOS_API void* Dlopen(const char* path, int flags);

// Opens a regular file for reading without ever blocking: a FIFO, a device node, a socket or a
// folder at the path is refused (-1, errno EISDIR for a folder, ENXIO for the others) instead of
// stalling or endless reads. A link is followed; what it names must be a regular file. The name
// is looked at through a path-only descriptor and that same file is opened, so nothing swapped
// in at the name meanwhile is ever opened (where /proc is not mounted, the name is opened
// without blocking and kept only while it is that file). ENOENT means only that nothing stood
// at the name; a name that changes under each of a few looks fails with EAGAIN. `st`, when
// given, receives the open file's status.
PXOS_API int OpenRegular(const char* path, struct stat* st = nullptr);
// The same as a stdio stream opened "rb".
PXOS_API FILE* FopenRegular(const char* path, struct stat* st = nullptr);

// Opens a file the system writes, with open's `flags` (O_WRONLY or O_RDWR, with O_CREAT,
// O_TRUNC, O_APPEND, O_EXCL, O_NOFOLLOW as the writer needs), never blocking and never writing
// anything but a regular file: a FIFO, a device node, a socket or a folder at the path is
// refused (-1, errno EISDIR for a folder, ENXIO for the others; ELOOP for a link under
// O_NOFOLLOW) without being truncated or written. The descriptor is blocking again on return.
PXOS_API int OpenWritable(const char* path, int flags, mode_t mode = 0666);
// The same as fopen with `mode` ("w", "wb", "a", "ab", "r+", "w+", "a+", ...).
PXOS_API FILE* FopenWritable(const char* path, const char* mode);

// Opens a file a caller names (a title's, a script's), as fopen does with `mode`, except that
// the open never waits: a FIFO without a reader fails at once (ENXIO) and a folder is refused
// (EISDIR). A regular file, a device or a FIFO with a reader is opened and written as fopen
// would; the stream is blocking on return, starts where fopen's would and is close-on-exec only
// for a mode with 'e'. Files the system names itself use FopenWritable.
PXOS_API FILE* FopenNamed(const char* path, const char* mode);

// Calls on an open descriptor that decide whether data reaches the medium; on the host a test
// can make one of them (or Rename) fail (pxos/host/FaultControl.h).
PXOS_API ssize_t Write(int fd, const void* data, size_t size);
PXOS_API int Fsync(int fd);
PXOS_API int Close(int fd);

// Connects a stream socket to the local (AF_UNIX) socket at a device path.
// Returns 0 or -1 with errno set (ENAMETOOLONG when the mapped path does not fit).
PXOS_API int ConnectLocal(int fd, const char* path);
// Binds a local socket at a device path (used by test daemons).
PXOS_API int BindLocal(int fd, const char* path);

}  // namespace pxos
