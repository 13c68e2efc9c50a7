// TCP connection: a connect that waits for an answer up to a deadline (name looked up when not
// dotted), queued sends, reads without waiting.
#include "socket/LinuxSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace {
// Four decimal parts of at most 255 separated by exactly three dots.
bool ParseDotted(const char* text, uint8_t out[4]) {
  int part = 0;
  int value = -1;
  for (const char* p = text;; ++p) {
    if (*p >= '0' && *p <= '9') {
      value = (value < 0 ? 0 : value * 10) + (*p - '0');
      if (value > 255) return false;
    } else if (*p == '.' || *p == '\0') {
      if (value < 0 || part > 3) return false;
      out[part++] = static_cast<uint8_t>(value);
      value = -1;
      if (*p == '\0') return part == 4;
    } else {
      return false;
    }
  }
}

// Connects the descriptor, waiting at most `millis` for the peer to answer: a peer whose SYNs
// are dropped would otherwise hold the caller for the kernel's full retry time (over two
// minutes). The descriptor keeps its blocking mode. 0, or -1 with errno set.
int ConnectWithin(int fd, const struct sockaddr_in& address, int millis) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return -1;
  // A network address, not a device path.
  int result = connect(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof(address));  // px-os-ok
  if (result != 0 && errno == EINPROGRESS) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    int ready;
    do {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      struct pollfd polled = {fd, POLLOUT, 0};
      ready = poll(&polled, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count())));
    } while (ready < 0 && errno == EINTR);
    int error = 0;
    socklen_t size = sizeof(error);
    if (ready == 0) {
      error = ETIMEDOUT;
    } else if (ready < 0) {
      error = errno;
    } else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
      error = errno;
    }
    result = error == 0 ? 0 : -1;
    errno = error;
  }
  const int error = errno;
  fcntl(fd, F_SETFL, flags);
  errno = error;
  return result;
}
}  // namespace

LinuxSocket::LinuxSocket(SocketHandler* owner, bool resolve) : mOwner(owner), mResolve(resolve) {
  mFd = socket(AF_INET, SOCK_STREAM, 0);
}

LinuxSocket::~LinuxSocket() {
  if (mFd >= 0) close(mFd);
  delete[] mPending;
  delete mResolved;
}

void LinuxSocket::Close() {
  if (mFd >= 0) close(mFd);
  mFd = -1;
  mState = kClosed;
}

void LinuxSocket::Fail() {
  mError = 1;
  if (mFd >= 0) close(mFd);
  mFd = -1;
  mState = kFailed;
}

int LinuxSocket::Connect(const char* host, uint16_t port, int millis) {
  mPort = port;
  mError = 0;
  if (mResolve) mResolved = new (std::nothrow) FI_IpInfo();
  struct sockaddr_in address;
  std::memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  in_addr_t dotted = host != nullptr ? inet_addr(host) : INADDR_NONE;
  if (dotted != INADDR_NONE) {
    address.sin_addr.s_addr = dotted;
    // The dotted address is what the player asked to know: give it, not a zeroed record.
    if (mResolved != nullptr && ParseDotted(host, mResolved->mAddress)) mResolved->mPort = port;
  } else {
    struct hostent* entry = gethostbyname(host != nullptr ? host : "localhost");
    if (entry == nullptr || entry->h_addrtype != AF_INET || entry->h_addr_list[0] == nullptr) {
      perror("Gethostbyname Failed\n");
      Fail();
      return 1;
    }
    std::memcpy(&address.sin_addr, entry->h_addr_list[0], sizeof(address.sin_addr));
    if (mResolved != nullptr) {
      if (ParseDotted(inet_ntoa(address.sin_addr), mResolved->mAddress)) {
        mResolved->mPort = port;
      } else {
        delete mResolved;
        mResolved = nullptr;
      }
    }
  }
  if (ConnectWithin(mFd, address, millis) != 0) {
    perror("Connect Failed");
    Fail();
    return 1;
  }
  mState = kConnected;
  return 0;
}

// The queue grows by doubling up to its bound, so that many small sends copy little. One send of
// any size is taken into an empty queue: the player holds that much itself, and the queue then
// holds nothing else until it has gone out.
int LinuxSocket::Send(const unsigned char* data, size_t length) {
  if (length > static_cast<size_t>(INT_MAX)) return 0;  // the answer could not say its length
  if (mPendingLength > 0 && length > kMostPending - std::min(kMostPending, mPendingLength)) return 0;
  const size_t needed = mPendingLength + length;
  if (needed > mPendingCapacity) {
    const size_t capacity =
        needed > kMostPending ? needed : std::min(kMostPending, std::max(needed, mPendingCapacity * 2));
    unsigned char* grown = new (std::nothrow) unsigned char[capacity];
    if (grown == nullptr) return 0;
    if (mPendingLength > 0) std::memcpy(grown, mPending, mPendingLength);
    delete[] mPending;
    mPending = grown;
    mPendingCapacity = capacity;
  }
  if (length > 0) std::memcpy(mPending + mPendingLength, data, length);
  mPendingLength += length;
  return static_cast<int>(length);
}

// MSG_NOSIGNAL: a peer that went away is an EPIPE result, not a signal that ends the player.
void LinuxSocket::SendPending() {
  if (mPendingLength == 0 || mFd < 0) return;
  ssize_t sent = send(mFd, mPending, mPendingLength, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;  // kept for the next tick
    bool peerGone = errno == EPIPE;
    mPendingLength = 0;
    if (peerGone) {
      Close();
    } else {
      Fail();
    }
    return;
  }
  size_t left = mPendingLength - static_cast<size_t>(sent);
  if (left > 0) std::memmove(mPending, mPending + sent, left);
  mPendingLength = left;
  // A single send larger than the bound leaves nothing behind once it has gone out.
  if (left == 0 && mPendingCapacity > kMostPending) {
    delete[] mPending;
    mPending = nullptr;
    mPendingCapacity = 0;
  }
}

long LinuxSocket::Receive(unsigned char* buffer, size_t length) {
  return static_cast<long>(recv(mFd, buffer, length, MSG_DONTWAIT));
}
