// Debug service stand-in: lines go to stderr (unless PX_DEBUG_QUIET=1) and to a capture.
#include "Plovix/Tessel/DebugMPI.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Plovix/Tessel/Host/CoreState.h"

namespace Plovix {
namespace Tessel {

namespace {
// The master level, read and set under the capture lock.
int& MasterLevel() {
  // Read once, on the first call; unset or empty gives verbose, and a value that atoi cannot parse
  // gives 0, which is silent.
  static int level = [] {
    const char* env = Host::EnvValue("PX_DEBUG_LEVEL");
    return env != nullptr ? std::atoi(env) : static_cast<int>(kDbgLvlVerbose);
  }();
  return level;
}
// Read on every call, so changing the switch takes effect at the next line.
bool Quiet() { return Host::EnvFlag("PX_DEBUG_QUIET"); }
}  // namespace

CDebugMPI::CDebugMPI(tDebugSignature moduleId) : mModule(moduleId), mLevel(kDbgLvlVerbose) {}
CDebugMPI::~CDebugMPI() {}

// The level is read under the capture lock by every output, from any thread.
void CDebugMPI::SetDebugLevel(tDebugLevel level) {
  std::lock_guard<std::mutex> g(Host::CaptureLock());
  mLevel = level;
}
tDebugLevel CDebugMPI::GetDebugLevel() const {
  std::lock_guard<std::mutex> g(Host::CaptureLock());
  return mLevel;
}

void CDebugMPI::SetMasterDebugLevel(tDebugLevel level) {
  std::lock_guard<std::mutex> g(Host::CaptureLock());
  MasterLevel() = level;
}
tDebugLevel CDebugMPI::GetMasterDebugLevel() const {
  std::lock_guard<std::mutex> g(Host::CaptureLock());
  return static_cast<tDebugLevel>(MasterLevel());
}

void CDebugMPI::DebugOut(tDebugLevel level, const char* format, ...) const {
  va_list args;
  va_start(args, format);
  VDebugOut(level, format, args);
  va_end(args);
}

void CDebugMPI::VDebugOut(tDebugLevel level, const char* format, va_list args) const {
  if (format == nullptr) return;
  std::lock_guard<std::mutex> g(Host::CaptureLock());
  // A line is kept only when its level is within both limits: with the module at valuable (4) and
  // the master at verbose (5), verbose lines are dropped.
  if (level > mLevel || level > MasterLevel()) return;
  va_list copy;
  // The first vsnprintf only measures and consumes its list, so it gets a copy and the original
  // stays unused for the real write.
  va_copy(copy, args);
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The size includes the terminator slot that std::string keeps after its last character.
  if (n > 0) vsnprintf(&text[0], text.size() + 1, format, args);
  if (!Quiet()) fprintf(stderr, "[%04x:%d] %s", mModule, static_cast<int>(level), text.c_str());
  Host::DebugLines().push_back({mModule, static_cast<int>(level), std::move(text)});
}

void CDebugMPI::Assert(int condition, const char* format, ...) const {
  if (condition != 0 || format == nullptr) return;
  va_list args;
  va_start(args, format);
  char text[4096];
  // Texts longer than 4095 characters are cut off.
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  {
    std::lock_guard<std::mutex> g(Host::CaptureLock());
    // Recorded before the stderr print and the optional abort, so the text is in the capture even
    // when the process stops.
    Host::AssertTexts().emplace_back(text);
  }
  if (!Quiet()) fprintf(stderr, "[%04x] ASSERT: %s\n", mModule, text);
  if (Host::EnvFlag("PX_ASSERT_ABORT")) std::abort();
}

}  // namespace Tessel
}  // namespace Plovix
