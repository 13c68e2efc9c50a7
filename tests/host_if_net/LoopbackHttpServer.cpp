// The loopback HTTP server of the stream tests.
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
bool SendAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string Response(int code, const char* reason, const std::string& headers, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Reads the head and, by its Content-Length, the body; "" when the peer went away first.
std::string ReadRequest(int fd) {
  std::string in;
  char chunk[4096];
  size_t headEnd = std::string::npos;
  size_t want = 0;
  while (true) {
    if (headEnd == std::string::npos) {
      headEnd = in.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        std::string lower = in.substr(0, headEnd);
        for (char& c : lower) c = static_cast<char>(tolower(c));
        const size_t at = lower.find("\r\ncontent-length: ");
        want = headEnd + 4 + (at != std::string::npos ? std::stoul(lower.substr(at + 18)) : 0);
      }
    }
    if (headEnd != std::string::npos && in.size() >= want) return in;
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return "";
    in.append(chunk, static_cast<size_t>(n));
  }
}
}  // namespace

// The address is zeroed, so port 0 makes the kernel pick a free loopback port, which getsockname
// then reads back. If bind, listen or getsockname fails, the constructor returns early. mPort then
// stays 0 and no acceptor thread runs, but mListen keeps whatever socket() returned for the
// destructor to close.
LoopbackHttpServer::LoopbackHttpServer() {
  mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(mListen, 64) != 0 ||
      getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;
  }
  mPort = ntohs(address.sin_port);
  // The acceptor starts only after mPort is set.
  mAcceptor = std::thread([this] { Accept(); });
}

// mStopping is set under mMutex before the notify, so a Hold() that is about to check its
// predicate cannot miss the wake-up. The acceptor is joined before the connection threads because
// it is the only thread that appends to mConnections. The listener is closed last.
LoopbackHttpServer::~LoopbackHttpServer() {
  {
    std::lock_guard<std::mutex> hold(mMutex);
    mStopping = true;
  }
  mStopped.notify_all();
  if (mListen >= 0) shutdown(mListen, SHUT_RDWR);
  if (mAcceptor.joinable()) mAcceptor.join();
  for (std::thread& t : mConnections) t.join();
  if (mListen >= 0) close(mListen);
}

std::string LoopbackHttpServer::URL(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(mPort) + path;
}

// xorshift32 from a fixed seed, keeping the low byte of each state. The same n always gives the
// same bytes, and Pattern(m) is a prefix of Pattern(n) for m < n.
std::string LoopbackHttpServer::Pattern(size_t n) {
  std::string out(n, '\0');
  uint32_t x = 2463534242u;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = static_cast<char>(x);
  }
  return out;
}

// A block of odd length, so that a piece lost or repeated shows.
std::string LoopbackHttpServer::EndlessBody(size_t n) {
  // Built once and shared by every call. For n = 70000 the result is the whole block followed by
  // its first 4463 bytes.
  static const std::string block = Pattern(65537);
  std::string out;
  while (out.size() < n) out += block;
  out.resize(n);
  return out;
}

std::string LoopbackHttpServer::ChunkedBody() { return "first chunk|" + std::string(3000, 'z') + "|last"; }

// Binding to port 0 gets a currently free port, and the socket is closed without ever listening on
// it.
uint16_t LoopbackHttpServer::RefusedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);  // bound, never listened: connections are refused
  return ntohs(address.sin_port);
}

// The 50 ms poll timeout makes the loop check mStopping at least that often. Each accepted socket
// gets its own thread, which answers one request and then closes it. That thread is recorded under
// mMutex.
void LoopbackHttpServer::Accept() {
  while (!mStopping) {
    pollfd p = {mListen, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    const int fd = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> hold(mMutex);
    mConnections.emplace_back([this, fd] {
      Serve(fd);
      close(fd);
    });
  }
}

// Returns true when the whole wait passed without a stop. Returns false as soon as mStopping is
// set, including when it was already set on entry.
bool LoopbackHttpServer::Hold(int milliseconds) {
  std::unique_lock<std::mutex> hold(mMutex);
  return !mStopped.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return mStopping.load(); });
}

