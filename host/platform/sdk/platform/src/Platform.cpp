// Platform identity stand-in: environment defaults, test overrides.
#include "Plovix/Tessel/Platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "Plovix/Tessel/Host/CoreState.h"
#include "Plovix/Tessel/Host/PlatformControl.h"

namespace Plovix {
namespace Tessel {

namespace {
// Each Set flag says a test override is active; while it is false, the getter reads the
// environment and then falls back to a built-in default.
struct PlatformState {
  std::mutex lock;
  bool nameSet = false, idSet = false, touchSet = false, familySet = false;
  std::string name;
  std::string family;
  int id = 0;
  bool touch = true;
  int nameQueries = 0;
};
PlatformState& State() {
  // Allocated once and never freed, so the state stays usable during destruction at exit.
  static PlatformState* s = new PlatformState;
  return *s;
}
}  // namespace

Glib::ustring GetPlatformName() {
  PlatformState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  // Counted before the override check, so every call counts, whichever source answers.
  ++s.nameQueries;
  if (s.nameSet) return s.name;
  const char* env = Host::EnvValue("PX_PLATFORM_NAME");
  // With no override and PX_PLATFORM_NAME unset, the name is "Tamsel".
  return env != nullptr ? env : "Tamsel";
}

Glib::ustring GetPlatformFamily() {
  PlatformState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.familySet) return s.family;
  const char* env = Host::EnvValue("PX_PLATFORM_FAMILY");
  return env != nullptr ? env : "";
}

int GetPlatformID() {
  PlatformState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.idSet) return s.id;
  const char* env = Host::EnvValue("PX_PLATFORM_ID");
  // Unset gives 2; text that atoi cannot read as a number gives 0.
  return env != nullptr ? std::atoi(env) : 2;
}

bool HasPlatformCapability(tPlatformCaps caps) {
  // Only the touchscreen capability is modelled, so any other caps is false even after
  // SetTouchScreen.
  if (caps != kCapsTouchscreen) return false;
  PlatformState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.touchSet) return s.touch;
  const char* env = Host::EnvValue("PX_TOUCHSCREEN");
  // Unset counts as present; "0" means absent, and any other number means present.
  return env == nullptr || std::atoi(env) != 0;
}

void PrintUptime(const char* mark) {
  // NowUSecs is in microseconds, so 1500000 prints as "uptime 1.500 s"; a null mark prints as
  // empty.
  fprintf(stderr, "uptime %.3f s: %s\n", static_cast<double>(Host::NowUSecs()) / 1e6, mark ? mark : "");
}

unsigned long GetFreeMem() { return 64ul * 1024 * 1024; }

int GetCurrentPowerState() { return 1; }

namespace Host {
void SetPlatformName(const std::string& name) {
  std::lock_guard<std::mutex> g(State().lock);
  State().name = name;
  State().nameSet = true;
}
void SetPlatformFamily(const std::string& family) {
  std::lock_guard<std::mutex> g(State().lock);
  State().family = family;
  State().familySet = true;
}
void SetPlatformID(int id) {
  std::lock_guard<std::mutex> g(State().lock);
  State().id = id;
  State().idSet = true;
}
void SetTouchScreen(bool present) {
  std::lock_guard<std::mutex> g(State().lock);
  State().touch = present;
  State().touchSet = true;
}
// Clears only the override flags, so the getters fall back to the environment again; the stored
// values and nameQueries are kept.
void ResetPlatform() {
  std::lock_guard<std::mutex> g(State().lock);
  State().nameSet = State().idSet = State().touchSet = State().familySet = false;
}
int PlatformNameQueries() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().nameQueries;
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
