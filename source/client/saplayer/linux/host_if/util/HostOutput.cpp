// Trace output, the layer's assertion form, and the two exported debug hooks.
#include "util/HostOutput.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include <hostif/HostIfExports.h>
#include "Plovix/Tessel/DebugMPI.h"

namespace {
// Constructed when the library loads; library-local.
Plovix::Tessel::CDebugMPI gHostDebug(0x400);
}  // namespace

// The text is formatted twice: a measuring vsnprintf runs on a copy, because a va_list can't be
// reused after one pass, then the real pass fills a buffer of exactly that size plus the
// terminator.
void HostOutput(const char* format, ...) {
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative count means a format error, and nothing is printed.
  if (n >= 0) {
    std::vector<char> text(static_cast<size_t>(n) + 1);
    vsnprintf(text.data(), text.size(), format, args);
    gHostDebug.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "%s", text.data());
  }
  va_end(args);
}

void HostAssert(unsigned short moduleId, const char* condition, const char* source, int line) {
  // A fresh debug object carries the caller's module id, and the assert condition is 0, so it
  // always fires.
  Plovix::Tessel::CDebugMPI debug(moduleId);
  debug.Assert(0, "assert: %s @ line %d (%s) \n", source, line, condition);
}

// Always reports debugging as off.
extern "C" int Debugging() { return 0; }

extern "C" void FcDebugPanic() {}
