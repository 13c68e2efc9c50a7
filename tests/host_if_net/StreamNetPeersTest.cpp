// Network streams against slow, stalled, vanishing and endless peers, cancel and clean-up, the
// bounded download buffer, the kept download with seeking, a download buffer that cannot
// grow, and ftp and https peers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "ChildProcess.h"
#include "LoopbackHttpServer.h"
#include "NetTestSupport.h"
#include "WaitUntil.h"
#include "library/SIInterface.h"
#include "stream/StreamNetRequest.h"
#include "stream/StreamObject.h"
#include "stream/StreamTestSupport.h"

namespace {
class StreamNetPeers : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(StreamNetRequest::WaitForThreads(pxtest::kHangCapMs));
    // The request's bounds are the process's: what a test set goes back for the next.
    StreamNetRequest::sStallSeconds = mStall;
    StreamNetRequest::sUnreadBound = mUnread;
    StreamNetRequest::sKeptBound = mKept;
    StreamNetRequest::sGrow = mGrow;
  }
  LoopbackHttpServer server;
  const long mStall = StreamNetRequest::sStallSeconds;
  const size_t mUnread = StreamNetRequest::sUnreadBound;
  const size_t mKept = StreamNetRequest::sKeptBound;
  void* (*const mGrow)(void*, size_t) = StreamNetRequest::sGrow;
};

StreamObject* Streams(StreamPlayer& p) { return p.mPlayer.Hub()->mStreamObject; }

// A kept stream's budget for one test, restored however the test ends.
struct KeptBudget {
  explicit KeptBudget(size_t bytes) { StreamNetRequest::sKeptBound = bytes; }
  ~KeptBudget() { StreamNetRequest::sKeptBound = saved; }
  const size_t saved = StreamNetRequest::sKeptBound;
};

// Bytes handed over so far, counted without gathering them.
size_t Shown(const StreamPlayer& p, unsigned short id) {
  size_t n = 0;
  for (const StreamEvent& e : p.mEvents) {
    if (e.id == id && e.kind == 'd') n += e.text.size();
  }
  return n;
}
}  // namespace

TEST_F(StreamNetPeers, SlowPeerDeliversEverythingAndCancelStopsCallbacks) {
  StreamPlayer p(256);
  ASSERT_EQ(1, p.Open(server.URL("/slow"), 1));
  ASSERT_EQ(1, p.Open(server.URL("/slow"), 2));
  ASSERT_TRUE(p.PumpUntil([&] { return !p.Data(2).empty(); }));
  p.mPlayer.mTables.url.CancelURLStream(&p.mPlayer.mMovie, 2);
  const size_t eventsAtCancel = p.Of(2).size();
  ASSERT_TRUE(p.PumpUntilClosed(1));
  EXPECT_TRUE(p.Data(1) == LoopbackHttpServer::Pattern(2000));
  ASSERT_TRUE(p.PumpUntil([&] { return Streams(p)->Find(2) == nullptr; }));
  EXPECT_EQ(eventsAtCancel, p.Of(2).size());  // not even a closed callback

  // Cancelled with everything downloaded but nothing shown yet: the player hears nothing.
  ASSERT_EQ(1, p.Open(server.URL("/hello"), 3));
  ASSERT_TRUE(pxtest::WaitUntil([&] { return p.mPlayer.mTables.url.FLVGetBytesLoaded(&p.mPlayer.mMovie, 3) >= 11; }));
  p.mPlayer.mTables.url.CancelURLStream(&p.mPlayer.mMovie, 3);
  ASSERT_TRUE(p.PumpUntil([&] { return Streams(p)->Find(3) == nullptr; }));
  EXPECT_EQ("", p.Kinds(3));
}

// A peer that stops sending fails the stream after the stall time instead of holding it forever.
TEST_F(StreamNetPeers, StalledPeerFailsAfterTheStallTime) {
  // Restored for the tests after it in this process, where a starved transfer must not fail.
  struct Stall {
    ~Stall() { StreamNetRequest::sStallSeconds = saved; }
    const long saved = StreamNetRequest::sStallSeconds;
  } restore;
  StreamNetRequest::sStallSeconds = 1;
  StreamPlayer p;
  ASSERT_EQ(1, p.Open(server.URL("/stall"), 1));
  ASSERT_TRUE(p.PumpUntilClosed(1));  // libcurl judges the speed over a few seconds
  EXPECT_EQ(0, p.Closed(1)->a);
  EXPECT_EQ(500, p.Closed(1)->b);
}

