// CUtil::SetVolumeToMax: the SDK volume, then the hardware volume by sysfs or the daemon.
#include "util/Util.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>

#include "pxos/FileSystem.h"
#include "util/Sockets.h"

namespace {
const char kVolumeFile[] = "/sys/devices/platform/px1000-audio/volume";
const char kDaemonSocket[] = "/var/run/pxd-control";
const uint32_t kSetVolume = 1;
const uint32_t kDaemonVolume = 8;

void StoreLE32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
}  // namespace

int CUtil::SetVolumeToMax(Plovix::Tessel::CAudioMPI& audio) {
  audio.SetMasterVolume(100);
  // Opened without creating: a kernel without the attribute has no such file.
  int fd = pxos::Open(kVolumeFile, O_WRONLY);
  if (fd >= 0) {
    printf("Setting hardware volume the old way\n");
    static const char kMax[] = "1023";
    const bool written = write(fd, kMax, sizeof(kMax) - 1) == static_cast<ssize_t>(sizeof(kMax) - 1);
    const bool closed = close(fd) == 0;
    return written && closed ? 0 : 1;
  }
  printf("Setting hardware volume the new way\n");
  int sock = create_report_socket(kDaemonSocket);
  if (sock < 0) return 1;
  unsigned char message[8];
  StoreLE32(message, kSetVolume);
  StoreLE32(message + 4, kDaemonVolume);
  const bool sent = send(sock, message, sizeof(message), MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(message));
  close(sock);  // on every path
  return sent ? 0 : 1;
}
