// Thread start routine.
#include "util/Thread.h"

void* Thread::ThreadMain(void* self) {
  if (self != nullptr) static_cast<Thread*>(self)->Run();
  return nullptr;
}