// Cancel and release while a transfer waits on a silent peer: the thread ends by itself and
// touches nothing that went away.
TEST_F(StreamNetPeers, ReleaseDuringATransfer) {
  // Only the cancel can end the transfers then, however long the wait for them takes.
  const long stall = StreamNetRequest::sStallSeconds;
  StreamNetRequest::sStallSeconds = 3600;
  {
    StreamPlayer p;
    ASSERT_EQ(1, p.Open(server.URL("/stall"), 1));
    ASSERT_EQ(1, p.Open(server.URL("/stall"), 2));
    ASSERT_TRUE(p.PumpUntil([&] { return p.Kinds(1).find('d') != std::string::npos; }));
    p.mPlayer.mTables.url.CancelURLStream(&p.mPlayer.mMovie, 1);
  }
  EXPECT_TRUE(StreamNetRequest::WaitForThreads(pxtest::kHangCapMs));
  StreamNetRequest::sStallSeconds = stall;
}

TEST_F(StreamNetPeers, KeptDownloadReopensAtTheSoughtOffset) {
  StreamPlayer p(4096, kFI_KeepAfterClose);
  ASSERT_EQ(1, p.Open(server.URL("/bytes/10000"), 1));
  const std::string body = LoopbackHttpServer::Pattern(10000);
  ASSERT_TRUE(p.PumpUntil([&] { return p.Data(1).size() == body.size(); }));
  for (int i = 0; i < 5; ++i) p.Tick();
  EXPECT_EQ(nullptr, p.Closed(1));  // kept: no closed callback
  ASSERT_NE(nullptr, Streams(p)->Find(1));
  const SI_URLAccessFncs& t = p.mPlayer.mTables.url;
  MM_Object* m = &p.mPlayer.mMovie;
  EXPECT_EQ(10000u, t.FLVGetBytesLoaded(m, 1));
  EXPECT_EQ(0, t.SeekURLStreamFLV(m, 1, 10001, p.BufferOf(1)));
  EXPECT_EQ(1, t.SeekURLStreamFLV(m, 1, 6000, p.BufferOf(1)));
  ASSERT_TRUE(p.PumpUntil([&] { return p.Data(1).size() == body.size() + 4000; }));
  EXPECT_TRUE(p.Data(1) == body + body.substr(6000));
  for (int i = 0; i < 5; ++i) p.Tick();
  EXPECT_EQ(nullptr, p.Closed(1));
}

// A peer whose body never ends: the layer holds at most the bound of bytes the player has not
// taken and waits for it, goes on with the same bytes in order when it takes again, and a
// cancel ends the waiting transfer.
TEST_F(StreamNetPeers, EndlessBodyWaitsForThePlayer) {
  const size_t bound = StreamNetRequest::sUnreadBound;
  StreamPlayer p(65536);
  p.mDataGivesBuffer = false;  // the player takes a buffer, then nothing
  ASSERT_EQ(1, p.Open(server.URL("/endless"), 1));
  StreamNetRequest* r = static_cast<StreamNetRequest*>(Streams(p)->Find(1));
  ASSERT_NE(nullptr, r);
  const auto waiting = [&] { return r->TransferPaused() || r->HeldBytes() > 8 * bound; };
  // The one buffer is filled at one tick and handed to the player at the next; on a slow
  // machine the transfer can pause in between. The player gives its buffer again only once it
  // has had it back, as a player does.
  ASSERT_TRUE(p.PumpUntil([&] { return waiting() && !p.Data(1).empty(); }));
  EXPECT_TRUE(r->TransferPaused());
  EXPECT_LE(r->HeldBytes(), bound);

  p.mDataGivesBuffer = true;
  p.mPlayer.mTables.url.LoadURLStreamBuffer(&p.mPlayer.mMovie, 1, p.BufferOf(1));
  ASSERT_TRUE(p.PumpUntil([&] { return Shown(p, 1) >= 4 * bound; }));
  p.mDataGivesBuffer = false;
  ASSERT_TRUE(p.PumpUntil(waiting));
  EXPECT_LE(r->HeldBytes(), bound);
  const std::string data = p.Data(1);
  EXPECT_TRUE(data == LoopbackHttpServer::EndlessBody(data.size()));

  p.mPlayer.mTables.url.CancelURLStream(&p.mPlayer.mMovie, 1);
  ASSERT_TRUE(p.PumpUntil([&] { return Streams(p)->Find(1) == nullptr; }));
  EXPECT_TRUE(StreamNetRequest::WaitForThreads(pxtest::kHangCapMs));
  EXPECT_EQ(std::string::npos, p.Kinds(1).find('c'));  // no closed callback after a cancel
}

