// The driver's thin layer over threads, mutexes and System V semaphores, and the small plain
// helpers the outside libraries link against.
#ifndef TG4_OS_LAYER_H
#define TG4_OS_LAYER_H

#include <pthread.h>
#include <sys/sem.h>

#include <cstddef>
#include <cstdint>

#include <tg4/Export.h>

namespace EGL {

// A condition variable (never used) followed by the mutex.
class TG4_API MutexLock {
 public:
  MutexLock();
  ~MutexLock();
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;
  int Lock();
  int UnLock();

 private:
  pthread_cond_t m_Cond;
  pthread_mutex_t m_Mutex;
};

// A private System V set of one counting semaphore.
class TG4_API SemaphoreLock {
 public:
  explicit SemaphoreLock(int initial);
  ~SemaphoreLock();
  SemaphoreLock(const SemaphoreLock&) = delete;
  SemaphoreLock& operator=(const SemaphoreLock&) = delete;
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
  ThreadManager();
  virtual ~ThreadManager();
  virtual void MonitorThread() = 0;
  int RunThread();

 protected:
  bool ThreadStarted() const { return m_Started; }

 private:
  pthread_t m_Thread;
  bool m_Started = false;
};

// A ring of words between exactly one producer thread and one consumer thread.
class TG4_API ThreadFIFO {
 public:
  explicit ThreadFIFO(int capacity);
  ~ThreadFIFO();
  ThreadFIFO(const ThreadFIFO&) = delete;
  ThreadFIFO& operator=(const ThreadFIFO&) = delete;
  void Push(uint32_t word);
  uint32_t Pop();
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
  explicit AtomicCounter(int32_t value);
  int increase();
  int decrease();

 private:
  int32_t m_Value;
};

TG4_API int GetKey();

class TG4_API Crash {
 public:
  Crash();
  ~Crash();
};

}  // namespace EGL

extern "C" {
TG4_API void* my_malloc(size_t size);
TG4_API void my_free(void* pointer);
// A node is two pointer-sized words: previous, next.
TG4_API void linked_list_init(void** node);
TG4_API void linked_list_add_next(void** node, void** added);
TG4_API void linked_list_add_prev(void** node, void** added);
}

#endif
