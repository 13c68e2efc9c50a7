// OZM::Value::ObjectValues: sorted entry pointers over map-owned memory that never moves.
#include <SparvoJSON/JsonValue.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <tuple>
#include <vector>

#include "json/JsonArena.h"
#include "json/JsonValueKey.h"

namespace OZM {

// A piece of the map's memory; its bytes follow the header.
struct Value::ObjectValues::Chunk {
  Chunk* next;
  size_t size;
  char* bytes() { return reinterpret_cast<char*>(this + 1); }
};

namespace {
static_assert(sizeof(Value::ObjectValues::value_type) % alignof(Value::ObjectValues::value_type) == 0, "slot size");
// Chunks double from the first size up to the largest, so that small containers stay small
// and a huge one does not hold a huge unused tail.
// The first chunk with its header is a 112-byte request, within the smallest malloc bins.
const size_t kFirstChunk = 112 - 2 * sizeof(void*);  // less the chunk header
const size_t kLargestChunk = 16 * 1024;

// Orders of this many bytes and more are mapped pages of their own. Freed into the heap, a
// large block makes malloc merge all its small free blocks and hand the heap top back to the
// system, so the next document would fault every page in again.
const size_t kMappedOrder = 128 * 1024;

size_t OrderBytes(size_t capacity) { return capacity * sizeof(void*); }

typedef Value::ObjectValues::value_type Entry;

// A name's first eight bytes as a number that orders like strcmp, zeros past its end.
uint64_t Prefix(const char* name) {
  uint64_t prefix = 0;
  int i = 0;
  for (; i < 8 && name[i] != '\0'; ++i) prefix = prefix << 8 | static_cast<unsigned char>(name[i]);
  return i == 0 ? 0 : prefix << (8 * (8 - i));
}

struct Keyed {
  uint64_t prefix;
  Entry* entry;
};

// Sorts entries with name keys by name, stably: a radix sort of the names' first eight bytes
// (passes over bytes that all names share are skipped), then the runs of equal first bytes by
// the rest of their names. Linear in the member count for names that differ early. Of each run
// of equal names only the last stays; the others are handed to `drop`. Returns the count kept.
template <typename Drop>
uint32_t SortByName(Entry** order, uint32_t count, Drop drop) {
  std::vector<Keyed> keyed(count);
  std::vector<Keyed> spare(count);
  uint32_t counts[8][256] = {};
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t prefix = Prefix(order[i]->first.c_str());
    keyed[i] = {prefix, order[i]};
    for (int b = 0; b < 8; ++b) ++counts[b][(prefix >> (8 * b)) & 0xFF];
  }
  for (int b = 0; b < 8; ++b) {
    uint32_t* bucket = counts[b];
    if (bucket[(keyed[0].prefix >> (8 * b)) & 0xFF] == count) continue;  // one byte for all
    uint32_t start = 0;
    for (int v = 0; v < 256; ++v) {
      uint32_t n = bucket[v];
      bucket[v] = start;
      start += n;
    }
    for (const Keyed& k : keyed) spare[bucket[(k.prefix >> (8 * b)) & 0xFF]++] = k;
    keyed.swap(spare);
  }
  // Names that go on past the eight bytes still need their rest compared: an insertion sort,
  // as such runs are short.
  auto rest = [](const Keyed& k) { return k.entry->first.c_str() + 8; };
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count;) {
    uint32_t end = i + 1;
    while (end < count && keyed[end].prefix == keyed[i].prefix) ++end;
    bool longer = (keyed[i].prefix & 0xFF) != 0;
    if (longer) {
      for (uint32_t j = i + 1; j < end; ++j) {
        Keyed k = keyed[j];
        uint32_t at = j;
        for (; at > i && strcmp(rest(k), rest(keyed[at - 1])) < 0; --at) keyed[at] = keyed[at - 1];
        keyed[at] = k;
      }
    }
    for (uint32_t j = i; j < end; ++j) {
      if (j + 1 < end && (!longer || strcmp(rest(keyed[j]), rest(keyed[j + 1])) == 0)) {
        drop(keyed[j].entry);
      } else {
        order[kept++] = keyed[j].entry;
      }
    }
    i = end;
  }
  return kept;
}
}  // namespace

