// Exported helpers kept for the outside libraries; nothing inside the driver uses them.
#include <cstdlib>

#include <tg4/OsLayer.h>

namespace EGL {

AtomicCounter::AtomicCounter(int32_t value) : m_Value(value) {}
int AtomicCounter::increase() { return 0; }
int AtomicCounter::decrease() { return 0; }
int GetKey() { return 0; }
Crash::Crash() {}
Crash::~Crash() {}

}  // namespace EGL

extern "C" {

void* my_malloc(size_t size) { return malloc(size); }
void my_free(void* pointer) { free(pointer); }

void linked_list_init(void** node) {
  if (node == nullptr) return;
  node[0] = node;
  node[1] = node;
}

// Inserts `added` between `node` and its next node.
void linked_list_add_next(void** node, void** added) {
  if (node == nullptr || added == nullptr) return;
  void** next = static_cast<void**>(node[1]);
  added[0] = node;
  added[1] = next;
  if (next != nullptr) next[0] = added;
  node[1] = added;
}

// Inserts `added` between the previous node of `node` and `node`.
void linked_list_add_prev(void** node, void** added) {
  if (node == nullptr || added == nullptr) return;
  void** prev = static_cast<void**>(node[0]);
  added[0] = prev;
  added[1] = node;
  if (prev != nullptr) prev[1] = added;
  node[0] = added;
}
}
