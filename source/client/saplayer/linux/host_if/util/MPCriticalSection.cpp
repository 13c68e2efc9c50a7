// Recursive lock; the destructor leaves a mutex that another thread still holds.
#include "util/MPCriticalSection.h"

#include <cstdio>

// The flag is ignored. The mutex is always recursive, so a thread that holds it may lock it again
// and needs a matching Unlock for each lock.
MPCriticalSection::MPCriticalSection(bool) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mMutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

MPCriticalSection::~MPCriticalSection() {
  // The mutex is destroyed only when the try-lock succeeds; otherwise the error code is printed
  // and the mutex is left as is.
  int error = pthread_mutex_trylock(&mMutex);
  if (error == 0) {
    pthread_mutex_unlock(&mMutex);
    pthread_mutex_destroy(&mMutex);
  } else {
    printf("MPCriticalSection::~MPCriticalSection() error %d\n", error);
  }
}

void MPCriticalSection::Lock() { pthread_mutex_lock(&mMutex); }

void MPCriticalSection::Unlock() { pthread_mutex_unlock(&mMutex); }
