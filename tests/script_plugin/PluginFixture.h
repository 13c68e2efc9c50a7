// Test support: the plug-in's record from InitPlugin over a script host, the host's live
// counts, and the device root's JSON files.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PluginInterface.h"
#include "ScriptHost.h"
#include "entry/PluginEntry.h"

// Runs python3 (the oracle) with the program and arguments through the shell; its output.
// The program reaches python3 through a quoted here-document, untouched by the shell.
inline std::string RunPython(const std::string& program, const std::string& args) {
  const std::string line =
      "P=$(cat <<'EOF'\n" + program + "\nEOF\n); " + std::string(PYTHON3) + " -c \"$P\" " + args + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  std::string out;
  char buffer[256];
  size_t n;
  while (pipe != nullptr && (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  if (pipe != nullptr) pclose(pipe);
  return out;
}

struct HostCounts {
  size_t values, texts, objects;
  bool operator==(const HostCounts& o) const { return values == o.values && texts == o.texts && objects == o.objects; }
};
inline std::ostream& operator<<(std::ostream& os, const HostCounts& c) {
  return os << "{values " << c.values << ", texts " << c.texts << ", objects " << c.objects << "}";
}
inline HostCounts CountsOf(pxscript::ScriptHost& host) {
  return {host.LiveValues(), host.LiveTexts(), host.LiveObjects()};
}

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record = InitPlugin(nullptr, host.Interface());
    host.Attach(record);
  }
  void TearDown() override { record->mDestroyPlugin(record); }

  // A class function's result described, the result released; the host's counts must be
  // back where they were once the arguments and the result are gone.
  std::string CallAndDescribe(const std::string& cls, const std::string& method, const std::vector<void*>& args,
                              HostCounts before) {
    void* result = host.Call(cls, method, args);
    if (result == nullptr) return "<refused: " + host.LastRefusal() + ">";
    std::string text = host.Describe(result);
    host.Release(result);
    EXPECT_EQ(before, CountsOf(host)) << cls << "." << method;
    return text;
  }

  pxscript::ScriptHost host;
  PluginInfo* record = nullptr;
};
