// Requests to the device daemon over its local control socket.
#include <SparvoJSON/BaseUtils.h>
#include "baseutils/LittleEndian.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "baseutils/DaemonWait.h"
#include "mfg/common/LocalConnect.h"
#include "pxos/FileSystem.h"

namespace {

const char kControlSocket[] = "/var/run/pxd-control";
const size_t kMessageSize = 8;
const uint32_t kReplyMark = 0x80000000u;

std::atomic<int> gDaemonWaitMsecs{SparvoInternal::kDaemonWaitMsecs};

bool IsQuery(uint32_t command) {
  return command == BaseUtils::kPxdGetMasterVolume || command == BaseUtils::kPxdGetDisplayBrightness;
}

// One deadline for the whole request: a daemon that answers a byte at a time, each just in
// time for a per-step timeout, would otherwise hold the caller (the volume bar on every key)
// for as long as it likes.
class Deadline {
 public:
  explicit Deadline(int msecs) : mEnd(std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs)) {}
  // Milliseconds left, rounded up; 0 once passed.
  int Left() const {
    const auto left = mEnd - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
  }

 private:
  std::chrono::steady_clock::time_point mEnd;
};

// Waits until the socket is ready for `events` or the deadline passes (errno ETIMEDOUT).
bool WaitFor(int fd, short events, const Deadline& deadline) {
  for (;;) {
    const int left = deadline.Left();
    if (left == 0) break;
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, left);
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
  errno = ETIMEDOUT;
  return false;
}

// Sends the whole message; MSG_NOSIGNAL keeps a daemon that hung up from killing us with SIGPIPE.
int SendAll(int fd, const unsigned char* data, size_t size, const Deadline& deadline) {
  size_t sent = 0;
  while (sent < size) {
    if (!WaitFor(fd, POLLOUT, deadline)) return -1;
    const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) return static_cast<int>(n);
    sent += static_cast<size_t>(n);
  }
  return static_cast<int>(sent);
}

// Receives until `size` bytes, the end of the stream or an error (then the negative result); the
// deadline passing is an error.
int ReceiveAll(int fd, unsigned char* data, size_t size, const Deadline& deadline) {
  size_t got = 0;
  while (got < size) {
    if (!WaitFor(fd, POLLIN, deadline)) return -1;
    const ssize_t n = recv(fd, data + got, size - got, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) return static_cast<int>(n);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<int>(got);
}

}  // namespace

namespace SparvoInternal {
int DaemonWaitMsecs() { return gDaemonWaitMsecs.load(); }

void SetDaemonWaitMsecs(int msecs) {
  gDaemonWaitMsecs = msecs >= 1 && msecs <= kDaemonWaitMsecs ? msecs : kDaemonWaitMsecs;
}
}  // namespace SparvoInternal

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
  const Deadline deadline(SparvoInternal::DaemonWaitMsecs());
  int ret = SparvoLocal::ConnectWithin(sock, kControlSocket, deadline.Left());
  if (ret < 0) {
    close(sock);
    Trace("DaemonControl socket connect failed ret=%d\n", ret);
    return ret;
  }
  ret = SendAll(sock, msg, sizeof(msg), deadline);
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
  ret = ReceiveAll(sock, reply, sizeof(reply), deadline);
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
