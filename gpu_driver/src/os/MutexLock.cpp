// EGL::MutexLock: the POSIX mutex of every container and object.
#include <tg4/OsLayer.h>

namespace EGL {

MutexLock::MutexLock() {
  pthread_cond_init(&m_Cond, nullptr);
  pthread_mutex_init(&m_Mutex, nullptr);
}

MutexLock::~MutexLock() {
  pthread_cond_destroy(&m_Cond);
  pthread_mutex_destroy(&m_Mutex);
}

int MutexLock::Lock() { return pthread_mutex_lock(&m_Mutex); }
int MutexLock::UnLock() { return pthread_mutex_unlock(&m_Mutex); }

}  // namespace EGL
