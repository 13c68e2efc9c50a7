// EGL::ThreadManager: one worker thread per owner, joined by the destructor.
#include <tg4/OsLayer.h>

namespace EGL {

namespace {
// Not exported: the one entry of every worker thread.
void* ThreadManagerEntry(void* owner) {
  static_cast<ThreadManager*>(owner)->MonitorThread();
  return nullptr;
}
}  // namespace

ThreadManager::ThreadManager() : m_Thread() {}

ThreadManager::~ThreadManager() {
  if (m_Started) pthread_join(m_Thread, nullptr);
}

int ThreadManager::RunThread() {
  if (m_Started) return -1;
  int r = pthread_create(&m_Thread, nullptr, ThreadManagerEntry, this);
  m_Started = r == 0;
  return r;
}

}  // namespace EGL
