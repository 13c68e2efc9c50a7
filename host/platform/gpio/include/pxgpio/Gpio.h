// GPIO device seam: the calls the factory program makes on the general-purpose I/O character
// device "/dev/gpio". On the device these are the system calls; on the host the device is
// simulated (pxgpio/host/GpioSimControl.h) and no real pin is ever touched.
#pragma once
#include "pxgpio/Export.h"

namespace pxgpio {

// open(2) of the GPIO device; a descriptor, or -1 with errno set.
PXGPIO_API int Open(const char* path, int flags);
// close(2); 0, or -1 with errno set.
PXGPIO_API int Close(int fd);
// ioctl(2) with a pointer to the request's record of two 32-bit words {pin word, value}; the
// driver's result (0), or -1 with errno set.
PXGPIO_API int Ioctl(int fd, unsigned long request, void* record);

}  // namespace pxgpio
