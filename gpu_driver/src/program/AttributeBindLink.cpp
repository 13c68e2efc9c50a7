// EGL::AttributeBindLink: the attribute bindings of a program, in the order they were made.
#include <cstdlib>
#include <cstring>
#include <new>

#include <tg4/Program.h>

namespace EGL {

// The name is copied, so the caller's string may go after the call.
AttributeBindLink::AttributeBindLink(uint32_t index, const char* name)
    : m_pNext(nullptr), m_Index(index), m_pName(name != nullptr ? strdup(name) : nullptr) {}

AttributeBindLink::~AttributeBindLink() {
  // Iterative, so a long list cannot exhaust the stack.
  AttributeBindLink* node = m_pNext;
  m_pNext = nullptr;
  while (node != nullptr) {
    AttributeBindLink* next = node->m_pNext;
    // Each node's link is cut before its delete, so its own destructor frees only its name.
    node->m_pNext = nullptr;
    delete node;
    node = next;
  }
  free(m_pName);
}

void AttributeBindLink::Add(uint32_t index, const char* name) {
  AttributeBindLink* last = this;
  while (last->m_pNext != nullptr) last = last->m_pNext;
  // Duplicates are kept in call order; when allocation fails the list stays as it was.
  last->m_pNext = new (std::nothrow) AttributeBindLink(index, name);
}

int AttributeBindLink::GetCount() const {
  int count = 0;
  for (const AttributeBindLink* node = this; node != nullptr; node = node->m_pNext) ++count;
  return count;
}

// A null map gets a malloc'd array of GetCount entries that the caller frees; a given map must
// hold that many. Names point into the list's own strings, so the map holds only while the list
// lives.
_zq_tg4_attribute_mapping_* AttributeBindLink::GetAttributeMap(_zq_tg4_attribute_mapping_* map) const {
  if (map == nullptr)
    map = static_cast<_zq_tg4_attribute_mapping_*>(malloc(sizeof(_zq_tg4_attribute_mapping_) * GetCount()));
  if (map == nullptr) return nullptr;
  int i = 0;
  for (const AttributeBindLink* node = this; node != nullptr; node = node->m_pNext, ++i) {
    map[i].index = node->m_Index;
    map[i].name = node->m_pName;
  }
  return map;
}

}  // namespace EGL
