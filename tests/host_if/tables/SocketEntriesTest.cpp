// Sockets against real loopback servers run by the test: echo, send-then-close, hold, and a
// refused port. Everything the player sees arrives in ticks.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestPlayer.h"
#include "WaitUntil.h"
#include "library/SIInterface.h"
#include "socket/LinuxSocket.h"
#include "socket/SocketHandler.h"

namespace {
// Binds a stream socket to 127.0.0.1 on an ephemeral port; the port.
uint16_t BindLoopback(int s) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// One-connection TCP server on 127.0.0.1 with an ephemeral port.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::function<void(int)> serve) {
    mListener = socket(AF_INET, SOCK_STREAM, 0);
    mPort = BindLoopback(mListener);
    listen(mListener, 4);
    mThread = std::thread([this, serve] {
      int c = accept(mListener, nullptr, nullptr);
      if (c >= 0) {
        serve(c);
        close(c);
      }
      mFinished = true;
    });
  }
  ~LoopbackServer() {
    shutdown(mListener, SHUT_RDWR);
    close(mListener);
    mThread.join();
  }
  uint16_t Port() const { return mPort; }
  bool Finished() const { return mFinished; }

  // A port that nothing listens on.
  static uint16_t RefusedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    uint16_t port = BindLoopback(s);
    close(s);
    return port;
  }

 private:
  int mListener;
  uint16_t mPort;
  std::thread mThread;
  std::atomic<bool> mFinished{false};
};

// What a peer reads from its connection up to the end, for the test's thread to look at.
class PeerReceived {
 public:
  void ReadToEnd(int c) {
    char b[65536];
    ssize_t n;
    while ((n = recv(c, b, sizeof(b), 0)) > 0) {
      std::lock_guard<std::mutex> hold(mMutex);
      mBytes.append(b, static_cast<size_t>(n));
    }
  }
  size_t Size() {
    std::lock_guard<std::mutex> hold(mMutex);
    return mBytes.size();
  }
  std::string Bytes() {
    std::lock_guard<std::mutex> hold(mMutex);
    return mBytes;
  }

 private:
  std::mutex mMutex;
  std::string mBytes;
};

struct Events {
  std::vector<std::string> log;  // "status h s e", "resolved h a.b.c.d:port", "data h n"
  std::string bytes;
};
Events* gEvents = nullptr;

void OnData(SI_PlayerObject*, uint32_t h, FI_NetworkBufferInfo* b, int zero) {
  gEvents->log.push_back("data " + std::to_string(h) + " " + std::to_string(b->mCount) + " cap " +
                         std::to_string(b->mCapacity) + " " + std::to_string(zero));
  gEvents->bytes.append(reinterpret_cast<char*>(b->mData), b->mCount);
}
void OnStatus(SI_PlayerObject*, uint32_t h, unsigned short status, short error) {
  gEvents->log.push_back("status " + std::to_string(h) + " " + std::to_string(status) + " " + std::to_string(error));
}
void OnResolved(SI_PlayerObject*, uint32_t h, FI_IpInfo* ip) {
  gEvents->log.push_back("resolved " + std::to_string(h) + " " + std::to_string(ip->mAddress[0]) + "." +
                         std::to_string(ip->mAddress[1]) + "." + std::to_string(ip->mAddress[2]) + "." +
                         std::to_string(ip->mAddress[3]) + ":" + std::to_string(ip->mPort) + " zero " +
                         std::to_string(ip->mZero));
}
const SI_SocketCallbacks kCallbacks = {OnData, OnStatus, OnResolved};

class Sockets : public ::testing::Test {
 protected:
  void SetUp() override {
    gEvents = &events;
    player.mCallbackTables[kSICallbacksSocket] = const_cast<SI_SocketCallbacks*>(&kCallbacks);
    ASSERT_TRUE(player.Start());
  }
  void TearDown() override { gEvents = nullptr; }