namespace {
std::atomic<size_t> gLargestArray{0};
void* MeasuredGrow(void* block, size_t bytes) {
  gLargestArray = std::max(gLargestArray.load(), bytes);
  return realloc(block, bytes);
}
}  // namespace

// A body sixteen times the bound passes whole and in order through an array that never grows
// past the bound and the growth slack.
TEST_F(StreamNetPeers, LargeBodyPassesThroughABoundedArray) {
  StreamNetRequest::sGrow = MeasuredGrow;
  const size_t size = 16 * StreamNetRequest::sUnreadBound;
  StreamPlayer p(256 * 1024);
  ASSERT_EQ(1, p.Open(server.URL("/bytes/" + std::to_string(size)), 1));
  ASSERT_TRUE(p.PumpUntilClosed(1));
  EXPECT_EQ(1, p.Closed(1)->a);
  EXPECT_TRUE(p.Data(1) == LoopbackHttpServer::Pattern(size));
  EXPECT_LE(gLargestArray.load(), StreamNetRequest::sUnreadBound + 10280);
  StreamNetRequest::sGrow = realloc;
}

// A kept stream holds its whole download up to its budget, and past it the latest budget's
// worth: a seek reaches back that far and no further, and the bytes shown again are the same.
// What a stream not kept has shown is let go of and can't be sought.
TEST_F(StreamNetPeers, SeekingBackReachesOnlyWhatIsHeld) {
  const KeptBudget budget(100000);
  struct Row {
    size_t size;
    unsigned int first;  // the first offset still held at the end
  };
  for (const Row& row : {Row{100000, 0}, Row{130000, 30000}}) {
    const std::string body = LoopbackHttpServer::Pattern(row.size);
    StreamPlayer p(4096, kFI_KeepAfterClose);
    ASSERT_EQ(1, p.Open(server.URL("/bytes/" + std::to_string(row.size)), 1));
    ASSERT_TRUE(p.PumpUntil([&] { return Shown(p, 1) == body.size(); }));
    const SI_URLAccessFncs& t = p.mPlayer.mTables.url;
    EXPECT_EQ(row.size, t.FLVGetBytesLoaded(&p.mPlayer.mMovie, 1));
    if (row.first > 0) { EXPECT_EQ(0, t.SeekURLStreamFLV(&p.mPlayer.mMovie, 1, row.first - 1, p.BufferOf(1))); }
    EXPECT_EQ(1, t.SeekURLStreamFLV(&p.mPlayer.mMovie, 1, row.first, p.BufferOf(1)));
    ASSERT_TRUE(p.PumpUntil([&] { return Shown(p, 1) == 2 * body.size() - row.first; }));
    EXPECT_TRUE(p.Data(1) == body + body.substr(row.first)) << row.size;
  }

  StreamPlayer p(4096);
  ASSERT_EQ(1, p.Open(server.URL("/endless"), 1));
  ASSERT_TRUE(p.PumpUntil([&] { return Shown(p, 1) >= 10000; }));
  p.mDataGivesBuffer = false;  // then all the player took has been shown
  StreamRequest* r = Streams(p)->Find(1);
  ASSERT_TRUE(p.PumpUntil([&] { return r->mBufferStatus == StreamRequest::kNoBuffer; }));
  const SI_URLAccessFncs& t = p.mPlayer.mTables.url;
  const unsigned int shown = static_cast<unsigned int>(Shown(p, 1));
  EXPECT_EQ(0, t.SeekURLStreamFLV(&p.mPlayer.mMovie, 1, shown - 1, nullptr));
  EXPECT_EQ(1, t.SeekURLStreamFLV(&p.mPlayer.mMovie, 1, shown, nullptr));
}

