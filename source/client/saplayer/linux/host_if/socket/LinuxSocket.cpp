// TCP connection: blocking connect (name looked up when not dotted), queued sends, reads
// without waiting.
#include "socket/LinuxSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

int LinuxSocket::Connect(const char* host, uint16_t port) {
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
  // A network address, not a device path.
  if (connect(mFd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) != 0) {  // px-os-ok
    perror("Connect Failed");
    Fail();
    return 1;
  }
  mState = kConnected;
  return 0;
}

// The queue grows by doubling up to its bound, so that many small sends copy little.
int LinuxSocket::Send(const unsigned char* data, size_t length) {
  if (length > kMostPending - mPendingLength) return 0;
  if (mPendingLength + length > mPendingCapacity) {
    const size_t capacity = std::min(kMostPending, std::max(mPendingLength + length, mPendingCapacity * 2));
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
}

long LinuxSocket::Receive(unsigned char* buffer, size_t length) {
  return static_cast<long>(recv(mFd, buffer, length, MSG_DONTWAIT));
}
