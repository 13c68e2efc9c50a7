// HTTP streams against a loopback HTTP/1.1 server of our own, with the curl command line as
// the reference for bytes and headers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>

#include "LoopbackHttpServer.h"
#include "NetTestSupport.h"
#include "WaitUntil.h"
#include "library/SIInterface.h"
#include "stream/StreamNetRequest.h"
#include "stream/StreamObject.h"
#include "stream/StreamTestSupport.h"

namespace {
const char* const kShown[] = {"Content-Type",
                              "Content-size",
                              "Content-Length",
                              "Content-Encoding",
                              "Content-Disposition",
                              "Set-Cookie",
                              "Transfer-Encoding",
                              "x-permitted-cross-domain-policies",
                              "permitted-cross-domain-policies"};

class StreamNet : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(StreamNetRequest::WaitForThreads(pxtest::kHangCapMs)); }
  LoopbackHttpServer server;
};
}  // namespace

TEST_F(StreamNet, HeadersAndBodyAsCurlSeesThem) {
  StreamPlayer p(4);
  ASSERT_EQ(1, p.Open(server.URL("/hello"), 1));
  ASSERT_TRUE(p.PumpUntilClosed(1));
  const CurlResult curl = CurlFetch(server.URL("/hello"));
  ASSERT_EQ(0, curl.exit);
  EXPECT_EQ(curl.body, p.Data(1));
  for (const char* name : kShown) EXPECT_EQ(curl.Header(name), p.Header(1, name)) << name;
  EXPECT_EQ("text/plain", p.Header(1, "Content-Type"));
  EXPECT_EQ("master-only", p.Header(1, "x-permitted-cross-domain-policies"));
  EXPECT_EQ("(null)", p.Header(1, "permitted-cross-domain-policies"));

  const std::vector<StreamEvent> e = p.Of(1);
  ASSERT_GE(e.size(), 3u);
  EXPECT_EQ('o', e[0].kind);
  EXPECT_EQ('u', e[1].kind);
  EXPECT_EQ(server.URL("/hello"), e[1].text);
  EXPECT_EQ(1, e.back().a);
  EXPECT_EQ(200, e.back().b);
  EXPECT_EQ(11u, p.mPlayer.mTables.url.FLVGetBytesLoaded(&p.mPlayer.mMovie, 1));
  p.Tick();
  EXPECT_EQ(nullptr, p.mPlayer.Hub()->mStreamObject->Find(1));

  // The scheme is compared ignoring case.
  ASSERT_EQ(1, p.Open("HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/hello", 2));
  ASSERT_TRUE(p.PumpUntilClosed(2));
  EXPECT_EQ("hello world", p.Data(2));
}

// Only the final response's headers are shown; the final URL is where the redirect led.
TEST_F(StreamNet, RedirectShowsTheFinalResponseOnly) {
  StreamPlayer p;
  ASSERT_EQ(1, p.Open(server.URL("/redirect"), 1));
  ASSERT_TRUE(p.PumpUntilClosed(1));
  const CurlResult curl = CurlFetch(server.URL("/redirect"), true);
  EXPECT_EQ(curl.body, p.Data(1));
  for (const char* name : kShown) EXPECT_EQ(curl.Header(name), p.Header(1, name)) << name;
  EXPECT_EQ("visit=1; Path=/", p.Header(1, "Set-Cookie"));
  EXPECT_EQ(server.URL("/hello"), p.Of(1)[1].text);
  EXPECT_EQ(200, p.Closed(1)->b);
}