// A progressive video of 40 MB read to its end seeks back anywhere in it, and shows the same
// bytes again, through an array no larger than the budget.
TEST_F(StreamNetPeers, KeptVideoSeeksBackOverItsWholeDownload) {
  StreamNetRequest::sGrow = MeasuredGrow;
  gLargestArray = 0;
  const size_t size = 40000000;
  ASSERT_LT(size, StreamNetRequest::sKeptBound);
  const std::string body = LoopbackHttpServer::Pattern(size);
  StreamPlayer p(1 << 20, kFI_KeepAfterClose);
  size_t at = 0;  // where the next bytes shown belong
  size_t wrong = 0;
  p.mOnData = [&](unsigned short, const unsigned char* data, size_t n) {
    if (at + n > size || memcmp(data, body.data() + at, n) != 0) ++wrong;
    at += n;
  };
  ASSERT_EQ(1, p.Open(server.URL("/bytes/" + std::to_string(size)), 1));
  // At its end the stream is kept, not closed (a failure would close it).
  const auto ended = [&] {
    const StreamRequest* r = Streams(p)->Find(1);
    return p.Closed(1) != nullptr || (r != nullptr && r->mClosedKept);
  };
  ASSERT_TRUE(p.PumpUntil(ended));
  ASSERT_EQ(nullptr, p.Closed(1));
  EXPECT_EQ(size, at);
  const SI_URLAccessFncs& t = p.mPlayer.mTables.url;
  EXPECT_EQ(size, t.FLVGetBytesLoaded(&p.mPlayer.mMovie, 1));
  for (const unsigned int offset : {0u, 20000000u, 39999999u}) {
    ASSERT_EQ(1, t.SeekURLStreamFLV(&p.mPlayer.mMovie, 1, offset, p.BufferOf(1))) << offset;
    at = offset;
    ASSERT_TRUE(p.PumpUntil([&] { return at == size && ended(); })) << offset;
  }
  EXPECT_EQ(0u, wrong);
  EXPECT_EQ(nullptr, p.Closed(1));
  EXPECT_LE(gLargestArray.load(), StreamNetRequest::sKeptBound + 10280);
  StreamNetRequest::sGrow = realloc;
  gLargestArray = 0;
}

// A peer that hangs up while the transfer waits for the player: once the player takes again
// it is shown what came, then told the stream failed, whether it is kept or not.
TEST_F(StreamNetPeers, PeerThatHangsUpOnAWaitingTransferFailsTheStream) {
  const KeptBudget budget(1 << 20);  // a kept stream waits for its player soon too
  int hungUp = 0;
  for (const uint32_t mode : {0u, static_cast<uint32_t>(kFI_KeepAfterClose)}) {
    StreamPlayer p(65536, mode);
    p.mDataGivesBuffer = false;
    ASSERT_EQ(1, p.Open(server.URL("/hangup/1073741824"), 1));
    const auto waiting = [&] {
      StreamNetRequest* r = static_cast<StreamNetRequest*>(Streams(p)->Find(1));
      return r != nullptr && r->TransferPaused() && !p.Data(1).empty();
    };
    ASSERT_TRUE(p.PumpUntil([&] { return waiting() || p.Closed(1) != nullptr; })) << mode;
    ASSERT_EQ(nullptr, p.Closed(1)) << mode;
    server.HangUp();
    ++hungUp;
    ASSERT_TRUE(pxtest::WaitUntil([&] { return server.HungUp() == hungUp; })) << mode;
    p.mDataGivesBuffer = true;
    p.mPlayer.mTables.url.LoadURLStreamBuffer(&p.mPlayer.mMovie, 1, p.BufferOf(1));
    ASSERT_TRUE(p.PumpUntilClosed(1)) << mode;
    EXPECT_EQ(0, p.Closed(1)->a) << mode;
    EXPECT_EQ(500, p.Closed(1)->b) << mode;
    const std::string data = p.Data(1);
    EXPECT_TRUE(data == LoopbackHttpServer::EndlessBody(data.size())) << mode;
    ASSERT_TRUE(p.PumpUntil([&] { return Streams(p)->Find(1) == nullptr; })) << mode;
  }
}

namespace {
size_t gGrowLimit = 0;
void* LimitedGrow(void* block, size_t bytes) { return bytes > gGrowLimit ? nullptr : realloc(block, bytes); }
}  // namespace

// Bytes that could not be kept fail the stream: never a success with data missing. The player
// takes nothing, so the buffer must grow past the limit before the transfer would wait.
TEST_F(StreamNetPeers, DownloadBufferThatCannotGrowFailsTheStream) {
  gGrowLimit = 64 * 1024;
  ASSERT_LT(gGrowLimit, StreamNetRequest::sUnreadBound);
  StreamNetRequest::sGrow = LimitedGrow;
  StreamPlayer p(65536);
  p.mOpenGivesBuffer = false;
  p.mOpenFlag = 1;  // a buffer would come later
  ASSERT_EQ(1, p.Open(server.URL("/bytes/2097152"), 1));
  ASSERT_TRUE(p.PumpUntilClosed(1));
  EXPECT_EQ(0, p.Closed(1)->a);
  EXPECT_EQ(500, p.Closed(1)->b);
  EXPECT_LT(p.Data(1).size(), 2097152u);
  StreamNetRequest::sGrow = realloc;
}

