// One TCP connection of the player, connected when opened and served in the handler's tick.
#pragma once
#include <cstddef>
#include <cstdint>

#include "SIPlayerInterface.h"

class SocketHandler;

class LinuxSocket {
 public:
  enum State { kFailed = 0, kConnected = 1, kClosed = 2, kOpen = 3 };
  // Unsent bytes a socket holds for a peer that does not read; a single send into an empty
  // queue may be larger.
  static constexpr size_t kMostPending = 1024 * 1024;

  LinuxSocket(SocketHandler* owner, bool resolve);
  ~LinuxSocket();

  bool Created() const { return mFd >= 0; }
  // 0 when connected (state 1); 1 when the name or the connection failed, or the peer did not
  // answer within `millis` (state 0, error 1).
  int Connect(const char* host, uint16_t port, int millis);
  // Queues the bytes behind any still unsent; returns the length, or 0 (nothing queued) when
  // bytes are pending and the queue would pass kMostPending, or memory runs out.
  int Send(const unsigned char* data, size_t length);
  // One send of the pending bytes; what the peer did not take stays pending.
  void SendPending();
  long Receive(unsigned char* buffer, size_t length);
  void Close();  // descriptor closed, state 2

  int mState = kFailed;
  int mError = 0;
  unsigned char* mPending = nullptr;  // owned
  size_t mPendingLength = 0;
  size_t mPendingCapacity = 0;
  SocketHandler* mOwner;
  int mFd = -1;
  uint16_t mPort = 0;
  bool mResolve;
  FI_IpInfo* mResolved = nullptr;  // owned; made when asked for

 private:
  LinuxSocket(const LinuxSocket&) = delete;
  LinuxSocket& operator=(const LinuxSocket&) = delete;
  void Fail();
};
