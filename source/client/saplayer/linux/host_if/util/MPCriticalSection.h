// Recursive POSIX mutex: the lock other parts of the layer take where a second thread comes in.
#pragma once
#include <pthread.h>

class MPCriticalSection {
 public:
  explicit MPCriticalSection(bool unused = false);
  ~MPCriticalSection();
  void Lock();
  void Unlock();

 private:
  MPCriticalSection(const MPCriticalSection&) = delete;
  MPCriticalSection& operator=(const MPCriticalSection&) = delete;
  pthread_mutex_t mMutex;
};