// The map's memory, in the room the map keeps for it.
struct Value::ObjectValues::Memory {
  Chunk* chunks = nullptr;  // heap chunks, newest first
  char* next = nullptr;     // free room in the newest chunk
  char* limit = nullptr;
  value_type* freeSlots = nullptr;  // erased entries' storage, reused first
  Arena* arena = nullptr;           // the document the map belongs to, if any
  bool unsorted = false;
  bool heapKeys = false;      // some key owns a heap copy of its text
  bool mapKeys = false;       // some key's text lives in the map's memory
  bool orderMapped = false;   // the order lives in pages of its own
  bool orderInArena = false;  // the order lives in the arena
  bool placed = false;        // the map itself lives in the arena
  value_type* inlineOrder[kInlineOrder];
};

inline Value::ObjectValues::Memory& Value::ObjectValues::memory() {
  return *std::launder(reinterpret_cast<Memory*>(memory_));
}
inline const Value::ObjectValues::Memory& Value::ObjectValues::memory() const {
  return *std::launder(reinterpret_cast<const Memory*>(memory_));
}

Value::ObjectValues::ObjectValues() : order_(nullptr), size_(0), orderCapacity_(kInlineOrder) {
  static_assert(sizeof(Memory) == sizeof(memory_) && alignof(Memory) <= alignof(void*), "room for the memory");
  order_ = (new (memory_) Memory)->inlineOrder;
}

Value::ObjectValues::ObjectValues(const ObjectValues& other) : ObjectValues() { Value::copyTree(other, *this); }

Value::ObjectValues& Value::ObjectValues::operator=(const ObjectValues& other) {
  if (this != &other) {
    ObjectValues copy(other);
    clear();
    Value::copyTree(copy, *this);
  }
  return *this;
}

Value::ObjectValues::~ObjectValues() {
  destroyEntries();
  // A map in the arena lets Destroy() release it, after the map's last use of its room.
  if (memory().arena != nullptr && !memory().placed) memory().arena->release();
}

Value::ObjectValues* Value::ObjectValues::CreateIn(Arena* arena) {
  void* room = arena->allocate(sizeof(ObjectValues), alignof(ObjectValues));
  if (room == nullptr) return nullptr;
  ObjectValues* map = new (room) ObjectValues;
  arena->retain();
  map->memory().arena = arena;
  map->memory().placed = true;
  return map;
}

void Value::ObjectValues::Destroy(ObjectValues* map) {
  if (!map->memory().placed) {
    delete map;
    return;
  }
  // The arena may go with the map's reference: its room must not be touched afterwards.
  Arena* arena = map->memory().arena;
  map->~ObjectValues();
  arena->release();
}

void Value::ObjectValues::adopt(value_type* const* entries, uint32_t count, bool names) {
  if (count == 0) return;
  if (count > kInlineOrder) {
    Memory& m = memory();
    void* room = m.arena != nullptr ? m.arena->allocate(OrderBytes(count), alignof(value_type*)) : nullptr;
    if (room != nullptr) {
      order_ = static_cast<value_type**>(room);
      orderCapacity_ = count;
      m.orderInArena = true;
    } else {
      growOrder(count);
    }
  }
  memcpy(order_, entries, OrderBytes(count));
  size_ = count;
  if (!names) return;
  memory().mapKeys = true;
  for (uint32_t i = 1; i < count; ++i) {
    if (!KeyLess(order_[i - 1]->first, order_[i]->first)) {
      memory().unsorted = true;
      break;
    }
  }
  finishAppending();
}

bool Value::ObjectValues::ownsText(const char* text) const {
  if (memory().arena != nullptr && memory().arena->owns(text)) return true;
  for (Chunk* chunk = memory().chunks; chunk != nullptr; chunk = chunk->next) {
    if (text >= chunk->bytes() && text < chunk->bytes() + chunk->size) return true;
  }
  return false;
}

void Value::ObjectValues::destroyEntries() {
  for (uint32_t i = 0; i < size_; ++i) releaseSlot(order_[i]);
  size_ = 0;
  reset();
}

// Back to the empty state; the entries must be gone.
void Value::ObjectValues::reset() {
  Memory& m = memory();
  // The order of a large container goes first, while the entries' chunks still hold the heap
  // together: freeing a large block next to a large free top makes malloc hand memory back to
  // the system, and the next document would fault all of it in again.
  releaseOrder();
  while (m.chunks != nullptr) {
    Chunk* next = m.chunks->next;
    ::operator delete(m.chunks);
    m.chunks = next;
  }
  m.next = nullptr;
  m.limit = nullptr;
  m.freeSlots = nullptr;
  m.unsorted = false;
  m.heapKeys = false;
  m.mapKeys = false;
}

