// EGL::NamedObjectContainer: a container whose objects are found by GL name.
#include <tg4/Object.h>

namespace EGL {

// The table is made with the container and holds the name-to-object map that NamedObject::Unbind
// and SetName look up.
NamedObjectContainer::NamedObjectContainer() : m_Table(named_hash_list_create()) {}

// The objects go first: each one's destructor still consults the table.
NamedObjectContainer::~NamedObjectContainer() {
  ReleaseAll();
  named_hash_list_destroy(m_Table, nullptr, nullptr);
  m_Table = nullptr;
}

// The object is named before it is linked, so Link can refuse a name the table already maps; on
// refusal the Release deletes the object, as nothing else holds it yet, and null is returned.
NamedObject* NamedObjectContainer::Create(uint32_t name) {
  auto* object = static_cast<NamedObject*>(NewObject());
  if (object == nullptr) return nullptr;
  object->SetName(name);
  if (!Link(object)) {
    object->Release();
    return nullptr;
  }
  return object;
}

int NamedObjectContainer::Link(Object* base) {
  auto* object = static_cast<NamedObject*>(base);
  if (object == nullptr || m_Table == nullptr) return 0;
  // An unnamed object takes an unused name from the table; a name already mapped to any object
  // makes Link return 0 with the table unchanged.
  if (object->m_Name == NamedObject::kNoName) {
    object->m_Name = named_hash_list_get_unused_name(m_Table);
  } else if (named_hash_list_get_data(m_Table, object->m_Name, 0) != nullptr) {
    return 0;
  }
  m_Mutex.Lock();
  named_hash_list_set_data(m_Table, object->m_Name, object);
  m_Mutex.UnLock();
  return ObjectContainer::Link(object);
}

void NamedObjectContainer::UnLink(Object* base) {
  auto* object = static_cast<NamedObject*>(base);
  if (object == nullptr) return;
  m_Mutex.Lock();
  // Only an entry that still maps to this object is dropped, the same rule as NamedObject::Unbind,
  // where a third argument of 1 removes the entry.
  if (object->m_Name != NamedObject::kNoName && named_hash_list_get_data(m_Table, object->m_Name, 0) == object)
    named_hash_list_get_data(m_Table, object->m_Name, 1);
  m_Mutex.UnLock();
  ObjectContainer::UnLink(object);
}

NamedObject* NamedObjectContainer::GetObject(uint32_t name, hash_bool_t remove) {
  return static_cast<NamedObject*>(named_hash_list_get_data(m_Table, name, remove));
}

// The mapping is overwritten without unbinding the object's previous name; NamedObject::SetName
// unbinds before it calls this.
int NamedObjectContainer::SetObject(uint32_t name, NamedObject* object) {
  if (object == nullptr) return 0;
  object->m_Name = name;
  named_hash_list_set_data(m_Table, name, object);
  return 1;
}

int NamedObjectContainer::IsValidName(uint32_t name) {
  // Name 0 is never valid, whatever the table holds.
  if (name == 0) return 0;
  return named_hash_list_get_data(m_Table, name, 0) != nullptr ? 1 : 0;
}

uint32_t NamedObjectContainer::GetUnusedName() { return named_hash_list_get_unused_name(m_Table); }

int NamedObjectContainer::GetUnusedNameList(int count, uint32_t* names) {
  return named_hash_list_get_unused_names(m_Table, count, names);
}

}  // namespace EGL
