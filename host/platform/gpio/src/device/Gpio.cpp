// GPIO device seam, device side: the system calls themselves.
#include "pxgpio/Gpio.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pxgpio {

int Open(const char* path, int flags) { return ::open(path, flags); }
int Close(int fd) { return ::close(fd); }
int Ioctl(int fd, unsigned long request, void* record) { return ::ioctl(fd, request, record); }

}  // namespace pxgpio
