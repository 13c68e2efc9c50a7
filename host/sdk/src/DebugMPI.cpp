// Debug service stand-in: lines go to stderr (unless PX_DEBUG_QUIET=1) and to a capture.
#include "Plovix/Tessel/DebugMPI.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HostState.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// These stores are created with new and never deleted, so outputs made while static objects are
// being destroyed still find them.
std::mutex& DebugLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
std::vector<DebugLine>& DebugLines() {
  static auto* lines = new std::vector<DebugLine>;
  return *lines;
}
std::vector<std::string>& AssertTexts() {
  static auto* texts = new std::vector<std::string>;
  return *texts;
}
int& MasterLevel() {
  // Read once, on first use: PX_DEBUG_LEVEL as an integer (atoi gives 0 for text that is not a
  // number), else verbose; SetMasterDebugLevel overwrites it afterwards.
  static int level = [] {
    const char* env = std::getenv("PX_DEBUG_LEVEL");
    return env != nullptr && *env != '\0' ? std::atoi(env) : static_cast<int>(kDbgLvlVerbose);
  }();
  return level;
}

// Returns a copy taken under the lock, so the caller can read it while other threads keep adding
// lines.
std::vector<DebugLine> CapturedDebug() {
  std::lock_guard<std::mutex> g(DebugLock());
  return DebugLines();
}
std::string CapturedDebugText() {
  std::lock_guard<std::mutex> g(DebugLock());
  std::string all;
  // Texts are joined with no separator; a line ends in a newline only when its format had one.
  for (const auto& line : DebugLines()) all += line.text;
  return all;
}
void ClearCapturedDebug() {
  std::lock_guard<std::mutex> g(DebugLock());
  DebugLines().clear();
}
std::vector<std::string> CapturedAsserts() {
  std::lock_guard<std::mutex> g(DebugLock());
  return AssertTexts();
}
void ClearCapturedAsserts() {
  std::lock_guard<std::mutex> g(DebugLock());
  AssertTexts().clear();
}

}  // namespace Host

namespace {
bool Quiet() {
  const char* env = std::getenv("PX_DEBUG_QUIET");
  return env != nullptr && std::strcmp(env, "1") == 0;
}
}  // namespace

// Each instance starts at verbose. A line passes only when its level is at most both this level
// and the master level.
CDebugMPI::CDebugMPI(tDebugSignature moduleId) : mModule(moduleId), mLevel(kDbgLvlVerbose) {}
CDebugMPI::~CDebugMPI() {}

// The level is read under the debug lock by every output, from any thread.
void CDebugMPI::SetDebugLevel(tDebugLevel level) {
  std::lock_guard<std::mutex> g(Host::DebugLock());
  mLevel = level;
}
tDebugLevel CDebugMPI::GetDebugLevel() const {
  std::lock_guard<std::mutex> g(Host::DebugLock());
  return mLevel;
}

void CDebugMPI::SetMasterDebugLevel(tDebugLevel level) {
  std::lock_guard<std::mutex> g(Host::DebugLock());
  Host::MasterLevel() = level;
}
tDebugLevel CDebugMPI::GetMasterDebugLevel() const {
  std::lock_guard<std::mutex> g(Host::DebugLock());
  return static_cast<tDebugLevel>(Host::MasterLevel());
}

void CDebugMPI::DebugOut(tDebugLevel level, const char* format, ...) const {
  va_list args;
  va_start(args, format);
  VDebugOut(level, format, args);
  va_end(args);
}

void CDebugMPI::VDebugOut(tDebugLevel level, const char* format, va_list args) const {
  if (format == nullptr) return;
  std::lock_guard<std::mutex> g(Host::DebugLock());
  // Checked under the lock, so a concurrent level change is seen whole. Example: level 3 with this
  // level 5 and master 2 is dropped.
  if (level > mLevel || level > Host::MasterLevel()) return;
  va_list copy;
  va_copy(copy, args);
  // The first pass measures on a copy, since args can be walked only once. The second writes n
  // characters plus the terminator. A negative n (a format error) records an empty line.
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) vsnprintf(&text[0], text.size() + 1, format, args);
  if (!Quiet()) fprintf(stderr, "[%04x:%d] %s", mModule, static_cast<int>(level), text.c_str());
  Host::DebugLines().push_back({mModule, static_cast<int>(level), std::move(text)});
}

void CDebugMPI::Assert(int condition, const char* format, ...) const {
  // A true condition, or no format, records nothing.
  if (condition != 0 || format == nullptr) return;
  va_list args;
  va_start(args, format);
  char text[4096];
  // Text past 4095 characters is cut off.
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  {
    std::lock_guard<std::mutex> g(Host::DebugLock());
    Host::AssertTexts().emplace_back(text);
  }
  // Printed after the lock is released; the assert is already recorded before the possible abort
  // below.
  if (!Quiet()) fprintf(stderr, "[%04x] ASSERT: %s\n", mModule, text);
  const char* abortEnv = std::getenv("PX_ASSERT_ABORT");
  if (abortEnv != nullptr && std::strcmp(abortEnv, "1") == 0) std::abort();
}

}  // namespace Tessel
}  // namespace Plovix
