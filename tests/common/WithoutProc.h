// Test support: work run in a child process that sees no /proc, as in a chroot or a sandbox
// where it is not mounted: the child takes a mount namespace of its own (a user namespace too
// when it lacks the right) and lays an empty tmpfs over /proc. The device root and every other
// file stay shared with the test.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

#include "BoundedChild.h"

namespace pxtest {

// The child's answer when this machine cannot make such a namespace.
constexpr int kNoNamespace = 200;

inline bool WriteProcText(const char* path, const char* text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t length = static_cast<ssize_t>(strlen(text));
  const bool written = write(fd, text, static_cast<size_t>(length)) == length;
  close(fd);
  return written;
}

// In the calling (child) process: true once /proc is gone from its view.
inline bool LeaveProc() {
  if (unshare(CLONE_NEWNS) != 0) {
    const unsigned uid = geteuid();
    const unsigned gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    char map[64];
    snprintf(map, sizeof(map), "%u %u 1", uid, uid);
    if (!WriteProcText("/proc/self/uid_map", map)) return false;
    WriteProcText("/proc/self/setgroups", "deny");
    snprintf(map, sizeof(map), "%u %u 1", gid, gid);
    if (!WriteProcText("/proc/self/gid_map", map)) return false;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount("tmpfs", "/proc", "tmpfs", 0, nullptr) != 0) return false;
  return access("/proc/self/fd", F_OK) != 0;
}

// What `work` answered (0 to 199) in a child without /proc, kNoNamespace, or BoundedChild's
// kHung or kDied.
template <typename Work>
int WithoutProc(Work work) {
  return InBoundedChild([&] { return LeaveProc() ? work() : kNoNamespace; });
}

}  // namespace pxtest