  short Open(const char* host, uint16_t port, bool resolve, uint32_t* handle) {
    FI_SocketConnectionInfo info{0, 0, host, port, static_cast<uint16_t>(resolve ? 1 : 0)};
    short r = player.mTables.socket.OpenSocket(&player.mMovie, &info, nullptr);
    *handle = info.mHandle;
    return r;
  }
  short Send(uint32_t h, const std::string& text) {
    const uint32_t size = static_cast<uint32_t>(text.size());
    FI_NetworkBufferInfo b{reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())), size, size, 0};
    return player.mTables.socket.SocketSend(&player.mMovie, h, &b);
  }
  // Ticks until the predicate holds (the peer runs on its own thread).
  bool TickUntil(const std::function<bool()>& done) {
    unsigned long tick = 0;
    return pxtest::WaitUntil([&] {
      player.Tick(tick++);
      return done();
    });
  }
  std::string H(uint32_t h) { return std::to_string(h); }

  Events events;
  TestPlayer player;
};
}  // namespace

TEST_F(Sockets, EchoRoundTripAndCloseFromThePlayer) {
  LoopbackServer server([](int c) {
    char b[4096];
    ssize_t n;
    while ((n = recv(c, b, sizeof(b), 0)) > 0) send(c, b, static_cast<size_t>(n), 0);
  });
  uint32_t h = 0;
  ASSERT_EQ(1, Open("127.0.0.1", server.Port(), false, &h));
  EXPECT_NE(0u, h);
  EXPECT_EQ(0, Send(h, "too early"));  // not yet announced open
  player.Tick();
  EXPECT_EQ(std::vector<std::string>{"status " + H(h) + " 0 0"}, events.log);
  EXPECT_EQ(5, Send(h, "hello"));
  EXPECT_EQ(6, Send(h, " world"));  // queued behind the first, not replacing it
  ASSERT_TRUE(TickUntil([&] { return events.bytes.size() >= 11; }));
  EXPECT_EQ("hello world", events.bytes);
  EXPECT_EQ(1, player.mTables.socket.CloseSocket(&player.mMovie, h));
  EXPECT_EQ(0, Send(h, "after close"));
  player.Tick();
  EXPECT_EQ("status " + H(h) + " 1 0", events.log.back());
  EXPECT_EQ(0, Send(h, "forgotten"));
  EXPECT_EQ(1, player.mTables.socket.CloseSocket(&player.mMovie, h));  // unknown: nothing, still 1
  EXPECT_EQ(5,
            std::count(player.mClient.mTraces.begin(), player.mClient.mTraces.end(), std::string("SI_SocketSend\r\n")));
}

TEST_F(Sockets, PeerSendsThenClosesInPiecesOf1024) {
  LoopbackServer server([](int c) {
    std::string data(3000, 'q');
    send(c, data.data(), data.size(), 0);
  });
  uint32_t h = 0;
  ASSERT_EQ(1, Open("127.0.0.1", server.Port(), false, &h));
  player.Tick();
  // Once the peer has sent everything and closed (loopback bytes are queued by then), one
  // tick reads it all.
  ASSERT_TRUE(pxtest::WaitUntil([&] { return server.Finished(); }));
  player.Tick();
  std::string d = "data " + H(h) + " ";
  EXPECT_EQ((std::vector<std::string>{"status " + H(h) + " 0 0", d + "1024 cap 1024 0", d + "1024 cap 1024 0",
                                      d + "952 cap 1024 0"}),
            events.log);
  player.Tick();  // closed is reported at the following tick
  EXPECT_EQ("status " + H(h) + " 1 0", events.log.back());
  EXPECT_EQ(5u, events.log.size());
  EXPECT_EQ(std::string(3000, 'q'), events.bytes);
}

TEST_F(Sockets, RefusedPortFailsTwiceThenIsForgotten) {
  uint32_t h = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, Open("127.0.0.1", LoopbackServer::RefusedPort(), false, &h));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Connect Failed"));
  EXPECT_TRUE(events.log.empty());
  player.Tick();
  EXPECT_EQ(std::vector<std::string>{"status " + H(h) + " 2 1"}, events.log);
  player.Tick();
  EXPECT_EQ(1u, events.log.size());
}