// Growth: the need plus 10280 bytes up to 1 024 000 bytes, then doubling, never below the need.
TEST(StreamNetGrowth, CapacityFollowsTheGrowthRule) {
  const StreamURL url("http://127.0.0.1/x");
  FI_URLStreamInfo info = url.Info();
  StreamNetRequest r(nullptr, nullptr, 1, &info);
  struct Row {
    size_t append;
    size_t capacity;
  };
  const std::vector<Row> rows = {
      {100, 10380},        // 100 + 10280
      {10280, 10380},      // fits exactly
      {1, 20661},          // 10381 + 10280
      {1000000, 1020661},  // 1010381 + 10280, still below the threshold
      {20000, 2041322},    // past it: twice the old capacity
      {5000000, 6040661},  // twice is not enough: the need plus the slack
  };
  std::string all;
  for (const Row& row : rows) {
    const std::string piece = LoopbackHttpServer::Pattern(row.append);
    ASSERT_TRUE(r.CopyData(piece.data(), piece.size()));
    all += piece;
    EXPECT_EQ(row.capacity, r.mCapacity) << row.append;
  }
  EXPECT_EQ(all.size(), r.mDownloaded);
  EXPECT_TRUE(all == std::string(reinterpret_cast<char*>(r.mDownload), r.mDownloaded));
}

TEST_F(StreamNetPeers, FtpFileIsByteIdenticalAndAMissingOneFails) {
  const std::string dir = ScratchDir() + "/ftp";
  ASSERT_EQ(0, ChildProcess::Run({"/bin/mkdir", "-p", dir}));
  const std::string content = LoopbackHttpServer::Pattern(300000);
  WriteHostFile(dir + "/movie.bin", content);
  ChildProcess ftp({"/usr/bin/python3", "-c",
                    "import sys, logging\n"
                    "from pyftpdlib.authorizers import DummyAuthorizer\n"
                    "from pyftpdlib.handlers import FTPHandler\n"
                    "from pyftpdlib.servers import FTPServer\n"
                    "logging.disable(logging.CRITICAL)\n"
                    "a = DummyAuthorizer(); a.add_anonymous(sys.argv[1])\n"
                    "FTPHandler.authorizer = a\n"
                    "s = FTPServer(('127.0.0.1', 0), FTPHandler)\n"
                    "print(s.address[1], flush=True)\n"
                    "s.serve_forever()\n",
                    dir});
  const std::string port = ftp.FirstLine(pxtest::kHangCapMs);
  ASSERT_FALSE(port.empty()) << "no ftp server (python3-pyftpdlib)";
  StreamPlayer p(65536);
  ASSERT_EQ(1, p.Open("ftp://127.0.0.1:" + port + "/movie.bin", 1));
  ASSERT_EQ(1, p.Open("ftp://127.0.0.1:" + port + "/missing.bin", 2));
  ASSERT_TRUE(p.PumpUntilClosed(1));
  ASSERT_TRUE(p.PumpUntilClosed(2));
  EXPECT_TRUE(p.Data(1) == content);
  EXPECT_EQ(1, p.Closed(1)->a);
  EXPECT_EQ(0, p.Closed(2)->a);
  EXPECT_EQ(500, p.Closed(2)->b);
  EXPECT_EQ("", p.Data(2));
}

// No certificate authority is given, so a test certificate is not trusted: only the failure
// path can be seen, and it shows no data.
TEST_F(StreamNetPeers, HttpsWithAnUntrustedCertificateFails) {
  const std::string dir = ScratchDir();
  ASSERT_EQ(0,
            ChildProcess::Run({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                               dir + "/key.pem", "-out", dir + "/cert.pem", "-days", "1", "-subj", "/CN=127.0.0.1"}));
  ChildProcess tls({"/usr/bin/python3", "-c",
                    "import sys, ssl, http.server\n"
                    "class H(http.server.BaseHTTPRequestHandler):\n"
                    "    def do_GET(self):\n"
                    "        self.send_response(200); self.send_header('Content-Length', '2'); self.end_headers()\n"
                    "        self.wfile.write(b'ok')\n"
                    "    def log_message(self, *a): pass\n"
                    "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
                    "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[1], sys.argv[2])\n"
                    "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
                    "print(s.server_address[1], flush=True)\n"
                    "s.serve_forever()\n",
                    dir + "/cert.pem", dir + "/key.pem"});
  const std::string port = tls.FirstLine(pxtest::kHangCapMs);
  ASSERT_FALSE(port.empty());
  StreamPlayer p;
  ASSERT_EQ(1, p.Open("https://127.0.0.1:" + port + "/", 1));
  ASSERT_TRUE(p.PumpUntilClosed(1));
  EXPECT_EQ("c", p.Kinds(1));
  EXPECT_EQ(0, p.Closed(1)->a);
  EXPECT_EQ(500, p.Closed(1)->b);
}
