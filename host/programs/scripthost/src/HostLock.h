// The model's lock. The thread that holds it takes it again (a handler calls back into the
// host while a host call runs it), so it is recursive. It is taken and left on every value
// operation and almost never contended: taking it is one exchange, leaving it one store, where
// a mutex costs a library call and an atomic exchange each way. A waiter yields its turn.
// A host used by one thread only (an unchecked one) leaves it off: the exchange alone was a
// tenth of walking a large object.
#pragma once
#include <atomic>
#include <thread>

namespace pxscript {

class HostLock {
 public:
  void TurnOff() { mOff = true; }

  void lock() {
    if (mOff) return;
    const std::thread::id self = std::this_thread::get_id();
    // Only this thread ever stores its own id: a relaxed read sees it exactly when it holds.
    if (mOwner.load(std::memory_order_relaxed) == self) {
      ++mDepth;
      return;
    }
    while (mHeld.exchange(true, std::memory_order_acquire)) {
      while (mHeld.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
    mOwner.store(self, std::memory_order_relaxed);
    mDepth = 1;
  }
  void unlock() {
    if (mOff || --mDepth > 0) return;
    mOwner.store(std::thread::id(), std::memory_order_relaxed);
    mHeld.store(false, std::memory_order_release);
  }

 private:
  std::atomic<bool> mHeld{false};
  std::atomic<std::thread::id> mOwner{std::thread::id()};
  unsigned mDepth = 0;
  bool mOff = false;
};

}  // namespace pxscript