void LoopbackHttpServer::Serve(int fd) {
  const std::string request = ReadRequest(fd);
  if (request.empty()) return;
  // Counts only requests that were read in full.
  ++mRequests;
  const size_t space = request.find(' ');
  // The target between the first two spaces, query included: "GET /bytes/10 HTTP/1.1" gives
  // "/bytes/10".
  const std::string path = request.substr(space + 1, request.find(' ', space + 1) - space - 1);
  if (path == "/hello") {
    SendAll(fd, Response(200, "OK",
                         "Content-Type: text/plain\r\nSet-Cookie: visit=1; Path=/\r\n"
                         "X-Permitted-Cross-Domain-Policies: master-only\r\n",
                         "hello world"));
  } else if (path == "/redirect") {
    SendAll(fd,
            Response(302, "Found", "Location: /hello\r\nContent-Type: text/html\r\nSet-Cookie: moved=1\r\n", "moved"));
  } else if (path == "/notmodified") {
    SendAll(fd, "HTTP/1.1 304 Not Modified\r\nConnection: close\r\n\r\n");
  } else if (path == "/notfound") {
    SendAll(fd, Response(404, "Not Found", "Content-Type: text/plain\r\n", "missing"));
  } else if (path == "/error") {
    SendAll(fd, Response(500, "Internal Server Error", "", "broken"));
  } else if (path == "/chunked") {
    const std::string body = ChunkedBody();
    std::string out =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    // The 3017-byte body goes out as chunks of 1000, 1000, 1000 and 17 (hex "3e8" three times,
    // then "11"), followed by the zero-size last chunk.
    for (size_t at = 0; at < body.size(); at += 1000) {
      const std::string piece = body.substr(at, 1000);
      char size[16];
      snprintf(size, sizeof size, "%zx\r\n", piece.size());
      out += size + piece + "\r\n";
    }
    SendAll(fd, out + "0\r\n\r\n");
  } else if (path.compare(0, 7, "/bytes/") == 0) {
    SendAll(fd, Response(200, "OK", "Content-Type: application/octet-stream\r\n", Pattern(std::stoul(path.substr(7)))));
  } else if (path == "/slow") {
    const std::string body = Pattern(2000);
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\nConnection: close\r\n\r\n");
    // Each 100-byte piece goes out after a 20 ms Hold. A stop or a failed send cuts the body
    // short.
    for (size_t at = 0; at < body.size() && Hold(20); at += 100) {
      if (!SendAll(fd, body.substr(at, 100))) return;
    }
  } else if (path == "/stall") {
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + Pattern(10));
    // With zero timeout, POLLIN means the client closed or sent something; returning lets the
    // thread close the socket.
    while (Hold(50)) {
      pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 0) > 0) return;  // the client went away
    }
  } else if (path == "/endless") {
    if (!SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n")) return;
    const std::string block = EndlessBody(65537);
    // Never blocks for long: a client that waits keeps the connection until the server stops.
    size_t at = 0;
    // at is the offset into block, taken modulo its size. A partial send therefore resumes at the
    // exact next byte, which keeps the stream equal to EndlessBody(). Example: after 65000 bytes,
    // at = 65000, so the next send carries the remaining 537 bytes, then at wraps to 0.
    // MSG_DONTWAIT after a timed poll means a client that stops reading never blocks the thread
    // past the next mStopping check.
    for (size_t sent = 0; !mStopping && sent < (size_t{1} << 30);) {
      pollfd p = {fd, POLLOUT, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      if ((p.revents & (POLLERR | POLLHUP)) != 0) return;
      const ssize_t n = send(fd, block.data() + at, block.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
      if (n > 0) {
        at = (at + static_cast<size_t>(n)) % block.size();
        sent += static_cast<size_t>(n);
      }
    }
  } else if (path.compare(0, 8, "/hangup/") == 0) {
    // Snapshot of the HangUp() count: any HangUp() call made after this point ends the loop.
    const int hangUps = mHangUps.load();
    const size_t size = std::stoul(path.substr(8));
    if (!SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\nConnection: close\r\n\r\n")) {
      return;
    }
    const std::string block = EndlessBody(65537);
    for (size_t sent = 0; sent < size && !mStopping && mHangUps.load() == hangUps;) {
      pollfd p = {fd, POLLOUT, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      if ((p.revents & (POLLERR | POLLHUP)) != 0) return;
      // The length is capped at size - sent, so exactly size bytes are sent in total.
      const size_t at = sent % block.size();
      const ssize_t n =
          send(fd, block.data() + at, std::min(block.size() - at, size - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
      if (n > 0) sent += static_cast<size_t>(n);
    }
    // Counted whenever HangUp() was called during this answer, even if the loop ended for another
    // reason.
    if (mHangUps.load() != hangUps) ++mHungUp;
  } else if (path.compare(0, 5, "/hop/") == 0) {
    // /hop/2 answers 302 to /hop/1, which answers 302 to /hop/0, which answers 200 "arrived".
    const unsigned long left = std::stoul(path.substr(5));
    if (left == 0) {
      SendAll(fd, Response(200, "OK", "Content-Type: text/plain\r\n", "arrived"));
    } else {
      SendAll(fd, Response(302, "Found", "Location: /hop/" + std::to_string(left - 1) + "\r\n", ""));
    }
  } else if (path.compare(0, 10, "/redirect/") == 0 && path.find('?') != std::string::npos) {
    // stoi stops at the '?', so "/redirect/307?/echo" gives status 307 and the Location "/echo".
    // The exact path "/redirect" was already matched above.
    const int code = std::stoi(path.substr(10));
    SendAll(fd, Response(code, "Moved", "Location: " + path.substr(path.find('?') + 1) + "\r\n", "moved"));
  } else if (path.compare(0, 5, "/echo") == 0) {
    // The body is the raw request as read, head and body, so tests can check what the client sent.
    SendAll(fd, Response(200, "OK", "Content-Type: text/plain\r\n", request));
  } else {
    SendAll(fd, Response(404, "Not Found", "", ""));
  }
}