TEST_F(StreamNet, FailuresCloseWithTheirStatus) {
  struct Row {
    std::string url;
    int status;
  };
  const std::vector<Row> rows = {
      {server.URL("/notfound"), 404},
      {server.URL("/error"), 500},
      {"http://127.0.0.1:" + std::to_string(LoopbackHttpServer::RefusedPort()) + "/x", 500},
  };
  StreamPlayer p;
  for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(1, p.Open(rows[i].url, static_cast<unsigned short>(i + 1)));
  for (size_t i = 0; i < rows.size(); ++i) {
    const unsigned short id = static_cast<unsigned short>(i + 1);
    ASSERT_TRUE(p.PumpUntilClosed(id)) << rows[i].url;
    EXPECT_EQ(0, p.Closed(id)->a) << rows[i].url;
    EXPECT_EQ(rows[i].status, p.Closed(id)->b) << rows[i].url;
  }
  EXPECT_EQ("c", p.Kinds(3));  // nothing connected: nothing to open
}

// A final 3xx has no header block to show: the stream still opens and ends instead of waiting forever.
TEST_F(StreamNet, FinalNotModifiedStillEnds) {
  StreamPlayer p;
  ASSERT_EQ(1, p.Open(server.URL("/notmodified"), 1));
  ASSERT_TRUE(p.PumpUntilClosed(1));
  EXPECT_EQ("ouc", p.Kinds(1));
  EXPECT_EQ(1, p.Closed(1)->a);
  EXPECT_EQ(304, p.Closed(1)->b);
}

TEST_F(StreamNet, ChunkedAndTwoMegabyteBodiesAreByteIdentical) {
  StreamPlayer p(65536);
  ASSERT_EQ(1, p.Open(server.URL("/chunked"), 1));
  ASSERT_EQ(1, p.Open(server.URL("/bytes/2097152"), 2));
  ASSERT_TRUE(p.PumpUntilClosed(1));
  ASSERT_TRUE(p.PumpUntilClosed(2));
  EXPECT_EQ(LoopbackHttpServer::ChunkedBody(), p.Data(1));
  EXPECT_EQ(CurlFetch(server.URL("/chunked")).body, p.Data(1));
  EXPECT_EQ("chunked", p.Header(1, "Transfer-Encoding"));
  const std::string big = p.Data(2);
  EXPECT_EQ(2097152u, big.size());
  EXPECT_TRUE(big == LoopbackHttpServer::Pattern(2097152));
  EXPECT_TRUE(big == CurlFetch(server.URL("/bytes/2097152")).body);
  EXPECT_EQ(1, p.Closed(2)->a);
}

