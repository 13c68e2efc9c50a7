// Thread base and recursive lock.
#include <gtest/gtest.h>

#include <pthread.h>

#include "util/MPCriticalSection.h"
#include "util/Thread.h"

namespace {
// Run takes the shared lock around the increment, so runs stays 0 while any other holder keeps the
// lock; a test sees exclusion just by reading runs.
struct Worker : Thread {
  void Run() override {
    lock->Lock();
    ++runs;
    lock->Unlock();
  }
  MPCriticalSection* lock = nullptr;
  int runs = 0;
};
}  // namespace

TEST(Thread, StartRoutineRunsTheBodyAndIgnoresNull) {
  MPCriticalSection lock;
  Worker w;
  w.lock = &lock;
  pthread_t t;
  // Thread::ThreadMain is handed to pthread_create with the Worker as its argument; runs reading 1
  // after the join shows it called Run exactly once.
  ASSERT_EQ(0, pthread_create(&t, nullptr, Thread::ThreadMain, &w));
  pthread_join(t, nullptr);
  EXPECT_EQ(1, w.runs);
  EXPECT_EQ(nullptr, Thread::ThreadMain(nullptr));
}

TEST(MPCriticalSection, IsRecursiveAndExcludesOtherThreads) {
  MPCriticalSection lock;
  lock.Lock();
  lock.Lock();  // same thread again: no deadlock
  Worker w;
  w.lock = &lock;
  pthread_t t;
  ASSERT_EQ(0, pthread_create(&t, nullptr, Thread::ThreadMain, &w));
  // One Unlock of two leaves the lock held once by this thread, so the worker is still blocked in
  // Lock.
  lock.Unlock();
  EXPECT_EQ(0, w.runs);  // still held once
  lock.Unlock();
  pthread_join(t, nullptr);
  EXPECT_EQ(1, w.runs);
}

namespace {
void* HoldForever(void* arg) {
  // Returns without unlocking, so the lock stays held by a thread that has already ended.
  static_cast<MPCriticalSection*>(arg)->Lock();
  return nullptr;
}
}  // namespace

TEST(MPCriticalSection, DestroyingWhileAnotherThreadHoldsItReports) {
  // Raw storage with placement new means no scope exit destroys the object, so the explicit
  // destructor call is the only one.
  alignas(MPCriticalSection) unsigned char storage[sizeof(MPCriticalSection)];
  MPCriticalSection* lock = new (storage) MPCriticalSection;
  pthread_t t;
  ASSERT_EQ(0, pthread_create(&t, nullptr, HoldForever, lock));
  pthread_join(t, nullptr);
  testing::internal::CaptureStdout();
  lock->~MPCriticalSection();
  EXPECT_EQ("MPCriticalSection::~MPCriticalSection() error 16\n", testing::internal::GetCapturedStdout());
}
