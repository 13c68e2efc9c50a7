// Test support for the sensor classes: script objects to hand to the Add and Remove handlers,
// and the plug-in's own debug lines.
#pragma once
#include <string>
#include <vector>

#include "Plovix/Tessel/Host/CoreControl.h"
#include "PluginFixture.h"

// The plug-in's lines since the last clear, as "level:text".
inline std::vector<std::string> PluginLines() {
  std::vector<std::string> out;
  for (const auto& line : Plovix::Tessel::Host::CapturedDebug()) {
    if (line.module == 0x200) out.push_back(std::to_string(line.level) + ":" + line.text);
  }
  return out;
}

class SensorTest : public PluginTest {
 protected:
  // A value holding the object, as a script passes it (the call releases it).
  void* Arg(void* object) { return host.ObjectValue(object); }
  // Calls a class function and describes the result; the host's counts must come back.
  std::string Run(const std::string& cls, const std::string& method, const std::vector<void*>& args = {}) {
    HostCounts before = CountsOf(host);
    before.values -= args.size();
    return CallAndDescribe(cls, method, args, before);
  }
};