TEST_F(Sockets, NamesAreResolvedBeforeConnectedInOneTick) {
  std::atomic<bool> done{false};
  LoopbackServer server([&](int) {
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  uint32_t byName = 0, byNull = 0, dotted = 0;
  ASSERT_EQ(1, Open("localhost", server.Port(), true, &byName));
  player.Tick();
  std::string p = std::to_string(server.Port());
  EXPECT_EQ((std::vector<std::string>{"resolved " + H(byName) + " 127.0.0.1:" + p + " zero 0",
                                      "status " + H(byName) + " 0 0"}),
            events.log);
  done = true;
  LoopbackServer second([](int) {});
  ASSERT_EQ(1, Open(nullptr, second.Port(), true, &byNull));  // null host: the local host
  LoopbackServer third([](int) {});
  ASSERT_EQ(1, Open("127.0.0.1", third.Port(), true, &dotted));
  events.log.clear();
  player.Tick();
  EXPECT_EQ(
      (std::vector<std::string>{"resolved " + H(byNull) + " 127.0.0.1:" + std::to_string(second.Port()) + " zero 0",
                                "status " + H(byNull) + " 0 0",
                                "resolved " + H(dotted) + " 127.0.0.1:" + std::to_string(third.Port()) + " zero 0",
                                "status " + H(dotted) + " 0 0"}),
      events.log);
}

TEST_F(Sockets, HeldConnectionKeepsQuietAndReleaseClosesIt) {
  std::atomic<bool> done{false};
  std::string received;
  LoopbackServer server([&](int c) {
    char b[64];
    ssize_t n;
    while ((n = recv(c, b, sizeof(b), 0)) > 0) received.append(b, static_cast<size_t>(n));
    done = true;
  });
  uint32_t h = 0;
  ASSERT_EQ(1, Open("127.0.0.1", server.Port(), false, &h));
  for (int i = 0; i < 5; ++i) player.Tick();
  EXPECT_EQ(1u, events.log.size());  // connected, nothing else
  EXPECT_EQ(3, Send(h, "abc"));
  player.Tick();
  player.Stop();  // the handler closes its sockets without reporting
  EXPECT_TRUE(pxtest::WaitUntil([&] { return done.load(); }));
  EXPECT_EQ("abc", received);
  EXPECT_EQ(1u, events.log.size());
}

TEST_F(Sockets, EntriesWithoutAHubFail) {
  player.mClient.mHideInterface = true;
  uint32_t h = 7;
  EXPECT_EQ(0, Open("127.0.0.1", 1, false, &h));
  EXPECT_EQ(0, Send(1, "x"));
  EXPECT_EQ(1, player.mTables.socket.CloseSocket(&player.mMovie, 1));
  EXPECT_EQ(0, player.mTables.socket.OpenSocket(&player.mMovie, nullptr, nullptr));
  EXPECT_EQ("\n\nSI_OpenSocket\r\n", player.mClient.mTraces.front());
}

// Unsent bytes are held up to a bound: a send that would pass it queues nothing and answers 0.
// One send of any size is taken into an empty queue, and its room is let go once it went out.
TEST(SocketQueue, SendsPastTheBoundQueueNothing) {
  const size_t most = LinuxSocket::kMostPending;
  struct Row {
    size_t length;
    int answer;
    size_t pending;  // after the send
  };
  const std::vector<Row> rows = {
      {most - 100, static_cast<int>(most - 100), most - 100},
      {101, 0, most - 100},
      {100, 100, most},
      {1, 0, most},
  };
  LinuxSocket s(nullptr, false);
  std::string queued;
  for (const Row& row : rows) {
    const std::string bytes(row.length, static_cast<char>('a' + queued.size() % 26));
    EXPECT_EQ(row.answer, s.Send(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) << row.length;
    if (row.answer != 0) queued += bytes;
    EXPECT_EQ(row.pending, s.mPendingLength) << row.length;
  }
  EXPECT_LE(s.mPendingCapacity, most);
  EXPECT_TRUE(queued == std::string(reinterpret_cast<char*>(s.mPending), s.mPendingLength));

  LinuxSocket fresh(nullptr, false);
  const unsigned char one = 'y';
  EXPECT_EQ(0, fresh.Send(&one, static_cast<size_t>(INT_MAX) + 1));  // its length would not fit the answer
  std::string big(most + 1, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
  EXPECT_EQ(static_cast<int>(big.size()), fresh.Send(reinterpret_cast<const unsigned char*>(big.data()), big.size()));
  EXPECT_EQ(0, fresh.Send(&one, 1));  // nothing more while it is pending
  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
  close(fresh.mFd);
  fresh.mFd = pair[0];
  std::string received;
  char b[65536];
  for (int round = 0; round < 100000 && received.size() < big.size(); ++round) {
    fresh.SendPending();
    ssize_t n;
    while ((n = recv(pair[1], b, sizeof(b), MSG_DONTWAIT)) > 0) received.append(b, static_cast<size_t>(n));
  }
  close(pair[1]);
  EXPECT_TRUE(received == big);
  EXPECT_EQ(0u, fresh.mPendingLength);
  EXPECT_EQ(nullptr, fresh.mPending);
  EXPECT_EQ(0u, fresh.mPendingCapacity);
  EXPECT_EQ(1, fresh.Send(&one, 1));
}

// Against a peer that does not read, sends are refused once the bound is reached on top of what
// the connection itself holds; what was accepted reaches the peer whole and in order.
TEST_F(Sockets, PeerThatDoesNotReadMeetsTheBound) {
  std::atomic<bool> read{false};
  PeerReceived received;
  LoopbackServer server([&](int c) {
    pxtest::WaitUntil([&] { return read.load(); });
    received.ReadToEnd(c);
  });
  uint32_t h = 0;
  ASSERT_EQ(1, Open("127.0.0.1", server.Port(), false, &h));
  player.Tick();
  // Pieces that each answer their length within the 16-bit result; 12 MB in all, well past
  // what the connection holds (a few megabytes) and the bound.
  const size_t piece = 30000;
  std::string sent;
  short answer = 1;
  for (int i = 0; i < 400 && answer != 0; ++i) {
    std::string bytes(piece, '\0');
    for (size_t j = 0; j < piece; ++j) bytes[j] = static_cast<char>((i * 31 + j * 7) >> 3);
    answer = Send(h, bytes);
    if (answer != 0) {
      EXPECT_EQ(static_cast<short>(piece), answer);
      sent += bytes;
    }
    player.Tick();
  }
  EXPECT_EQ(0, answer);
  read = true;
  ASSERT_TRUE(TickUntil([&] { return received.Size() >= sent.size(); }));
  EXPECT_EQ(1, player.mTables.socket.CloseSocket(&player.mMovie, h));
  player.Tick();
  ASSERT_TRUE(pxtest::WaitUntil([&] { return server.Finished(); }));
  EXPECT_TRUE(received.Bytes() == sent);
}

// A message larger than the queue's bound, sent into an empty queue, reaches a reading peer whole.
TEST_F(Sockets, OneLargeSendIsDeliveredWhole) {
  PeerReceived received;
  LoopbackServer server([&](int c) { received.ReadToEnd(c); });
  uint32_t h = 0;
  ASSERT_EQ(1, Open("127.0.0.1", server.Port(), false, &h));
  player.Tick();
  std::string message(1200000, '\0');
  for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>((i * 7) >> 4);
  EXPECT_EQ(static_cast<short>(message.size()), Send(h, message));  // the length, as the 16-bit answer has it
  ASSERT_TRUE(TickUntil([&] { return received.Size() >= message.size(); }));
  EXPECT_EQ(5, Send(h, "after"));
  ASSERT_TRUE(TickUntil([&] { return received.Size() >= message.size() + 5; }));
  EXPECT_EQ(1, player.mTables.socket.CloseSocket(&player.mMovie, h));
  player.Tick();
  ASSERT_TRUE(pxtest::WaitUntil([&] { return server.Finished(); }));
  EXPECT_TRUE(received.Bytes() == message + "after");
}

// A peer that writes without pause gets at most kMostReadPerTick bytes through per tick; the rest
// waits in the connection, and everything arrives in order before the close is reported.
TEST_F(Sockets, FloodingPeerIsReadInBoundedTicks) {
  const size_t total = 16 * 1024 * 1024;
  const auto byteAt = [](size_t i) { return static_cast<char>((i % 251) ^ (i >> 16)); };
  LoopbackServer server([&](int c) {
    std::string chunk(65536, '\0');
    for (size_t at = 0; at < total;) {
      for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = byteAt(at + i);
      ssize_t n = send(c, chunk.data(), std::min(chunk.size(), total - at), MSG_NOSIGNAL);
      if (n <= 0) return;
      // A partial write: the next chunk starts at what went out.
      at += static_cast<size_t>(n);
    }
  });
  uint32_t h = 0;
  ASSERT_EQ(1, Open("127.0.0.1", server.Port(), false, &h));
  size_t most = 0;
  size_t ticks = 0;
  const std::string closed = "status " + H(h) + " 1 0";
  ASSERT_TRUE(pxtest::WaitUntil([&] {
    const size_t before = events.bytes.size();
    player.Tick(ticks++);
    most = std::max(most, events.bytes.size() - before);
    return events.log.back() == closed;
  }));
  EXPECT_EQ(SocketHandler::kMostReadPerTick, 512u * 1024);
  EXPECT_LE(most, SocketHandler::kMostReadPerTick);
  EXPECT_GE(ticks, total / SocketHandler::kMostReadPerTick);
  ASSERT_EQ(total, events.bytes.size());
  size_t wrong = 0;
  for (size_t i = 0; i < total; ++i) wrong += events.bytes[i] != byteAt(i);
  EXPECT_EQ(0u, wrong);
}

namespace {
// A listener whose one place in its queue is taken by a connection nobody accepts: the kernel
// drops further SYNs, so a connect to it waits for an answer until the listener accepts.
class FullListener {
 public:
  FullListener() {
    mListener = socket(AF_INET, SOCK_STREAM, 0);
    mPort = BindLoopback(mListener);
    listen(mListener, 0);
    mFiller = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(mPort);
    mFilled = connect(mFiller, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  }
  ~FullListener() {
    for (int fd : {mListener, mFiller, mAccepted}) {
      if (fd >= 0) close(fd);
    }
  }
  bool Filled() const { return mFilled; }
  uint16_t Port() const { return mPort; }
  // Frees the place: the next SYN is answered.
  void AcceptOne() { mAccepted = accept(mListener, nullptr, nullptr); }

  // True once a connection to the port has sent its SYN and waits for the answer.
  bool Waiting() const {
    std::ifstream table("/proc/net/tcp");
    char port[8];
    snprintf(port, sizeof(port), ":%04X", mPort);
    std::string line;
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      if (state == "02" && remote.size() > 5 && remote.compare(remote.size() - 5, 5, port) == 0) return true;
    }
    return false;
  }

 private:
  int mListener = -1;
  int mFiller = -1;
  int mAccepted = -1;
  uint16_t mPort = 0;
  bool mFilled = false;
};
}  // namespace

// A connect that is never answered gives up at the handler's deadline (shortened here) and fails
// as a refused one does.
TEST_F(Sockets, UnansweredConnectFailsAtTheDeadline) {
  FullListener listener;
  ASSERT_TRUE(listener.Filled());
  player.Hub()->mSocketHandler->SetConnectMillis(200);
  uint32_t h = 0;
  short opened = -1;
  std::atomic<bool> returned{false};
  testing::internal::CaptureStderr();
  // The kernel alone would go on repeating the SYN for over two minutes, past the wait's cap.
  std::thread opener([&] {
    opened = Open("127.0.0.1", listener.Port(), false, &h);
    returned = true;
  });
  EXPECT_TRUE(pxtest::WaitUntil([&] { return returned.load(); }));
  opener.join();
  EXPECT_EQ(0, opened);
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Connect Failed"));
  player.Tick();
  EXPECT_EQ(std::vector<std::string>{"status " + H(h) + " 2 1"}, events.log);
}

// A peer that answers only a repeated SYN (its first was dropped) is still connected to.
TEST_F(Sockets, ConnectAnsweredLateSucceeds) {
  FullListener listener;
  ASSERT_TRUE(listener.Filled());
  std::atomic<bool> seen{false};
  std::thread freer([&] {
    seen = pxtest::WaitUntil([&] { return listener.Waiting(); });
    listener.AcceptOne();
  });
  uint32_t h = 0;
  EXPECT_EQ(1, Open("127.0.0.1", listener.Port(), false, &h));
  freer.join();
  EXPECT_TRUE(seen.load());
  player.Tick();
  EXPECT_EQ(std::vector<std::string>{"status " + H(h) + " 0 0"}, events.log);
}
