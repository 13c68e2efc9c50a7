// The device daemon's control socket for framework tests: a real local-socket server that keeps
// every request and answers the volume and brightness queries with its own levels.
#pragma once
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "WaitUntil.h"
#include "pxos/FileSystem.h"

namespace mgrtest {

class DaemonServer {
 public:
  enum { kGetVolume = 0, kGetBrightness = 2, kSetBrightness = 3, kSetRTCTime = 5 };

  DaemonServer() {
    pxtest::MakeDirs("/var/run");
    mListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    pxos::BindLocal(mListen, "/var/run/pxd-control");
    listen(mListen, 8);
    mThread = std::thread([this] { Serve(); });
  }
  ~DaemonServer() {
    shutdown(mListen, SHUT_RDWR);
    mThread.join();
    close(mListen);
  }
  void SetVolume(int level) { mVolume = level; }
  void SetBrightness(int level) { mBrightness = level; }
  int Brightness() const { return mBrightness; }
  // Every request as {command, value}, in arrival order.
  std::vector<std::pair<uint32_t, uint32_t>> Requests() {
    std::lock_guard<std::mutex> g(mLock);
    return mRequests;
  }
  // Waits until `count` requests of the command have come (a request that needs no answer may
  // still be on its way when the caller returns); gives up only on a hang.
  void WaitFor(uint32_t command, size_t count) {
    std::unique_lock<std::mutex> g(mLock);
    mArrived.wait_for(g, pxtest::kHangCap, [&] {
      size_t n = 0;
      for (const auto& r : mRequests) n += r.first == command ? 1 : 0;
      return n >= count;
    });
  }
  // The virtual times (ms) at which one command's requests came.
  std::vector<unsigned long> Times(uint32_t command) {
    std::lock_guard<std::mutex> g(mLock);
    std::vector<unsigned long> out;
    for (size_t i = 0; i < mRequests.size(); ++i) {
      if (mRequests[i].first == command) out.push_back(mTimes[i]);
    }
    return out;
  }
  // The values of one command's requests.
  std::vector<uint32_t> Values(uint32_t command) {
    std::vector<uint32_t> out;
    for (const auto& r : Requests()) {
      if (r.first == command) out.push_back(r.second);
    }
    return out;
  }

 private:
  static uint32_t Word(const unsigned char* b) {
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  }
  void Serve() {
    for (;;) {
      const int conn = accept(mListen, nullptr, nullptr);
      if (conn < 0) return;
      unsigned char request[8];
      size_t got = 0;
      while (got < 8) {
        const ssize_t n = recv(conn, request + got, 8 - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      if (got == 8) {
        const uint32_t command = Word(request);
        const uint32_t value = Word(request + 4);
        {
          std::lock_guard<std::mutex> g(mLock);
          mRequests.emplace_back(command, value);
          mTimes.push_back(Plovix::Tessel::CKernelMPI().GetElapsedTimeAsMSecs());
        }
        mArrived.notify_all();
        if (command == kSetBrightness) mBrightness = static_cast<int>(value);
        if (command == kGetVolume || command == kGetBrightness) {
          const uint32_t reply[2] = {
              command | 0x80000000u,
              static_cast<uint32_t>(command == kGetVolume ? mVolume.load() : mBrightness.load())};
          send(conn, reply, sizeof(reply), MSG_NOSIGNAL);
        }
      }
      close(conn);
    }
  }
  int mListen = -1;
  std::atomic<int> mVolume{4};
  std::atomic<int> mBrightness{2};
  std::mutex mLock;
  std::condition_variable mArrived;
  std::vector<std::pair<uint32_t, uint32_t>> mRequests;
  std::vector<unsigned long> mTimes;
  std::thread mThread;
};

}  // namespace mgrtest
