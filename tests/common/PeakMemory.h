// What one step of a test took in memory at its peak, whatever it gave back before it
// returned: the process's peak resident size is started anew before the step and read after.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace memtest {

// A field of /proc/self/status in kilobytes, or -1.
inline long StatusKb(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kb = -1;
  const size_t length = std::strlen(field);
  while (kb < 0 && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') kb = std::atol(line + length + 1);
  }
  std::fclose(status);
  return kb;
}

class PeakGrowth {
 public:
  // Starts the peak at the present resident size; Kb() is then -1 where that is not offered.
  PeakGrowth() {
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    const bool reset = refs != nullptr && std::fputs("5", refs) >= 0;
    if (refs != nullptr && std::fclose(refs) == 0 && reset) mStart = StatusKb("VmRSS");
  }
  // How far the peak rose above the start, in kilobytes.
  long Kb() const { return mStart < 0 ? -1 : StatusKb("VmHWM") - mStart; }

 private:
  long mStart = -1;
};

}  // namespace memtest
