// Runs an outside tool as an oracle and returns its standard output (bytes).
#pragma once
#include <cstdio>
#include <string>

inline std::string RunOracle(const std::string& commandLine) {
  std::string out;
  FILE* pipe = popen(commandLine.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The tool's output without its trailing line break.
inline std::string RunOracleLine(const std::string& commandLine) {
  std::string out = RunOracle(commandLine);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}
