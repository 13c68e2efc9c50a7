// The two report messages the manager sends to the device's other programs, and the marker
// file of a video request without a socket.
#include <sys/socket.h>
#include <unistd.h>
#include <cstdint>

#include <SparvoBase/AppManager.h>
#include "Plovix/Tessel/ReportSocket.h"
#include "internal/FileMarkers.h"

using namespace Plovix::Tessel;

namespace {
// Two 32-bit words in the device's byte order. MSG_NOSIGNAL: a listener that hung up is a failed
// send, not a SIGPIPE that ends the framework.
bool Send(int fd, int32_t word0, int32_t word1) {
  const int32_t msg[2] = {word0, word1};
  return send(fd, msg, sizeof(msg), MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(msg));
}
}  // namespace

int SendMsg2CartManager(int flag) {
  CDebugMPI debug(5);
  const int fd = CreateReportSocket("/tmp/app_events_socket");
  if (fd < 0) return -1;
  const bool sent = Send(fd, 0, flag);
  close(fd);
  return sent ? 0 : -1;
}

void RequestVideo(bool request) {
  if (request) {
    const int fd = CreateReportSocket("/tmp/video_events_socket");
    if (fd > 0) Send(fd, 1, 4);
    if (fd >= 0) close(fd);
    return;
  }
  markers::Touch("/tmp/play_trans");
}
