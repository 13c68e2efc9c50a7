// Requests to the device daemon over its local control socket.
#include <SparvoJSON/BaseUtils.h>
#include "baseutils/LittleEndian.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "pxos/FileSystem.h"

namespace {

const char kControlSocket[] = "/var/run/pxd-control";
const size_t kMessageSize = 8;
const uint32_t kReplyMark = 0x80000000u;
// Longest wait for the daemon in any one step (connect, send, receive).
const int kDaemonTimeoutMSecs = 2000;

bool IsQuery(uint32_t command) {
  return command == BaseUtils::kPxdGetMasterVolume || command == BaseUtils::kPxdGetDisplayBrightness;
}

// A daemon that hangs must not hang the caller: every blocking step gives up after the timeout.
void BoundWaits(int fd) {
  struct timeval limit;
  limit.tv_sec = kDaemonTimeoutMSecs / 1000;
  limit.tv_usec = (kDaemonTimeoutMSecs % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
}

// Sends the whole message; MSG_NOSIGNAL keeps a daemon that hung up from killing us with SIGPIPE.
int SendAll(int fd, const unsigned char* data, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return static_cast<int>(n);
    sent += static_cast<size_t>(n);
  }
  return static_cast<int>(sent);
}

// Receives until `size` bytes, the end of the stream or an error (then the negative result).
int ReceiveAll(int fd, unsigned char* data, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = recv(fd, data + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return static_cast<int>(n);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<int>(got);
}

}  // namespace

int BaseUtils::DaemonControl(pxd_command command, int* value) {
  const uint32_t code = static_cast<uint32_t>(command);
  if (code > kPxdSetRTCTime || value == nullptr) {
    Trace("DaemonControl bad request command=%u\n", static_cast<unsigned>(code));
    return -1;
  }
  unsigned char msg[kMessageSize] = {0};
  SparvoInternal::StoreLE32(msg, code);
  if (!IsQuery(code)) SparvoInternal::StoreLE32(msg + 4, static_cast<uint32_t>(*value));

  const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) {
    Trace("DaemonControl socket creation failed sock=%d\n", sock);
    return sock;
  }
  BoundWaits(sock);
  int ret = pxos::ConnectLocal(sock, kControlSocket);
  if (ret < 0) {
    close(sock);
    Trace("DaemonControl socket connect failed ret=%d\n", ret);
    return ret;
  }
  ret = SendAll(sock, msg, sizeof(msg));
  if (ret < 0) {
    Trace("DaemonControl socket send failed ret=%d\n", ret);
    close(sock);
    return ret;
  }
  if (!IsQuery(code)) {
    close(sock);
    return 0;
  }

  unsigned char reply[kMessageSize] = {0};
  ret = ReceiveAll(sock, reply, sizeof(reply));
  close(sock);
  if (ret < 0) {
    Trace("DaemonControl socket recieve failed ret=%d\n", ret);
    return ret;
  }
  const uint32_t replyCommand = SparvoInternal::LoadLE32(reply);
  if (ret != static_cast<int>(kMessageSize) || (replyCommand & kReplyMark) == 0 ||
      (replyCommand & ~kReplyMark) != code) {
    Trace("DaemonControl bad response ret=%d, msg.command=%x\n", ret, replyCommand);
    return -1;
  }
  *value = static_cast<int>(SparvoInternal::LoadLE32(reply + 4));
  return 0;
}

int BaseUtils::SetSystemBrightness(int brightness) { return DaemonControl(kPxdSetDisplayBrightness, &brightness); }

int BaseUtils::GetSystemBrightness() {
  int brightness = 0;
  DaemonControl(kPxdGetDisplayBrightness, &brightness);
  return brightness;
}

int BaseUtils::GetSystemVolume() {
  int volume = 0;
  DaemonControl(kPxdGetMasterVolume, &volume);
  return volume;
}

int BaseUtils::SetRTCTime(unsigned long seconds) {
  // The message carries 32 bits; a later time would set the clock to a wrong one.
  if (seconds > 0xFFFFFFFFul) {
    Trace("DaemonControl time out of range %lu\n", seconds);
    return -1;
  }
  int value = static_cast<int>(static_cast<uint32_t>(seconds));
  return DaemonControl(kPxdSetRTCTime, &value);
}
