// Test support for the record classes: the current player in the settings, the plug-in's
// trace lines, and a call's result described and released.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "PluginFixture.h"

namespace recordtest {

inline void SelectPlayer(int player) {
  char text[64];
  snprintf(text, sizeof(text), "CurrProfile=0x%08X\n", static_cast<unsigned>(player));
  pxtest::WriteFile("/PX/Bulk/settings.cfg", text);
}

// How often the plug-in wrote the line, at the level given (any level for -1).
inline int Traced(const std::string& text, int level = -1) {
  int n = 0;
  for (const auto& l : Plovix::Tessel::Host::CapturedDebug()) {
    n += l.module == 0x200 && l.text == text && (level < 0 || l.level == level);
  }
  return n;
}

inline std::string Described(pxscript::ScriptHost& host, void* result) {
  if (result == nullptr) return "<refused: " + host.LastRefusal() + ">";
  const std::string text = host.Describe(result);
  host.Release(result);
  return text;
}

}  // namespace recordtest
