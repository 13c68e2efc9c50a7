// Scoped holds of the sound object's two locks.
#pragma once
#include <pthread.h>

#include "util/MPCriticalSection.h"

// Holds the buffer mutex from construction until the end of the scope.
class SoundBufferLock {
 public:
  explicit SoundBufferLock(pthread_mutex_t* m) : mMutex(m) { pthread_mutex_lock(mMutex); }
  ~SoundBufferLock() { pthread_mutex_unlock(mMutex); }

 private:
  pthread_mutex_t* mMutex;
};

// The same scoped hold, for the platform critical section.
class SoundPlatformLock {
 public:
  explicit SoundPlatformLock(MPCriticalSection& s) : mSection(s) { mSection.Lock(); }
  ~SoundPlatformLock() { mSection.Unlock(); }

 private:
  MPCriticalSection& mSection;
};
