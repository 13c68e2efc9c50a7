// The driver's thin layer over threads, mutexes and System V semaphores, and the small plain
// helpers the outside libraries link against.
#pragma once

#include <pthread.h>
#include <sys/sem.h>

#include <cstddef>
#include <cstdint>

#include <tg4/Export.h>

namespace EGL {

// A condition variable (never used) followed by the mutex.
class TG4_API MutexLock {
 public:
  // Both made with default attributes; destroyed with the object.
  MutexLock();
  ~MutexLock();
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;
  // The POSIX result: 0 on success, an error number else.
  int Lock();
  int UnLock();

 private:
  pthread_cond_t m_Cond;
  pthread_mutex_t m_Mutex;
};

// A private System V set of one counting semaphore.
class TG4_API SemaphoreLock {
 public:
  // Makes a private set holding the initial count; IsValid is false when the set could not be made.
  explicit SemaphoreLock(int initial);
  // Removes the set.
  ~SemaphoreLock();
  SemaphoreLock(const SemaphoreLock&) = delete;
  SemaphoreLock& operator=(const SemaphoreLock&) = delete;
  // One semop: Down blocks while the count is 0. 0 on success, -1 on failure.
  int Down();
  int Up();
  bool IsValid() const { return m_Id >= 0; }

  static struct sembuf m_Down;
  static struct sembuf m_Up;

 private:
  int32_t m_Id;
};

// Owns one worker thread running MonitorThread(); the destructor joins it, so the derived
// class makes its thread body return first.
class TG4_API ThreadManager {
 public:
  // No thread until RunThread; the destructor joins the one started.
  ThreadManager();
  virtual ~ThreadManager();
  // The thread body; it must return before the object is destroyed.
  virtual void MonitorThread() = 0;
  // Starts the thread running MonitorThread; the pthread_create result, 0 on success.
  int RunThread();

 protected:
  // True once RunThread has started the thread.
  bool ThreadStarted() const { return m_Started; }

 private:
  pthread_t m_Thread;
  bool m_Started = false;
};

// A ring of words between exactly one producer thread and one consumer thread.
class TG4_API ThreadFIFO {
 public:
  // Holds capacity words; one producer and one consumer only.
  explicit ThreadFIFO(int capacity);
  ~ThreadFIFO();
  ThreadFIFO(const ThreadFIFO&) = delete;
  ThreadFIFO& operator=(const ThreadFIFO&) = delete;
  // Push blocks while the ring is full, Pop while it is empty.
  void Push(uint32_t word);
  uint32_t Pop();
  // Returns once the consumer has taken every word pushed so far.
  void WaitForEmpty();

 private:
  int32_t m_Capacity;
  int32_t m_Write;
  int32_t m_Read;
  SemaphoreLock m_Free;
  SemaphoreLock m_Filled;
  uint32_t* m_Words;
};

class TG4_API AtomicCounter {
 public:
  // Keeps the value only: increase and decrease change nothing and return 0.
  explicit AtomicCounter(int32_t value);
  int increase();
  int decrease();

 private:
  int32_t m_Value;
};

// Always 0.
TG4_API int GetKey();

class TG4_API Crash {
 public:
  // Does nothing: kept for the outside libraries that link it.
  Crash();
  ~Crash();
};

}  // namespace EGL

extern "C" {
// malloc and free under exported names, for the outside libraries; null when malloc fails.
TG4_API void* my_malloc(size_t size);
TG4_API void my_free(void* pointer);
// A node is two pointer-sized words: previous, next.
// init points both words of the node at itself; add_next and add_prev insert `added` after or
// before `node` (a null neighbour is not touched).
TG4_API void linked_list_init(void** node);
TG4_API void linked_list_add_next(void** node, void** added);
TG4_API void linked_list_add_prev(void** node, void** added);
}