// What the server receives: the built URL (port kept, blanks as '+'), the request headers by
// the POST rules, and the body.
TEST_F(StreamNet, RequestCarriesTheBuiltURLAndHeaders) {
  struct Row {
    const char* what;
    bool post;
    const char* contentType;
    uint16_t amf;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::string referer = "Referer: " + server.URL("/echo/a+b+c");
  const std::string longType = "text/" + std::string(3000, 'x');
  const std::vector<Row> rows = {
      {"GET", false, nullptr, 0, {"GET /echo/a+b+c HTTP/1.1", referer}, {"Content-type", "Content-length"}},
      {"form POST",
       true,
       nullptr,
       0,
       {"POST /echo/a+b+c HTTP/1.1", "Content-type: application/x-www-form-urlencoded\r\n", "\r\n\r\nx=1&y=2"},
       {}},
      {"AMF POST", true, nullptr, 1, {"Content-type: application/x-amf\r\n", "x=1&y=2"}, {"urlencoded"}},
      {"typed GET", false, "text/xml", 0, {"Content-type: text/xml\r\n", "Content-length: 0\r\n"}, {"POST"}},
      // Texts far beyond a kilobyte go out whole.
      {"long type", false, longType.c_str(), 0, {"Content-type: " + longType + "\r\n"}, {}},
      // A line break in the movie's text cannot start a header of its own.
      {"injected",
       false,
       "text/plain\r\nX-Injected: 1",
       0,
       {"Content-type: text/plain  X-Injected: 1\r\n"},
       {"\nX-Injected"}},
  };
  StreamPlayer p;
  for (size_t i = 0; i < rows.size(); ++i) {
    StreamURL url(server.URL("/echo/a b c"));
    url.hasPost = rows[i].post;
    url.post = rows[i].post ? "x=1&y=2" : "";
    url.contentType = rows[i].contentType;
    url.amf = rows[i].amf;
    const unsigned short id = static_cast<unsigned short>(i + 1);
    ASSERT_EQ(1, p.Open(url, id));
    ASSERT_TRUE(p.PumpUntilClosed(id));
    const std::string seen = p.Data(id);
    EXPECT_NE(std::string::npos, seen.find("x-flash-version: TEST 9,1,0,0\r\n")) << rows[i].what;
    EXPECT_NE(std::string::npos, seen.find("User-Agent: libcurl-agent/1.0\r\n")) << rows[i].what;
    for (const std::string& s : rows[i].present)
      EXPECT_NE(std::string::npos, seen.find(s)) << rows[i].what << ": " << s;
    for (const std::string& s : rows[i].absent) EXPECT_EQ(std::string::npos, seen.find(s)) << rows[i].what << ": " << s;
    // The body's length, however the header is spelt.
    std::string lower = seen;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (rows[i].post) { EXPECT_NE(std::string::npos, lower.find("\r\ncontent-length: 7\r\n")) << rows[i].what; }
  }
  const std::string longPath = "/echo/" + std::string(5000, 'p');
  ASSERT_EQ(1, p.Open(server.URL(longPath), 9));
  ASSERT_TRUE(p.PumpUntilClosed(9));
  EXPECT_NE(std::string::npos, p.Data(9).find("GET " + longPath + " HTTP/1.1\r\n"));
  EXPECT_NE(std::string::npos, p.Data(9).find("Referer: " + server.URL(longPath) + "\r\n"));

  // The scheme's default port is left out of the URL, any other kept.
  const StreamURL plainURL("http://127.0.0.1/x");
  FI_URLStreamInfo plain = plainURL.Info();
  EXPECT_EQ("http://127.0.0.1/x", StreamNetRequest(nullptr, nullptr, 1, &plain).BuildURL());
  StreamURL upper("HTTP://127.0.0.1:80/x");
  FI_URLStreamInfo info = upper.Info();
  EXPECT_EQ("HTTP://127.0.0.1:80/x", StreamNetRequest(nullptr, nullptr, 1, &info).BuildURL());
}

// A host that decodes to more than a host, or a path that goes on with the host, is refused at
// the open like an unknown scheme: it never reaches a port or carries a user of its making
// ("@127.0.0.1/echo" would make the given host and port a user name). A plain host and a path
// that starts where the host ends still get through.
TEST_F(StreamNet, HostThatDecodesToMoreThanAHostIsRefused) {
  struct Row {
    std::string host;
    uint16_t port;
    std::string path;
  };
  const std::vector<Row> rows = {
      {"127.0.0.1%3A" + std::to_string(server.Port()), 80, "/echo"},
      {"trusted.example%40127.0.0.1", server.Port(), "/echo"},
      {"127.0.0.1%2Fecho%3F", server.Port(), "/echo"},
      {"127.0.0.2", server.Port(), "@127.0.0.1/echo"},
      {"127.0.0.2", server.Port(), ":" + std::to_string(server.Port()) + "@127.0.0.1/echo"},
  };
  StreamPlayer p;
  for (size_t i = 0; i < rows.size(); ++i) {
    StreamURL url(server.URL("/echo"));
    url.host = rows[i].host;
    url.port = rows[i].port;
    url.path = rows[i].path;
    const unsigned short id = static_cast<unsigned short>(i + 1);
    EXPECT_EQ(0, p.Open(url, id)) << rows[i].host << rows[i].path;
    EXPECT_EQ(nullptr, p.mPlayer.Hub()->mStreamObject->Find(id)) << rows[i].host << rows[i].path;
    EXPECT_EQ("", p.Kinds(id));
  }
  EXPECT_EQ(0, server.Requests());
  ASSERT_EQ(1, p.Open(server.URL("/hello"), 9));
  ASSERT_TRUE(p.PumpUntilClosed(9));
  EXPECT_EQ("hello world", p.Data(9));
  // No path, or a query right after the host: the server is asked for "/".
  for (const char* path : {"", "?q=1"}) {
    StreamURL url(server.URL(""));
    url.path = path;
    ASSERT_EQ(1, p.Open(url, 10));
    ASSERT_TRUE(p.PumpUntilClosed(10)) << path;
    EXPECT_EQ(404, p.Closed(10)->b) << path;
    p.mEvents.clear();
  }
  EXPECT_EQ(3, server.Requests());
}

// At most ten redirections are followed, to http or https only; one to another server's port
// reaches that server.
TEST_F(StreamNet, RedirectionsAreLimitedInCountAndScheme) {
  LoopbackHttpServer other;
  // A listener that never accepts: a connection made to it would wait in its queue.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
  ASSERT_EQ(0, listen(listener, 4));
  ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
  const std::string ftp = "ftp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
  struct Row {
    std::string path;
    int success;
    int status;
    std::string data;
  };
  const std::vector<Row> rows = {
      {"/hop/10", 1, 200, "arrived"},
      {"/hop/11", 0, 500, ""},
      {"/redirect/302?" + other.URL("/hello"), 1, 200, "hello world"},
      {"/redirect/302?" + ftp, 0, 500, ""},
  };
  StreamPlayer p;
  for (size_t i = 0; i < rows.size(); ++i) {
    const unsigned short id = static_cast<unsigned short>(i + 1);
    ASSERT_EQ(1, p.Open(server.URL(rows[i].path), id));
    ASSERT_TRUE(p.PumpUntilClosed(id)) << rows[i].path;
    EXPECT_EQ(rows[i].success, p.Closed(id)->a) << rows[i].path;
    EXPECT_EQ(rows[i].status, p.Closed(id)->b) << rows[i].path;
    EXPECT_EQ(rows[i].data, p.Data(id)) << rows[i].path;
  }
  EXPECT_EQ(other.URL("/hello"), p.Of(3)[1].text);
  EXPECT_EQ(1, other.Requests());
  pollfd waiting = {listener, POLLIN, 0};
  EXPECT_EQ(0, poll(&waiting, 1, 0));  // nothing connected to the ftp address
  close(listener);
}

// A POST that a redirection turns into a GET (301, 302, 303) sends no body and claims none; one
// that stays a POST (307, 308) keeps its body, its length and its headers, hop after hop.
TEST_F(StreamNet, RedirectedPostClaimsALengthOnlyWithItsBody) {
  struct Row {
    std::string path;  // first request; "/echo/after" answers last
    const char* contentType;
    bool post;  // what reaches /echo/after
  };
  const auto hop = [](const char* code, const std::string& to) { return std::string("/redirect/") + code + "?" + to; };
  const std::vector<Row> rows = {
      {hop("301", "/echo/after"), nullptr, false},
      {hop("302", "/echo/after"), nullptr, false},
      {hop("303", "/echo/after"), "text/xml", false},
      {hop("307", "/echo/after"), nullptr, true},
      {hop("308", "/echo/after"), "text/xml", true},
      {hop("307", hop("302", "/echo/after")), nullptr, false},
      {hop("308", hop("307", "/echo/after")), nullptr, true},
      {hop("302", hop("307", "/echo/after")), "text/xml", false},
  };
  StreamPlayer p;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    StreamURL url(server.URL(row.path));
    url.hasPost = true;
    url.post = "x=1&y=2";
    url.contentType = row.contentType;
    const unsigned short id = static_cast<unsigned short>(i + 1);
    ASSERT_EQ(1, p.Open(url, id));
    ASSERT_TRUE(p.PumpUntilClosed(id)) << row.path;
    EXPECT_EQ(200, p.Closed(id)->b) << row.path;
    const std::string seen = p.Data(id);
    std::string lower = seen;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string type = std::string("Content-type: ") +
                             (row.contentType != nullptr ? row.contentType : "application/x-www-form-urlencoded") +
                             "\r\n";
    EXPECT_EQ(0u, seen.find(row.post ? "POST /echo/after HTTP/1.1\r\n" : "GET /echo/after HTTP/1.1\r\n")) << row.path;
    EXPECT_NE(std::string::npos, seen.find("x-flash-version: TEST 9,1,0,0\r\n")) << row.path;
    EXPECT_NE(std::string::npos, seen.find(type)) << row.path;
    const size_t length = lower.find("content-length");
    EXPECT_EQ(row.post, length != std::string::npos) << row.path;
    if (row.post) {
      EXPECT_EQ(length, lower.rfind("content-length: 7\r\n")) << row.path;  // one, and right
    }
    EXPECT_EQ(row.post, seen.size() >= 11 && seen.compare(seen.size() - 11, 11, "\r\n\r\nx=1&y=2") == 0) << row.path;
  }
}

