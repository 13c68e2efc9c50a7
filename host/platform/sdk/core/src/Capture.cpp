// Debug capture: the lines and assertions that the debug service wrote, for tests to read.
#include "Plovix/Tessel/Host/CoreState.h"

namespace Plovix {
namespace Tessel {
namespace Host {

std::mutex& CaptureLock() {
  static std::mutex* lock = new std::mutex;  // lives until exit; used from any thread
  return *lock;
}
// Far more than a test reads; a few megabytes at most in a process that runs for hours.
BoundedRecord<DebugLine>& DebugLines() {
  static auto* lines = new BoundedRecord<DebugLine>(20000);
  return *lines;
}
BoundedRecord<std::string>& AssertTexts() {
  static auto* texts = new BoundedRecord<std::string>(1000);
  return *texts;
}

std::vector<DebugLine> CapturedDebug() {
  std::lock_guard<std::mutex> g(CaptureLock());
  return DebugLines();
}
std::string CapturedDebugText() {
  std::lock_guard<std::mutex> g(CaptureLock());
  std::string all;
  for (const auto& line : DebugLines()) all += line.text;
  return all;
}
void ClearCapturedDebug() {
  std::lock_guard<std::mutex> g(CaptureLock());
  DebugLines().clear();
}
std::vector<std::string> CapturedAsserts() {
  std::lock_guard<std::mutex> g(CaptureLock());
  return AssertTexts();
}
void ClearCapturedAsserts() {
  std::lock_guard<std::mutex> g(CaptureLock());
  AssertTexts().clear();
}

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
