// A small HTTP/1.1 server of our own on 127.0.0.1 for stream tests: one thread accepts, one
// thread per connection answers one request by its path, then closes.
//   /hello          200, a short body with Content-Type, Set-Cookie and the cross-domain header
//   /redirect       302 to /hello            /notmodified   304, no body
//   /notfound       404                      /error         500
//   /chunked        a chunked body           /bytes/N       N bytes of Pattern()
//   /slow           Pattern(2000) in 20 pieces, 20 ms apart
//   /stall          announces 1000 bytes, sends 10, then holds the connection until stopped
//   /echo...        the request as received (head and body) as the body
//   /endless        a body without a length that does not end (EndlessBody()) until the client
//                   goes away, the server stops or a gigabyte has gone
//   /hop/N          302 to /hop/N-1; /hop/0 answers 200 "arrived"
//   /redirect/C?L   status C with the Location L (anything after the '?')
//   /hangup/N       announces N bytes of EndlessBody(), sends them as the client takes them,
//                   and hangs up at HangUp() (or when the server stops)
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();  // stops and joins every thread

  uint16_t Port() const { return mPort; }
  std::string URL(const std::string& path) const;  // "http://127.0.0.1:<port><path>"
  int Requests() const { return mRequests.load(); }
  // Ends every /hangup answer now running; HungUp() counts those ended so.
  void HangUp() { ++mHangUps; }
  int HungUp() const { return mHungUp.load(); }

  static std::string Pattern(size_t n);      // deterministic bytes
  static std::string ChunkedBody();          // what /chunked sends, decoded
  static std::string EndlessBody(size_t n);  // the first n bytes /endless sends
  static uint16_t RefusedPort();             // a port nobody listens on

 private:
  void Accept();
  void Serve(int fd);
  bool Hold(int milliseconds);  // false once the server stops

  int mListen = -1;
  uint16_t mPort = 0;
  std::atomic<bool> mStopping{false};
  std::atomic<int> mRequests{0};
  std::atomic<int> mHangUps{0};
  std::atomic<int> mHungUp{0};
  std::thread mAcceptor;
  std::mutex mMutex;
  std::condition_variable mStopped;
  std::vector<std::thread> mConnections;
};
