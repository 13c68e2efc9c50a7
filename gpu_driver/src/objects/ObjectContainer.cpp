// EGL::ObjectContainer: the list of every object of one kind, most recent first.
#include <tg4/Object.h>

namespace EGL {

ObjectContainer::ObjectContainer() : m_Head(nullptr) {}

ObjectContainer::~ObjectContainer() { ReleaseAll(); }

Object* ObjectContainer::Create() {
  Object* object = NewObject();
  if (object != nullptr) Link(object);
  return object;
}

// New objects go to the head, so the list runs newest first; every non-null object links and gets
// 1.
int ObjectContainer::Link(Object* object) {
  if (object == nullptr) return 0;
  m_Mutex.Lock();
  object->m_Prev = nullptr;
  object->m_Container = this;
  object->m_Next = m_Head;
  if (m_Head != nullptr) m_Head->m_Prev = object;
  m_Head = object;
  m_Mutex.UnLock();
  return 1;
}

// A non-head object is cut out only through its own m_Prev and m_Next, so it must be in this list.
void ObjectContainer::UnLink(Object* object) {
  if (object == nullptr) return;
  m_Mutex.Lock();
  if (object == m_Head) {
    m_Head = object->m_Next;
    if (m_Head != nullptr) m_Head->m_Prev = nullptr;
  } else {
    if (object->m_Prev != nullptr) object->m_Prev->m_Next = object->m_Next;
    if (object->m_Next != nullptr) object->m_Next->m_Prev = object->m_Prev;
    object->m_Prev = object->m_Next = nullptr;
  }
  m_Mutex.UnLock();
}

int ObjectContainer::IsValidObject(const Object* object) const {
  if (object == nullptr) return 0;
  for (const Object* o = m_Head; o != nullptr; o = o->m_Next)
    if (o == object) return 1;
  return 0;
}

// Each Release either deletes the head, whose destructor unlinks it, or only lowers its count, so
// the head is released until it goes: an object with count 2 is released three times.
void ObjectContainer::ReleaseAll() {
  while (m_Head != nullptr) m_Head->Release();
}

}  // namespace EGL
