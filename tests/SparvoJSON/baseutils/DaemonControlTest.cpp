// Daemon control against a real local-socket daemon run by the test: exact request bytes,
// reply checks and every failure path.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <SparvoJSON/BaseUtils.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "WaitUntil.h"
#include "baseutils/DaemonWait.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

namespace {

const char kSocket[] = "/var/run/pxd-control";

std::string DaemonWords(uint32_t a, uint32_t b) {
  std::string out;
  for (uint32_t w : {a, b}) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((w >> (8 * i)) & 0xFF);
  }
  return out;
}

size_t OpenDescriptors() {
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator();
       ++it) {
    ++n;
  }
  return n;
}

// How the daemon treats each connection.
struct Behaviour {
  std::string reply;          // bytes sent back after the request
  bool hangUpAtOnce = false;  // close before reading anything
  bool holdOpen = false;      // after replying, keep the connection until the caller closes it
  int trickleMs = 0;          // when set, the reply goes out a byte at a time, this far apart
};

// A daemon on the control socket, on its own thread; records each request it reads.
class FakeDaemon {
 public:
  explicit FakeDaemon(Behaviour behaviour, int backlog = 16) : mBehaviour(std::move(behaviour)) {
    mListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(mListen, 0);
    EXPECT_EQ(0, pxos::BindLocal(mListen, kSocket)) << strerror(errno);
    EXPECT_EQ(0, listen(mListen, backlog));
  }
  ~FakeDaemon() {
    Stop();
    close(mListen);
    pxos::Unlink(kSocket);
  }

  void Start() {
    mThread = std::thread([this] { Run(); });
  }
  void Stop() {
    mStop = true;
    if (mThread.joinable()) mThread.join();
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
  }
  int Connections() const { return mConnections; }
  int ListenFd() const { return mListen; }

 private:
  static bool WaitReadable(int fd, int msecs) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, msecs) == 1;
  }

  void Run() {
    // Once stopped, serve what is still queued and leave.
    for (;;) {
      const bool stopping = mStop;
      if (!WaitReadable(mListen, stopping ? 0 : 20)) {
        if (stopping) break;
        continue;
      }
      const int conn = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) continue;
      ++mConnections;
      if (!mBehaviour.hangUpAtOnce) Serve(conn);
      close(conn);
    }
  }

  void Serve(int conn) {
    std::string request;
    char buf[16];
    while (request.size() < 8 && WaitReadable(conn, pxtest::kHangCapMs)) {
      const ssize_t n = recv(conn, buf, 8 - request.size(), 0);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mRequests.push_back(request);
    }
    if (mBehaviour.trickleMs > 0) {
      for (char byte : mBehaviour.reply) {
        if (send(conn, &byte, 1, MSG_NOSIGNAL) != 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(mBehaviour.trickleMs));
      }
    } else if (!mBehaviour.reply.empty()) {
      send(conn, mBehaviour.reply.data(), mBehaviour.reply.size(), MSG_NOSIGNAL);
    }
    if (mBehaviour.holdOpen) {
      while (WaitReadable(conn, pxtest::kHangCapMs) && recv(conn, buf, sizeof(buf), 0) > 0) {}
    }
  }

  Behaviour mBehaviour;
  int mListen = -1;
  std::thread mThread;
  std::atomic<bool> mStop{false};
  std::atomic<int> mConnections{0};
  std::mutex mMutex;
  std::vector<std::string> mRequests;
};

// Shortens the daemon wait for one test and sets it back.
class ShortDaemonWait {
 public:
  explicit ShortDaemonWait(int msecs) { SparvoInternal::SetDaemonWaitMsecs(msecs); }
  ~ShortDaemonWait() { SparvoInternal::SetDaemonWaitMsecs(SparvoInternal::kDaemonWaitMsecs); }
};

}  // namespace

// While set, every send first waits until the peer has hung up, so a test can make the daemon
// close before the request goes out (otherwise a race the caller nearly always wins).
static std::atomic<bool> gSendAfterHangUp{false};

extern "C" __attribute__((visibility("default"))) ssize_t send(int fd, const void* data, size_t size, int flags) {
  using SendFn = ssize_t (*)(int, const void*, size_t, int);
  static SendFn realSend = reinterpret_cast<SendFn>(dlsym(RTLD_NEXT, "send"));
  if (gSendAfterHangUp) {
    pollfd p{fd, POLLRDHUP, 0};
    poll(&p, 1, pxtest::kHangCapMs);
  }
  return realSend(fd, data, size, flags);
}