// A seek, or a buffer, that comes before the open and the final URL have been shown waits for
// them: tick by tick the player sees the open, the final URL (its client asked), then the data
// from the offset, and never a data callback without a buffer.
TEST_F(StreamNet, SeekBeforeTheOpenWaitsForTheOpenAndTheFinalURL) {
  struct Row {
    const char* what;
    int ticksBefore;  // 0: the headers wait for the open; 1: the final URL is due
    char action;      // 's' seek without a buffer, 'S' seek with one, 'l' a buffer alone
    unsigned int offset;
    const char* states;  // the state after each tick, from the first
  };
  const std::vector<Row> rows = {
      {"seek, headers waiting", 0, 's', 6000, "455578"},
      {"seek with a buffer, headers waiting", 0, 'S', 6000, "455578"},
      {"seek with a buffer, final URL due", 1, 'S', 6000, "455578"},
      {"buffer, headers waiting", 0, 'l', 0, "4555555578"},
  };
  const std::string body = LoopbackHttpServer::Pattern(10000);
  for (const Row& row : rows) {
    StreamPlayer p(4096);
    p.mPlayer.mClient.mURLQueryAnswer = 77;
    MM_Object* m = &p.mPlayer.mMovie;
    ASSERT_EQ(1, p.Open(server.URL("/bytes/10000"), 1));
    StreamRequest* r = p.mPlayer.Hub()->mStreamObject->Find(1);
    ASSERT_NE(nullptr, r);
    const auto state = [&] {
      StreamLock hold(r);
      return r->mState;
    };
    // The whole body is in before the first tick: the ticks alone decide what follows.
    ASSERT_TRUE(pxtest::WaitUntil([&] {
      StreamLock hold(r);
      return r->mFinished && r->mState == StreamRequest::kHeadersReady;
    }));
    std::string states;
    for (int tick = 0; tick < static_cast<int>(strlen(row.states)); ++tick) {
      if (tick == row.ticksBefore) {
        if (row.action == 'l') {
          p.mPlayer.mTables.url.LoadURLStreamBuffer(m, 1, p.BufferOf(1));
        } else {
          EXPECT_EQ(
              1, p.mPlayer.mTables.url.SeekURLStreamFLV(m, 1, row.offset, row.action == 'S' ? p.BufferOf(1) : nullptr))
              << row.what;
        }
        EXPECT_EQ(row.ticksBefore == 0 ? 2 : 4, state()) << row.what;  // nothing skipped
      }
      p.Tick();
      states += static_cast<char>('0' + state());
    }
    EXPECT_EQ(row.states, states) << row.what;
    const std::string kinds = p.Kinds(1);
    EXPECT_EQ("ou", kinds.substr(0, 2)) << row.what;
    EXPECT_EQ('c', kinds.back()) << row.what;
    EXPECT_EQ(77, p.Of(1)[1].a) << row.what;
    EXPECT_TRUE(p.Data(1) == body.substr(row.offset)) << row.what;
    p.Tick();
    EXPECT_EQ(nullptr, p.mPlayer.Hub()->mStreamObject->Find(1)) << row.what;
  }
}
