// The model's lock. The thread that holds it takes it again (a handler calls back into the
// host while a host call runs it), so it is recursive; taken and left on every value
// operation, it costs one exchange each way when nobody else holds it, where a recursive
// pthread mutex costs more.
#pragma once
#include <atomic>
#include <mutex>
#include <thread>

namespace pxscript {

class HostLock {
 public:
  void lock() {
    const std::thread::id self = std::this_thread::get_id();
    // Only this thread ever stores its own id: a relaxed read sees it exactly when it holds.
    if (mOwner.load(std::memory_order_relaxed) == self) {
      ++mDepth;
      return;
    }
    mMutex.lock();
    mOwner.store(self, std::memory_order_relaxed);
    mDepth = 1;
  }
  void unlock() {
    if (--mDepth > 0) return;
    mOwner.store(std::thread::id(), std::memory_order_relaxed);
    mMutex.unlock();
  }

 private:
  std::mutex mMutex;
  std::atomic<std::thread::id> mOwner{std::thread::id()};
  unsigned mDepth = 0;
};

}  // namespace pxscript