TEST(DaemonControl, QueryReplies) {
  struct Case {
    const char* what;
    BaseUtils::pxd_command command;
    std::string reply;
    int result;
    int value;  // after the call; 1234 = untouched
    std::string trace;
  } cases[] = {
      {"volume", BaseUtils::kPxdGetMasterVolume, DaemonWords(0x80000000, 42), 0, 42, ""},
      {"brightness", BaseUtils::kPxdGetDisplayBrightness, DaemonWords(0x80000002, 3), 0, 3, ""},
      {"value word kept whole", BaseUtils::kPxdGetMasterVolume, DaemonWords(0x80000000, 0xFFFFFFFF), 0, -1, ""},
      {"reply mark of another command", BaseUtils::kPxdGetMasterVolume, DaemonWords(0x80000002, 7), -1, 1234,
       "DaemonControl bad response ret=8, msg.command=80000002\n"},
      {"no reply mark", BaseUtils::kPxdGetDisplayBrightness, DaemonWords(2, 7), -1, 1234,
       "DaemonControl bad response ret=8, msg.command=2\n"},
      {"short reply", BaseUtils::kPxdGetMasterVolume, DaemonWords(0x80000000, 9).substr(0, 6), -1, 1234,
       "DaemonControl bad response ret=6, msg.command=80000000\n"},
      {"closed without reply", BaseUtils::kPxdGetMasterVolume, "", -1, 1234,
       "DaemonControl bad response ret=0, msg.command=0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      FakeDaemon daemon({c.reply});
      daemon.Start();
      Host::ClearCapturedDebug();
      int value = 1234;
      EXPECT_EQ(c.result, BaseUtils::Instance()->DaemonControl(c.command, &value));
      EXPECT_EQ(c.value, value);
      EXPECT_EQ(c.trace, Host::CapturedDebugText());
      daemon.Stop();
      auto requests = daemon.Requests();
      ASSERT_EQ(1u, requests.size());
      ASSERT_EQ(8u, requests[0].size());
      EXPECT_EQ(DaemonWords(c.command, 0).substr(0, 4), requests[0].substr(0, 4));
    }
  }
}

TEST(DaemonControl, GettersAnswerTheValueOrZero) {
  {
    FakeDaemon daemon({DaemonWords(0x80000000, 6)});
    daemon.Start();
    EXPECT_EQ(6, BaseUtils::Instance()->GetSystemVolume());
  }
  {
    FakeDaemon daemon({DaemonWords(0x80000002, 2)});
    daemon.Start();
    EXPECT_EQ(2, BaseUtils::Instance()->GetSystemBrightness());
    EXPECT_EQ(0, BaseUtils::Instance()->GetSystemVolume());  // the reply marks command 2
  }
}

TEST(DaemonControl, SettersSendExactBytesAndDoNotWait) {
  // The daemon answers nothing and keeps the connection: a setter that waited would fail.
  FakeDaemon daemon({"", false, true});
  daemon.Start();
  BaseUtils* u = BaseUtils::Instance();
  EXPECT_EQ(0, u->SetRTCTime(1262304000ul));
  EXPECT_EQ(0, u->SetSystemBrightness(3));
  EXPECT_EQ(0, u->SetSystemBrightness(-2));
  int v = 77;
  EXPECT_EQ(0, u->DaemonControl(BaseUtils::kPxdSetValue, &v));
  v = 8;
  EXPECT_EQ(0, u->DaemonControl(BaseUtils::kPxdSetMasterVolume, &v));
  EXPECT_EQ(0, u->SetRTCTime(0xFFFFFFFFul));
  daemon.Stop();
  const std::vector<std::string> expected = {
      std::string("\x05\x00\x00\x00\x00\x3B\x3D\x4B", 8),
      DaemonWords(3, 3),
      DaemonWords(3, 0xFFFFFFFE),
      DaemonWords(4, 77),
      DaemonWords(1, 8),
      DaemonWords(5, 0xFFFFFFFF),
  };
  EXPECT_EQ(expected, daemon.Requests());
}

TEST(DaemonControl, NoDaemonFailsAtConnectAndLeaksNothing) {
  const size_t before = OpenDescriptors();
  BaseUtils* u = BaseUtils::Instance();
  Host::ClearCapturedDebug();
  EXPECT_EQ(0, u->GetSystemVolume());
  EXPECT_EQ(0, u->GetSystemBrightness());
  EXPECT_LT(u->SetSystemBrightness(2), 0);
  EXPECT_LT(u->SetRTCTime(1262304000ul), 0);
  EXPECT_EQ(before, OpenDescriptors());
  std::string line = "DaemonControl socket connect failed ret=-1\n";
  EXPECT_EQ(line + line + line + line, Host::CapturedDebugText());
}

