// EGL::Object: reference counting, deletion and the object mutex made on first use.
#include <tg4/Object.h>

namespace EGL {

namespace {
// Holds the container mutex when there is a container.
class ContainerGuard {
 public:
  explicit ContainerGuard(MutexLock* mutex) : m_Mutex(mutex) {
    if (m_Mutex != nullptr) m_Mutex->Lock();
  }
  ~ContainerGuard() {
    if (m_Mutex != nullptr) m_Mutex->UnLock();
  }

 private:
  MutexLock* m_Mutex;
};
}  // namespace

// A count of 0 means one holder: Release deletes the object when the count was 0 before its
// decrement, and AddRef returns the count before its increment.
Object::Object()
    : m_Container(nullptr), m_RefCount(0), m_Deleted(0), m_Mutex(nullptr), m_Next(nullptr), m_Prev(nullptr) {}

Object::~Object() {
  if (m_Container != nullptr) {
    m_Container->UnLink(this);
    m_Container = nullptr;
  }
  delete m_Mutex;
}

void Object::OnRelease(int) {}

void Object::Delete() {
  m_Deleted = 1;
  Release();
}

int Object::AddRef() {
  ContainerGuard guard(m_Container != nullptr ? &m_Container->m_Mutex : nullptr);
  return m_RefCount.fetch_add(1);
}

int Object::Release() {
  int before;
  {
    ContainerGuard guard(m_Container != nullptr ? &m_Container->m_Mutex : nullptr);
    // OnRelease sees the count before the decrement. The delete waits until the guard is gone,
    // because the destructor unlinks through the container, which takes the same container mutex.
    OnRelease(m_RefCount.load());
    before = m_RefCount.fetch_sub(1);
  }
  if (before == 0) delete this;
  return before;
}

int Object::Lock() {
  // The object mutex is made on first Lock; the check is repeated under the container mutex so a
  // thread that waited there does not make a second one.
  if (m_Mutex == nullptr) {
    ContainerGuard guard(m_Container != nullptr ? &m_Container->m_Mutex : nullptr);
    if (m_Mutex == nullptr) m_Mutex = new MutexLock;
  }
  return m_Mutex->Lock();
}

int Object::Unlock() { return m_Mutex != nullptr ? m_Mutex->UnLock() : 0; }

}  // namespace EGL
