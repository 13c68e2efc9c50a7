// Many loopback peers flooding at once: one tick hands over a bounded number of bytes whatever
// their number, every peer gets its turn, and each peer's bytes arrive whole and in order, its
// close after them. The test itself is every peer: it keeps their connections full between
// ticks and waits until each peer's bytes can be read before a tick, so that a tick without
// progress is the handler's doing, never the scheduler's.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestPlayer.h"
#include "WaitUntil.h"
#include "library/SIInterface.h"
#include "socket/SocketHandler.h"

namespace socket_turns {

// What the player was told, per socket.
struct Stream {
  std::string bytes;
  size_t largestPiece = 0;
  bool closed = false;
  bool dataAfterClose = false;
};
std::map<uint32_t, Stream>* gStreams = nullptr;

void OnData(SI_PlayerObject*, uint32_t h, FI_NetworkBufferInfo* b, int) {
  Stream& s = (*gStreams)[h];
  s.dataAfterClose = s.dataAfterClose || s.closed;
  s.bytes.append(reinterpret_cast<char*>(b->mData), b->mCount);
  s.largestPiece = std::max<size_t>(s.largestPiece, b->mCount);
}
void OnStatus(SI_PlayerObject*, uint32_t h, unsigned short status, short) {
  if (status == kSISocketClosed) (*gStreams)[h].closed = true;
}
void OnResolved(SI_PlayerObject*, uint32_t, FI_IpInfo*) {}
const SI_SocketCallbacks kCallbacks = {OnData, OnStatus, OnResolved};

// A peer's bytes: each offset and peer gives another byte, so a piece out of place shows.
char ByteAt(size_t peer, size_t at) { return static_cast<char>((at * 131 + (at >> 10) * 7 + peer * 29) & 0xff); }

uint16_t LocalPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof(a);
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET) return 0;
  return ntohs(a.sin_port);
}

// The player's descriptor of the connection whose far end is `peer`: found among the process's
// descriptors by its port, to ask how many bytes wait in it.
int PlayerSide(int peer) {
  sockaddr_in far{};
  socklen_t len = sizeof(far);
  if (getpeername(peer, reinterpret_cast<sockaddr*>(&far), &len) != 0) return -1;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    if (fd != peer && LocalPort(fd) == ntohs(far.sin_port)) return fd;
  }
  return -1;
}

class SocketTurns : public ::testing::Test {
 protected:
  void SetUp() override {
    gStreams = &streams;
    player.mCallbackTables[kSICallbacksSocket] = const_cast<SI_SocketCallbacks*>(&kCallbacks);
    ASSERT_TRUE(player.Start());
  }
  void TearDown() override {
    Forget();
    gStreams = nullptr;
  }

  void Forget() {
    for (const Peer& p : peers) close(p.fd);
    peers.clear();
    streams.clear();
  }

  struct Peer {
    uint32_t handle = 0;
    int fd = -1;          // the test's end
    int playerFd = -1;    // the player's end, only looked at
    size_t written = 0;   // bytes the connection took from the test
    size_t received = 0;  // bytes the player was handed
    size_t waited = 0;    // ticks in a row with bytes waiting and none handed over
  };

  // Opens `count` connections through the player, each accepted by the test.
  void Connect(size_t count) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    ASSERT_EQ(0, listen(listener, 8));
    const uint16_t port = LocalPort(listener);
    for (size_t i = 0; i < count; ++i) {
      Peer p;
      FI_SocketConnectionInfo info{0, 0, "127.0.0.1", port, 0};
      ASSERT_EQ(1, player.mTables.socket.OpenSocket(&player.mMovie, &info, nullptr));
      p.handle = info.mHandle;
      p.fd = accept(listener, nullptr, nullptr);  // the connect has completed: it waits in the queue
      ASSERT_GE(p.fd, 0);
      p.playerFd = PlayerSide(p.fd);
      ASSERT_GE(p.playerFd, 0);
      peers.push_back(p);
    }
    close(listener);
    player.Tick();  // every socket announced open
  }

  // Writes into every connection what it takes without waiting, up to `total`; a peer that has
  // written everything shuts its side.
  void Flood(size_t total) {
    char chunk[16384];
    for (size_t i = 0; i < peers.size(); ++i) {
      Peer& p = peers[i];
      while (p.written < total) {
        const size_t n = std::min(sizeof(chunk), total - p.written);
        for (size_t j = 0; j < n; ++j) chunk[j] = ByteAt(i, p.written + j);
        const ssize_t sent = send(p.fd, chunk, n, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent <= 0) break;
        p.written += static_cast<size_t>(sent);
        if (p.written == total) shutdown(p.fd, SHUT_WR);
      }
    }
  }

  // True when every peer the player has not yet read whole has bytes waiting on the player's
  // side (the kernel may still be carrying them across).
  bool AllWaitingReadable(size_t total) {
    for (const Peer& p : peers) {
      int waiting = 0;
      if (p.received < total && (ioctl(p.playerFd, FIONREAD, &waiting) != 0 || waiting <= 0)) return false;
    }
    return true;
  }

  std::map<uint32_t, Stream> streams;
  std::vector<Peer> peers;
  TestPlayer player;
};

}  // namespace socket_turns

