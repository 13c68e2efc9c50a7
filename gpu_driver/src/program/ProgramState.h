// Process-wide program state: the mutex over the live-program count and the shared stack, and
// the info log the linker's messages go to while a program links.
#pragma once

#include <tg4/Program.h>

namespace EGL {

struct ProgramState {
  int32_t liveCount = 0;
  Memory* sharedStack = nullptr;
  LogString* currentLog = nullptr;
};

// Both defined with the library's other process-wide state (Library.cpp).
extern MutexLock g_ProgramMutex;
extern ProgramState g_ProgramState;

}  // namespace EGL
