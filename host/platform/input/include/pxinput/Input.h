// Input event device seam: the calls a program makes on the kernel's "/dev/input/event<n>"
// devices. On the device these are the system calls; on the host the devices are simulated
// (pxinput/host/InputSimControl.h) and no real input device is ever opened.
#pragma once
#include <sys/time.h>

#include "pxinput/Export.h"

namespace pxinput {

// open(2) read-only; a descriptor, or -1 with errno set.
PXINPUT_API int Open(const char* path);
// close(2); 0, or -1 with errno set.
PXINPUT_API int Close(int fd);
// The device's name (the EVIOCGNAME request for `size` bytes); its length, or -1 with errno set.
PXINPUT_API int GetName(int fd, char* name, unsigned size);
// select(2) on the one descriptor for reading: 1 ready, 0 not within `timeout`, -1 with errno set.
PXINPUT_API int WaitReadable(int fd, struct timeval* timeout);
// read(2): whole events (this machine's struct input_event); bytes read, or -1 with errno set.
PXINPUT_API long Read(int fd, void* buffer, unsigned long size);

}  // namespace pxinput
