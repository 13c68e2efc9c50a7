// The socket handler: open, close, queue, and the tick that serves every socket.
#include "socket/SocketHandler.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "socket/LinuxSocket.h"

SocketHandler::~SocketHandler() {
  while (mSockets.Count() > 0) delete static_cast<LinuxSocket*>(mSockets.RemoveFirst());
}

int SocketHandler::OpenSocket(FI_SocketConnectionInfo* info) {
  if (info == nullptr) return 0;
  LinuxSocket* socket = new (std::nothrow) LinuxSocket(this, info->mResolve != 0);
  if (socket == nullptr) return 0;
  if (!socket->Created()) {
    delete socket;
    return 0;
  }
  uint32_t handle = mNextHandle++;
  if (mNextHandle == 0) mNextHandle = 1;
  if (mSockets.Insert(handle, socket) == 0) {
    delete socket;
    return 0;
  }
  info->mHandle = handle;
  return socket->Connect(info->mHost, info->mPort, mConnectMillis) == 0 ? 1 : 0;
}

void SocketHandler::SetConnectMillis(int millis) {
  if (millis >= 1 && millis <= kConnectMillis) mConnectMillis = millis;
}

void SocketHandler::SetReadBudget(size_t bytes) {
  if (bytes >= 1 && bytes <= kMostReadPerTick) mReadBudget = bytes;
}

void SocketHandler::CloseSocket(uint32_t handle) {
  LinuxSocket* socket = static_cast<LinuxSocket*>(mSockets.Lookup(handle));
  if (socket != nullptr) socket->Close();
}

int SocketHandler::SendData(uint32_t handle, const unsigned char* data, size_t length) {
  LinuxSocket* socket = static_cast<LinuxSocket*>(mSockets.Lookup(handle));
  if (socket == nullptr || socket->mState != LinuxSocket::kOpen) return 0;
  if (data == nullptr && length > 0) return 0;
  return socket->Send(data, length);
}

const SI_SocketCallbacks* SocketHandler::Callbacks(SI_PlayerObject** player) const {
  *player = mClient != nullptr ? mClient->GetPlayer() : nullptr;
  if (*player == nullptr || (*player)->mCallbackTables == nullptr) return nullptr;
  return static_cast<const SI_SocketCallbacks*>((*player)->mCallbackTables[kSICallbacksSocket]);
}

void SocketHandler::Forget(uint32_t handle, LinuxSocket* socket) {
  mSockets.Remove(handle);
  delete socket;
}

// One poll over every open socket, never waiting; then each socket in the order it was opened,
// and last the reading, shared by the sockets with data.
void SocketHandler::TimerTick(unsigned long) {
  std::vector<pollfd> polled;
  for (Win32Map::Entry* e = mSockets.ReturnHeadNode(); e != nullptr; e = e->mNext) {
    LinuxSocket* s = static_cast<LinuxSocket*>(e->mValue);
    if (s != nullptr && s->mState == LinuxSocket::kOpen && s->mFd >= 0) polled.push_back({s->mFd, POLLIN | POLLOUT, 0});
  }
  if (!polled.empty()) poll(polled.data(), polled.size(), 0);
  SI_PlayerObject* player = nullptr;
  const SI_SocketCallbacks* callbacks = Callbacks(&player);
  size_t next = 0;
  std::vector<Reader> readers;
  size_t first = 0;  // where the turns begin: after the socket read last
  Win32Map::Entry* e = mSockets.ReturnHeadNode();
  while (e != nullptr) {
    Win32Map::Entry* following = e->mNext;
    const uint32_t handle = e->mKey;
    LinuxSocket* s = static_cast<LinuxSocket*>(e->mValue);
    bool readable = false;
    bool writable = false;
    if (s != nullptr && next < polled.size() && polled[next].fd == s->mFd && s->mState == LinuxSocket::kOpen) {
      readable = (polled[next].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
      writable = (polled[next].revents & POLLOUT) != 0;
      ++next;
    }
    if (s != nullptr && Serve(handle, s, readable, writable, callbacks, player)) readers.push_back({handle, s});
    if (handle == mLastTurn) first = readers.size();
    e = following;
  }
  std::rotate(readers.begin(), readers.begin() + static_cast<std::ptrdiff_t>(first), readers.end());
  ReadInTurns(readers, callbacks, player);
}

bool SocketHandler::Serve(uint32_t handle, LinuxSocket* s, bool readable, bool writable,
                          const SI_SocketCallbacks* callbacks, SI_PlayerObject* player) {
  switch (s->mState) {
    case LinuxSocket::kConnected:
      if (s->mResolve && s->mResolved != nullptr && callbacks != nullptr && callbacks->Resolved != nullptr) {
        callbacks->Resolved(player, handle, s->mResolved);
      }
      if (callbacks != nullptr && callbacks->Status != nullptr)
        callbacks->Status(player, handle, kSISocketConnected, 0);
      s->mState = LinuxSocket::kOpen;
      return false;
    case LinuxSocket::kFailed:
      if (callbacks != nullptr && callbacks->Status != nullptr) {
        callbacks->Status(player, handle, kSISocketFailed, static_cast<short>(s->mError));
      }
      Forget(handle, s);
      return false;
    case LinuxSocket::kClosed:
      if (callbacks != nullptr && callbacks->Status != nullptr) callbacks->Status(player, handle, kSISocketClosed, 0);
      Forget(handle, s);
      return false;
    default: break;
  }
  if (writable) s->SendPending();
  return readable && s->mState == LinuxSocket::kOpen;
}

// Each socket in turn hands over one piece of at most 1024 bytes, until the tick's budget is
// spent or every socket has run dry, so that no peer's flood starves another's. A socket keeps
// its bytes in order; what is left stays in its connection, and the next tick's turns begin
// after the socket read last, so sockets past the budget's reach come first then.
void SocketHandler::ReadInTurns(std::vector<Reader>& readers, const SI_SocketCallbacks* callbacks,
                                SI_PlayerObject* player) {
  unsigned char bytes[1024];
  size_t left = mReadBudget;
  while (left > 0 && !readers.empty()) {
    size_t kept = 0;
    for (size_t i = 0; i < readers.size() && left > 0; ++i) {
      const Reader r = readers[i];
      if (r.socket->mState != LinuxSocket::kOpen) continue;  // closed by the player since
      mLastTurn = r.handle;
      const long n = r.socket->Receive(bytes, std::min(sizeof(bytes), left));
      if (n < 1) {
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) r.socket->Close();  // peer closed, or a read error
        continue;
      }
      left -= static_cast<size_t>(n);
      FI_NetworkBufferInfo buffer{bytes, sizeof(bytes), static_cast<uint32_t>(n), 0};
      if (callbacks != nullptr && callbacks->Data != nullptr) callbacks->Data(player, r.handle, &buffer, 0);
      readers[kept++] = r;
    }
    readers.resize(kept);
  }
}
