// EGL::NamedObject: an object with a GL name bound in its container's table.
#include <tg4/Object.h>

namespace EGL {

NamedObject::NamedObject() : m_Name(kNoName) {}

// Only a binding that still maps to this object is removed: a name rebound to another
// object belongs to that object.
void NamedObject::Unbind() {
  auto* container = static_cast<NamedObjectContainer*>(m_Container);
  if (container == nullptr || m_Name == kNoName) return;
  if (named_hash_list_get_data(container->m_Table, m_Name, 0) == this)
    named_hash_list_get_data(container->m_Table, m_Name, 1);
  m_Name = kNoName;
}

NamedObject::~NamedObject() {
  Unbind();
  // Unlink while still a named object, so the container sees what it linked.
  if (m_Container != nullptr) {
    m_Container->UnLink(this);
    m_Container = nullptr;
  }
}

void NamedObject::Delete() {
  Unbind();
  Object::Delete();
}

void NamedObject::SetName(uint32_t name) {
  // A renamed object must not stay reachable under its old name.
  if (name != m_Name) Unbind();
  m_Name = name;
  if (m_Container != nullptr && name != kNoName) static_cast<NamedObjectContainer*>(m_Container)->SetObject(name, this);
}

}  // namespace EGL
