// Test support: waiting for what another thread or process brings about. The cap only turns a
// hang into a failure: it lies far beyond what a loaded two-core machine running sanitized
// code needs, so it never decides a verdict.
#pragma once
#include <chrono>
#include <thread>

namespace pxtest {

constexpr std::chrono::seconds kHangCap{60};
constexpr int kHangCapMs = 60000;

// Checks `done` (which may also drive the work, a player's tick say) until it holds; false
// only once kHangCap has passed.
template <typename Done>
bool WaitUntil(Done done) {
  const auto end = std::chrono::steady_clock::now() + kHangCap;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace pxtest