// Back to the order inside the map.
void Value::ObjectValues::releaseOrder() {
  Memory& m = memory();
  if (order_ == m.inlineOrder) return;
  if (m.orderInArena) {
    m.orderInArena = false;  // freed with the arena
  } else if (m.orderMapped) {
    munmap(order_, OrderBytes(orderCapacity_));
  } else {
    ::operator delete(order_);
  }
  order_ = m.inlineOrder;
  orderCapacity_ = kInlineOrder;
  m.orderMapped = false;
}

void Value::ObjectValues::clear() { destroyEntries(); }

// Destroys the entry and keeps its storage for the next one. A key text in the map's memory
// stays there until the map goes. Only a map holding both kinds of key text searches its
// chunks to tell them apart.
void Value::ObjectValues::releaseSlot(value_type* entry) {
  Memory& m = memory();
  CZString& key = const_cast<CZString&>(entry->first);
  if (key.cstr_ != nullptr) {
    if (!m.heapKeys || (m.mapKeys && ownsText(key.cstr_))) {
      key.cstr_ = nullptr;
    } else {
      key.~CZString();
    }
  }
  // A key without text and a value that owns nothing have nothing to release.
  Value& value = entry->second;
  if (value.type_ == stringValue || value.type_ == arrayValue || value.type_ == objectValue || value.type_ > objectValue) {
    value.~Value();
  }
  *reinterpret_cast<value_type**>(entry) = m.freeSlots;
  m.freeSlots = entry;
}