TEST(DaemonControl, SilentDaemonTimesOut) {
  const size_t before = OpenDescriptors();
  {
    // Reads the request and never answers.
    FakeDaemon daemon({"", false, true});
    daemon.Start();
    Host::ClearCapturedDebug();
    int value = 1234;
    EXPECT_EQ(-1, BaseUtils::Instance()->DaemonControl(BaseUtils::kPxdGetMasterVolume, &value));
    EXPECT_EQ(1234, value);
    EXPECT_EQ("DaemonControl socket recieve failed ret=-1\n", Host::CapturedDebugText());
  }
  {
    // Never accepts, and its queue is full: the connect itself must give up.
    FakeDaemon daemon({}, 0);
    const int filler = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(0, pxos::ConnectLocal(filler, kSocket));
    Host::ClearCapturedDebug();
    EXPECT_EQ(0, BaseUtils::Instance()->GetSystemBrightness());
    EXPECT_EQ("DaemonControl socket connect failed ret=-1\n", Host::CapturedDebugText());
    close(filler);
  }
  EXPECT_EQ(before, OpenDescriptors());
}

TEST(DaemonControl, DaemonHangingUpDoesNotKillTheCaller) {
  // The default SIGPIPE action ends the process: a send to a closed peer must not raise it.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, nullptr);
  const size_t before = OpenDescriptors();
  {
    FakeDaemon daemon({"", true});
    daemon.Start();
    gSendAfterHangUp = true;
    Host::ClearCapturedDebug();
    EXPECT_EQ(-1, BaseUtils::Instance()->SetSystemBrightness(1));
    int value = 5;
    EXPECT_EQ(-1, BaseUtils::Instance()->DaemonControl(BaseUtils::kPxdGetMasterVolume, &value));
    EXPECT_EQ(5, value);
    gSendAfterHangUp = false;
    std::string line = "DaemonControl socket send failed ret=-1\n";
    EXPECT_EQ(line + line, Host::CapturedDebugText());
  }
  EXPECT_EQ(before, OpenDescriptors());
}

TEST(DaemonControl, BadArgumentsOpenNoConnection) {
  FakeDaemon daemon({DaemonWords(0x80000000, 1)});
  daemon.Start();
  BaseUtils* u = BaseUtils::Instance();
  int v = 3;
  EXPECT_EQ(-1, u->DaemonControl(BaseUtils::kPxdGetMasterVolume, nullptr));
  EXPECT_EQ(-1, u->DaemonControl(BaseUtils::kPxdSetDisplayBrightness, nullptr));
  EXPECT_EQ(-1, u->DaemonControl(static_cast<BaseUtils::pxd_command>(6), &v));
  // The message has 32 bits for the time; a later one would set a wrong clock.
  EXPECT_EQ(-1, u->SetRTCTime(0x100000000ul));
  daemon.Stop();
  EXPECT_EQ(0, daemon.Connections());
}

// One deadline holds for the whole request: a reply trickled a byte at a time, each byte well
// within the wait, fails once the wait is over; the same reply trickled quickly is read whole.
TEST(DaemonControl, TrickledReplyHasOneDeadline) {
  const std::string reply = DaemonWords(0x80000000, 42);
  {
    FakeDaemon daemon({reply, false, false, 5});
    daemon.Start();
    int value = 1234;
    EXPECT_EQ(0, BaseUtils::Instance()->DaemonControl(BaseUtils::kPxdGetMasterVolume, &value));
    EXPECT_EQ(42, value);
  }
  {
    // Seven gaps of 100 ms cannot fit in 250 ms, whatever the load.
    ShortDaemonWait wait(250);
    FakeDaemon daemon({reply, false, false, 100});
    daemon.Start();
    Host::ClearCapturedDebug();
    int value = 1234;
    EXPECT_EQ(-1, BaseUtils::Instance()->DaemonControl(BaseUtils::kPxdGetMasterVolume, &value));
    EXPECT_EQ(1234, value);
    EXPECT_EQ("DaemonControl socket recieve failed ret=-1\n", Host::CapturedDebugText());
    EXPECT_EQ(0, BaseUtils::Instance()->GetSystemVolume());
  }
}

// A listener whose queue is full and who never accepts: the connect gives up at the deadline,
// the socket closed.
TEST(DaemonControl, FullQueueFailsAtTheDeadline) {
  ShortDaemonWait wait(100);
  const size_t before = OpenDescriptors();
  {
    FakeDaemon daemon({}, 0);
    const int filler = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(0, pxos::ConnectLocal(filler, kSocket));
    Host::ClearCapturedDebug();
    int value = 1234;
    EXPECT_EQ(-1, BaseUtils::Instance()->DaemonControl(BaseUtils::kPxdGetMasterVolume, &value));
    EXPECT_EQ(1234, value);
    EXPECT_LT(BaseUtils::Instance()->SetSystemBrightness(3), 0);
    const std::string line = "DaemonControl socket connect failed ret=-1\n";
    EXPECT_EQ(line + line, Host::CapturedDebugText());
    close(filler);
  }
  EXPECT_EQ(before, OpenDescriptors());
}
