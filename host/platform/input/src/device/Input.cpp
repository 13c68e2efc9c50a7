// Input event device seam, device side: the system calls themselves.
#include "pxinput/Input.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

namespace pxinput {

int Open(const char* path) { return ::open(path, O_RDONLY); }
int Close(int fd) { return ::close(fd); }
// EVIOCGNAME(size) carries the buffer size inside the request number, so the kernel copies at most
// `size` bytes of the name.
int GetName(int fd, char* name, unsigned size) { return ::ioctl(fd, EVIOCGNAME(size), name); }

int WaitReadable(int fd, struct timeval* timeout) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(fd, &set);
  // select takes one more than the highest descriptor in the set, and here that is the only one.
  return ::select(fd + 1, &set, nullptr, nullptr, timeout);
}

long Read(int fd, void* buffer, unsigned long size) { return ::read(fd, buffer, size); }

}  // namespace pxinput