Value::ObjectValues::value_type** Value::ObjectValues::lowerBound(const key_type& key) const {
  value_type** first = order_;
  if (key.c_str() == nullptr) {
    // Arrays without holes hold index i at position i.
    int index = key.getIndex();
    if (index >= 0 && static_cast<uint32_t>(index) < size_ && order_[index]->first.c_str() == nullptr &&
        order_[index]->first.getIndex() == index) {
      return order_ + index;
    }
  }
  size_t count = size_;
  while (count > 0) {
    size_t half = count / 2;
    value_type** middle = first + half;
    if (KeyLess((*middle)->first, key)) {
      first = middle + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

Value::ObjectValues::value_type** Value::ObjectValues::findEntry(const key_type& key) const {
  value_type** it = lowerBound(key);
  value_type** end = order_ + size_;
  return it != end && KeyEqual((*it)->first, key) ? it : end;
}

Value::ObjectValues::const_iterator Value::ObjectValues::upper_bound(const key_type& key) const {
  value_type** it = lowerBound(key);
  if (it != order_ + size_ && KeyEqual((*it)->first, key)) ++it;
  return const_iterator(it);
}

Value::ObjectValues::iterator Value::ObjectValues::erase(const_iterator position) {
  size_t at = static_cast<size_t>(position.at_ - order_);
  releaseSlot(order_[at]);
  memmove(order_ + at, order_ + at + 1, sizeof(value_type*) * (size_ - at - 1));
  --size_;
  return iterator(order_ + at);
}

void* Value::ObjectValues::allocate(size_t bytes, size_t alignment) {
  Memory& m = memory();
  if (m.arena != nullptr) {
    void* room = m.arena->allocate(bytes, alignment);
    if (room != nullptr) return room;
  }
  static_assert(sizeof(Chunk) == 2 * sizeof(void*), "chunk header");
  uintptr_t at = (reinterpret_cast<uintptr_t>(m.next) + alignment - 1) & ~(uintptr_t(alignment) - 1);
  if (at + bytes > reinterpret_cast<uintptr_t>(m.limit)) {
    size_t size = m.chunks == nullptr ? kFirstChunk : std::min(m.chunks->size * 2, kLargestChunk);
    addChunk(std::max(size, bytes + alignment));
    at = (reinterpret_cast<uintptr_t>(m.next) + alignment - 1) & ~(uintptr_t(alignment) - 1);
  }
  m.next = reinterpret_cast<char*>(at + bytes);
  return reinterpret_cast<void*>(at);
}

Value::ObjectValues::value_type* Value::ObjectValues::allocateSlot() {
  Memory& m = memory();
  if (m.freeSlots != nullptr) {
    value_type* slot = m.freeSlots;
    m.freeSlots = *reinterpret_cast<value_type**>(slot);
    return slot;
  }
  return static_cast<value_type*>(allocate(sizeof(value_type), alignof(value_type)));
}

// Leaves the map as it was when memory runs out: the heap allocation then fails the way every
// other allocation of the library does.
void Value::ObjectValues::growOrder(size_type minimum) {
  if (minimum <= orderCapacity_) return;
  const size_type kMostEntries = UINT32_MAX;
  size_type capacity = std::min(std::max<size_type>(minimum, size_type(orderCapacity_) * 2), kMostEntries);
  void* grown = nullptr;
  bool mapped = false;
  if (OrderBytes(capacity) >= kMappedOrder) {
    const size_t kPage = 4096;
    capacity = std::min((OrderBytes(capacity) + kPage - 1) / kPage * kPage / sizeof(void*), kMostEntries);
    if (memory().orderMapped) {
      grown = mremap(order_, OrderBytes(orderCapacity_), OrderBytes(capacity), MREMAP_MAYMOVE);
      if (grown != MAP_FAILED) {
        order_ = static_cast<value_type**>(grown);
        orderCapacity_ = static_cast<uint32_t>(capacity);
        return;
      }
    } else {
      grown = mmap(nullptr, OrderBytes(capacity), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    mapped = grown != MAP_FAILED;
    if (!mapped) grown = nullptr;
  }
  if (grown == nullptr) grown = ::operator new(OrderBytes(capacity));
  memcpy(grown, order_, OrderBytes(size_));
  releaseOrder();
  order_ = static_cast<value_type**>(grown);
  orderCapacity_ = static_cast<uint32_t>(capacity);
  memory().orderMapped = mapped;
}

void Value::ObjectValues::reserve(size_type count) {
  growOrder(count);
  // A fresh map takes the memory for its entries in one piece, up to the largest chunk.
  size_t bytes = sizeof(value_type) * count;
  if (memory().chunks == nullptr && size_ == 0 && bytes > kFirstChunk) addChunk(std::min(bytes, kLargestChunk));
}

void Value::ObjectValues::addChunk(size_t size) {
  Memory& m = memory();
  Chunk* chunk = static_cast<Chunk*>(::operator new(sizeof(Chunk) + size));
  chunk->next = m.chunks;
  chunk->size = size;
  m.chunks = chunk;
  m.next = chunk->bytes();
  m.limit = m.next + size;
}

Value& Value::ObjectValues::insertAt(value_type** position, const key_type& key, bool keyInMap) {
  size_t at = static_cast<size_t>(position - order_);
  if (size_ == orderCapacity_) growOrder(size_type(size_) + 1);
  value_type* entry = allocateSlot();
  if (key.c_str() == nullptr || !keyInMap) {
    new (entry) value_type(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
    if (key.c_str() != nullptr && entry->first.index_ == CZString::ownName) memory().heapKeys = true;
  } else {
    size_t length = strlen(key.c_str());
    char* text = static_cast<char*>(allocate(length + 1, 1));
    memcpy(text, key.c_str(), length + 1);
    memory().mapKeys = true;
    new (entry) value_type(std::piecewise_construct, std::forward_as_tuple(text, CZString::MapText()),
                           std::forward_as_tuple());
  }
  memmove(order_ + at + 1, order_ + at, sizeof(value_type*) * (size_ - at));
  order_[at] = entry;
  ++size_;
  return entry->second;
}

Value& Value::ObjectValues::findOrInsert(const key_type& key) {
  if (size_ == 0 || KeyLess(order_[size_ - 1]->first, key)) return insertAt(order_ + size_, key, false);
  value_type** it = lowerBound(key);
  if (it != order_ + size_ && KeyEqual((*it)->first, key)) return (*it)->second;
  return insertAt(it, key, false);
}

void Value::ObjectValues::finishAppending() {
  if (!memory().unsorted) return;
  memory().unsorted = false;
  auto less = [](const value_type* a, const value_type* b) { return KeyLess(a->first, b->first); };
  if (size_ <= 24) {
    // Objects are mostly small: an in-place insertion sort, stable like the general one.
    for (uint32_t i = 1; i < size_; ++i) {
      value_type* entry = order_[i];
      uint32_t j = i;
      for (; j > 0 && less(entry, order_[j - 1]); --j) order_[j] = order_[j - 1];
      order_[j] = entry;
    }
  } else {
    size_ = SortByName(order_, size_, [this](value_type* entry) { releaseSlot(entry); });
    return;
  }
  // Of a run of equal names the last appended wins, as if each had replaced the one before.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < size_; ++i) {
    if (i + 1 < size_ && KeyEqual(order_[i]->first, order_[i + 1]->first)) {
      releaseSlot(order_[i]);
      continue;
    }
    order_[kept++] = order_[i];
  }
  size_ = kept;
}

}  // namespace OZM