using socket_turns::SocketTurns;

// Peers that never pause share one budget per tick: a tick hands over at most the budget, in
// pieces of at most 1024 bytes, and a peer with bytes waiting goes at most as many ticks without
// progress as it takes the budget's pieces to go round all peers once.
TEST_F(SocketTurns, FloodingPeersShareOneBudgetPerTick) {
  struct Row {
    size_t peers;
    size_t budget;  // bytes per tick
    size_t total;   // bytes each peer sends
  };
  const std::vector<Row> rows = {
      {64, SocketHandler::kMostReadPerTick, 256 * 1024},  // fewer peers than pieces: each is read every tick
      {9, 2500, 40 * 1024},                               // more peers than pieces: turns go round over ticks
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.peers) + " peers, " + std::to_string(row.budget) + " bytes per tick");
    Forget();
    player.Hub()->mSocketHandler->SetReadBudget(row.budget);
    Connect(row.peers);
    for (const Peer& p : peers) streams[p.handle].bytes.reserve(row.total);
    const size_t piecesPerTick = (row.budget + 1023) / 1024;
    const size_t allowedWait = (row.peers + piecesPerTick - 1) / piecesPerTick - 1;
    size_t ticks = 0;
    size_t mostPerTick = 0;
    size_t longestWait = 0;
    const auto allClosed = [&] {
      for (const Peer& p : peers) {
        if (!streams[p.handle].closed) return false;
      }
      return true;
    };
    bool stuck = false;
    ASSERT_TRUE(pxtest::WaitUntil([&] {
      Flood(row.total);
      stuck = !pxtest::WaitUntil([&] { return AllWaitingReadable(row.total); });
      if (stuck) return true;
      std::vector<size_t> before;
      for (const Peer& p : peers) before.push_back(streams[p.handle].bytes.size());
      player.Tick(ticks++);
      size_t handed = 0;
      for (size_t i = 0; i < peers.size(); ++i) {
        Peer& p = peers[i];
        const size_t got = streams[p.handle].bytes.size() - before[i];
        handed += got;
        if (p.received < row.total) p.waited = got > 0 ? 0 : p.waited + 1;
        longestWait = std::max(longestWait, p.waited);
        p.received += got;
      }
      mostPerTick = std::max(mostPerTick, handed);
      return allClosed();
    }));
    ASSERT_FALSE(stuck) << "bytes a peer wrote never reached the player's side";
    EXPECT_LE(mostPerTick, row.budget);
    EXPECT_LE(longestWait, allowedWait);
    EXPECT_GE(ticks, row.peers * row.total / row.budget);
    for (size_t i = 0; i < peers.size(); ++i) {
      const socket_turns::Stream& s = streams[peers[i].handle];
      ASSERT_EQ(row.total, s.bytes.size()) << "peer " << i;
      size_t wrong = 0;
      for (size_t at = 0; at < row.total; ++at) wrong += s.bytes[at] != socket_turns::ByteAt(i, at);
      EXPECT_EQ(0u, wrong) << "peer " << i;
      EXPECT_LE(s.largestPiece, 1024u);
      EXPECT_FALSE(s.dataAfterClose) << "peer " << i;
    }
  }
}
