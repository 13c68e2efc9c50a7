// OZM::Value::ObjectValues: sorted entry pointers over map-owned memory that never moves.
#include <SparvoJSON/JsonValue.h>

#include <sys/mman.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <tuple>

#include "json/JsonArena.h"
#include "json/JsonNameSort.inc"
#include "json/JsonPages.h"
#include "json/JsonValueKey.h"

namespace OZM {

// A piece of the map's memory; its bytes follow the header. The newest chunk's `used` marks
// where the map's next allocation goes.
struct Value::ObjectValues::Chunk {
  Chunk* next;
  size_t size;
  size_t used;
  char* bytes() { return reinterpret_cast<char*>(this + 1); }
};

namespace {
static_assert(sizeof(Value::ObjectValues::value_type) % alignof(Value::ObjectValues::value_type) == 0, "slot size");
// Chunks double from the first size up to the largest, so that small containers stay small
// and a huge one does not hold a huge unused tail.
// The first chunk with its header is a 112-byte request, within the smallest malloc bins.
const size_t kFirstChunk = 112 - 3 * sizeof(void*);  // less the chunk header
const size_t kLargestChunk = 16 * 1024;

// Orders of this many bytes and more are mapped pages of their own. Freed into the heap, a
// large block makes malloc merge all its small free blocks and hand the heap top back to the
// system, so the next document would fault every page in again.
const size_t kMappedOrder = 128 * 1024;
// Orders up to this many bytes come from the map's own memory.
const size_t kSmallOrder = 4 * sizeof(void*);

size_t OrderBytes(size_t capacity) { return capacity * sizeof(void*); }

}  // namespace

// The map's memory, in the room the map keeps for it: two words, kept small as a parsed
// document holds a map for every object in it. Both point at memory aligned to eight bytes at
// least, so their low bits hold the map's flags.
struct Value::ObjectValues::Memory {
  // The document a map placed in its arena belongs to (it then takes all its memory from
  // there), or the newest of the map's heap chunks.
  uintptr_t home = 0;
  uintptr_t spare = 0;  // erased entries' storage, reused first

  static const uintptr_t kPlaced = 1, kOrderMapped = 2, kOrderInMap = 4;  // in home
  static const uintptr_t kHeapKeys = 1, kMapKeys = 2;                     // in spare
  static const uintptr_t kFlags = 7;

  Arena* arena() const { return (home & kPlaced) != 0 ? reinterpret_cast<Arena*>(home & ~kFlags) : nullptr; }
  Chunk* chunks() const { return (home & kPlaced) != 0 ? nullptr : reinterpret_cast<Chunk*>(home & ~kFlags); }
  value_type* freeSlots() const { return reinterpret_cast<value_type*>(spare & ~kFlags); }
  void place(Arena* arena) { home = reinterpret_cast<uintptr_t>(arena) | kPlaced; }
  void setChunks(Chunk* chunk) { home = reinterpret_cast<uintptr_t>(chunk) | (home & kFlags); }
  void setFreeSlots(value_type* slot) { spare = reinterpret_cast<uintptr_t>(slot) | (spare & kFlags); }

  bool placed() const { return (home & kPlaced) != 0; }
  bool orderMapped() const { return (home & kOrderMapped) != 0; }  // the order lives in pages of its own
  bool orderInMap() const { return (home & kOrderInMap) != 0; }    // in the map's memory (chunks or arena)
  bool heapKeys() const { return (spare & kHeapKeys) != 0; }       // some key owns a heap copy of its text
  bool mapKeys() const { return (spare & kMapKeys) != 0; }         // some key's text lives in the map's memory
  void setOrderMapped(bool on) { Set(home, kOrderMapped, on); }
  void setOrderInMap(bool on) { Set(home, kOrderInMap, on); }
  void setHeapKeys(bool on) { Set(spare, kHeapKeys, on); }
  void setMapKeys(bool on) { Set(spare, kMapKeys, on); }
  static void Set(uintptr_t& word, uintptr_t flag, bool on) { word = on ? word | flag : word & ~flag; }
};

inline Value::ObjectValues::Memory& Value::ObjectValues::memory() {
  return *std::launder(reinterpret_cast<Memory*>(mMemory));
}
inline const Value::ObjectValues::Memory& Value::ObjectValues::memory() const {
  return *std::launder(reinterpret_cast<const Memory*>(mMemory));
}

Value::ObjectValues::ObjectValues() : mOrder(nullptr), mSize(0), mOrderCapacity(0) {
  static_assert(sizeof(Memory) == sizeof(mMemory) && alignof(Memory) <= alignof(void*), "room for the memory");
  static_assert(alignof(value_type) >= 8 && alignof(Chunk) >= 8, "flags in the low bits");
  new (mMemory) Memory;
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
}

Value::ObjectValues* Value::ObjectValues::CreateIn(Arena* arena) {
  void* room = arena->allocate(sizeof(ObjectValues), alignof(ObjectValues));
  if (room == nullptr) return nullptr;
  ObjectValues* map = new (room) ObjectValues;
  arena->retain();
  map->memory().place(arena);
  return map;
}

void Value::ObjectValues::Destroy(ObjectValues* map) {
  if (!map->memory().placed()) {
    delete map;
    return;
  }
  // The arena may go with the map's reference: its room must not be touched afterwards.
  Arena* arena = map->memory().arena();
  map->~ObjectValues();
  arena->release();
}

void Value::ObjectValues::DestroyReleased(ObjectValues* map) {
  // A read map's keys go with its memory, so nothing is left to walk; another map's keys may
  // own their texts. A read map in its document's arena holds nothing but its reference.
  if (map->packed()) {
    if (map->memory().placed()) {
      map->memory().arena()->release();
      return;
    }
    map->mSize = 0;
  }
  Destroy(map);
}

namespace namesort {
uint32_t SortMany(Entry* entries, uint32_t count, Entry* room, Drop drop) {
  return NameSort<Drop>(entries, count, room, drop).sort();
}

uint32_t SortFewNames(Entry** order, uint32_t count, Drop drop) { return SortFew(order, count, drop); }
}  // namespace namesort

bool Value::ObjectValues::adopt(value_type* entries, uint32_t count, OrderHint* hint) {
  if (count == 0) return true;
  // The room is asked for before anything moves, so that without it the entries stay whole.
  value_type* room = static_cast<value_type*>(tryAllocate(sizeof(value_type) * count, alignof(value_type)));
  if (room == nullptr) return false;
  // Documents repeat the shapes of their small objects: names read from the same texts in the
  // same places order as they did the last time.
  static_assert(OrderHint::kMost == namesort::kFewEntries, "hints cover the few");
  OrderHint::Slot* slot = nullptr;
  if (hint != nullptr && count > 1 && count <= OrderHint::kMost) {
    slot = &hint->slots[((reinterpret_cast<uintptr_t>(entries[0].first.c_str()) >> 3) ^ count) & 3];
    bool same = slot->count == count;
    for (uint32_t i = 0; same && i < count; ++i) same = entries[i].first.c_str() == slot->names[i];
    if (same) {
      for (uint32_t i = 0; i < count; ++i)
        memcpy(static_cast<void*>(room + i), entries + slot->order[i], sizeof(value_type));
      place(room, count);
      return true;
    }
  }
  uint32_t sorted = 1;
  while (sorted < count && KeyLess(entries[sorted - 1].first, entries[sorted].first)) ++sorted;
  // A name read again replaces the earlier member, whose value goes here.
  namesort::Drop drop = [](value_type* entry) {
    if (entry->second.ownsPayload()) entry->second.~Value();
  };
  if (sorted == count) {
    memcpy(static_cast<void*>(room), entries, sizeof(value_type) * count);
    if (slot != nullptr) {
      for (uint32_t i = 0; i < count; ++i) slot->order[i] = static_cast<unsigned char>(i);
    }
  } else if (count > namesort::kFewEntries) {
    count = namesort::SortMany(entries, count, room, drop);
  } else {
    // A few entries are sorted by pointer where they are, then moved in that order.
    value_type* order[namesort::kFewEntries];
    for (uint32_t i = 0; i < count; ++i) order[i] = entries + i;
    uint32_t kept = namesort::SortFewNames(order, count, drop);
    for (uint32_t i = 0; i < kept; ++i) memcpy(static_cast<void*>(room + i), order[i], sizeof(value_type));
    // An order that dropped a repeated name is not kept: the hint knows only whole ones.
    if (slot != nullptr && kept != count) slot = nullptr;
    for (uint32_t i = 0; slot != nullptr && i < count; ++i)
      slot->order[i] = static_cast<unsigned char>(order[i] - entries);
    count = kept;
  }
  if (slot != nullptr) {
    slot->count = count;
    for (uint32_t i = 0; i < count; ++i) slot->names[i] = entries[i].first.c_str();
  }
  place(room, count);
  return true;
}

// The room, holding `count` sorted entries, as the map's content.
void Value::ObjectValues::place(value_type* room, uint32_t count) {
  mEntries = room;
  mSize = count;
  mOrderCapacity = 0;  // the mark of a read map
  memory().setOrderInMap(true);
  memory().setMapKeys(true);
}

void Value::ObjectValues::unpack() {
  if (!packed()) return;
  value_type* entries = mEntries;
  uint32_t size = mSize;
  mOrder = nullptr;
  mSize = 0;
  memory().setOrderInMap(false);
  growOrder(size);
  for (uint32_t i = 0; i < size; ++i) mOrder[i] = entries + i;
  mSize = size;
}

bool Value::ObjectValues::ownsText(const char* text) const {
  if (memory().arena() != nullptr && memory().arena()->owns(text)) return true;
  for (Chunk* chunk = memory().chunks(); chunk != nullptr; chunk = chunk->next) {
    if (text >= chunk->bytes() && text < chunk->bytes() + chunk->size) return true;
  }
  return false;
}

void Value::ObjectValues::destroyEntries() {
  if (packed()) {
    // Keys and storage of a read map go with its memory; only the values may own more.
    for (uint32_t i = 0; i < mSize; ++i) {
      if (mEntries[i].second.ownsPayload()) mEntries[i].second.~Value();
    }
  } else {
    for (uint32_t i = 0; i < mSize; ++i) releaseSlot(mOrder[i]);
  }
  mSize = 0;
  reset();
}

// Back to the empty state; the entries must be gone.
void Value::ObjectValues::reset() {
  Memory& m = memory();
  // The order of a large container goes first, while the entries' chunks still hold the heap
  // together: freeing a large block next to a large free top makes malloc hand memory back to
  // the system, and the next document would fault all of it in again.
  releaseOrder();
  while (m.chunks() != nullptr) {
    Chunk* next = m.chunks()->next;
    ::operator delete(m.chunks());
    m.setChunks(next);
  }
  m.setFreeSlots(nullptr);
  m.setHeapKeys(false);
  m.setMapKeys(false);
}

// Back to no order at all.
void Value::ObjectValues::releaseOrder() {
  Memory& m = memory();
  if (mOrder == nullptr) return;
  if (m.orderMapped()) {
    munmap(mOrder, OrderBytes(mOrderCapacity));
  } else if (!m.orderInMap()) {  // one in the map's memory goes with it
    ::operator delete(mOrder);
  }
  mOrder = nullptr;
  mOrderCapacity = 0;
  m.setOrderMapped(false);
  m.setOrderInMap(false);
}

void Value::ObjectValues::clear() { destroyEntries(); }

// Destroys the entry and keeps its storage for the next one. A key text in the map's memory
// stays there until the map goes. Only a map holding both kinds of key text searches its
// chunks to tell them apart.
void Value::ObjectValues::releaseSlot(value_type* entry) {
  Memory& m = memory();
  CZString& key = const_cast<CZString&>(entry->first);
  if (key.c_str() != nullptr) {
    if (!m.heapKeys() || (m.mapKeys() && ownsText(key.c_str()))) {
      key.mKey = CZString::Index(0);
    } else {
      key.~CZString();
    }
  }
  // A key without text and a value that owns nothing have nothing to release.
  if (entry->second.ownsPayload()) entry->second.~Value();
  *reinterpret_cast<value_type**>(entry) = m.freeSlots();
  m.setFreeSlots(entry);
}

size_t Value::ObjectValues::lowerBound(const key_type& key) const {
  if (key.c_str() == nullptr) {
    // Arrays without holes hold index i at position i.
    int index = key.getIndex();
    if (index >= 0 && static_cast<uint32_t>(index) < mSize) {
      const CZString& there = entryAt(static_cast<size_t>(index))->first;
      if (there.c_str() == nullptr && there.getIndex() == index) return static_cast<size_t>(index);
    }
  }
  auto search = [&](auto entry) {
    size_t first = 0;
    size_t count = mSize;
    while (count > 0) {
      size_t half = count / 2;
      size_t middle = first + half;
      if (KeyLess(entry(middle)->first, key)) {
        first = middle + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    return first;
  };
  if (packed()) return search([this](size_t i) { return mEntries + i; });
  return search([this](size_t i) { return mOrder[i]; });
}

size_t Value::ObjectValues::findEntry(const key_type& key) const {
  size_t at = lowerBound(key);
  return at != mSize && KeyEqual(entryAt(at)->first, key) ? at : mSize;
}

Value::ObjectValues::const_iterator Value::ObjectValues::upper_bound(const key_type& key) const {
  size_t at = lowerBound(key);
  if (at != mSize && KeyEqual(entryAt(at)->first, key)) ++at;
  return this->at(at);
}

Value::ObjectValues::iterator Value::ObjectValues::erase(const_iterator position) {
  size_t at = static_cast<size_t>(position.mAt - begin().mAt) / position.mStep;
  unpack();
  releaseSlot(mOrder[at]);
  memmove(mOrder + at, mOrder + at + 1, sizeof(value_type*) * (mSize - at - 1));
  --mSize;
  return this->at(at);
}

void* Value::ObjectValues::allocate(size_t bytes, size_t alignment) {
  void* room = tryAllocate(bytes, alignment);
  if (room == nullptr) throw std::bad_alloc();
  return room;
}

void* Value::ObjectValues::tryAllocate(size_t bytes, size_t alignment) {
  Memory& m = memory();
  if (m.placed()) return m.arena()->allocate(bytes, alignment);
  Chunk* chunk = m.chunks();
  uintptr_t at = 0;
  if (chunk != nullptr) {
    at = (reinterpret_cast<uintptr_t>(chunk->bytes() + chunk->used) + alignment - 1) & ~(uintptr_t(alignment) - 1);
  }
  if (chunk == nullptr || at + bytes > reinterpret_cast<uintptr_t>(chunk->bytes() + chunk->size)) {
    size_t size = chunk == nullptr ? kFirstChunk : std::min(chunk->size * 2, kLargestChunk);
    if (!addChunk(std::max(size, bytes + alignment))) return nullptr;
    chunk = m.chunks();
    at = (reinterpret_cast<uintptr_t>(chunk->bytes()) + alignment - 1) & ~(uintptr_t(alignment) - 1);
  }
  chunk->used = at + bytes - reinterpret_cast<uintptr_t>(chunk->bytes());
  return reinterpret_cast<void*>(at);
}

Value::ObjectValues::value_type* Value::ObjectValues::allocateSlot() {
  Memory& m = memory();
  if (m.freeSlots() != nullptr) {
    value_type* slot = m.freeSlots();
    m.setFreeSlots(*reinterpret_cast<value_type**>(slot));
    return slot;
  }
  return static_cast<value_type*>(allocate(sizeof(value_type), alignof(value_type)));
}

// Leaves the map as it was when memory runs out: the heap allocation then fails the way every
// other allocation of the library does.
void Value::ObjectValues::growOrder(size_type minimum) {
  if (minimum <= mOrderCapacity) return;
  const size_type kMostEntries = UINT32_MAX;
  size_type capacity = std::min(std::max<size_type>({minimum, size_type(mOrderCapacity) * 2, 2}), kMostEntries);
  void* grown = nullptr;
  bool mapped = false;
  bool inMap = false;
  if (OrderBytes(capacity) <= kSmallOrder) {
    // The order of a small map comes from its own memory, beside its entries.
    grown = allocate(OrderBytes(capacity), alignof(value_type*));
    inMap = true;
  } else if (OrderBytes(capacity) >= kMappedOrder) {
    const size_t kPage = 4096;
    capacity = std::min((OrderBytes(capacity) + kPage - 1) / kPage * kPage / sizeof(void*), kMostEntries);
    if (memory().orderMapped()) {
      grown = RemapPages(mOrder, OrderBytes(mOrderCapacity), OrderBytes(capacity));
      if (grown != nullptr) {
        mOrder = static_cast<value_type**>(grown);
        mOrderCapacity = static_cast<uint32_t>(capacity);
        return;
      }
    } else {
      grown = mmap(nullptr, OrderBytes(capacity), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    mapped = grown != MAP_FAILED;
    if (!mapped) grown = nullptr;
  }
  if (grown == nullptr) grown = ::operator new(OrderBytes(capacity));
  if (mSize != 0) memcpy(grown, mOrder, OrderBytes(mSize));
  releaseOrder();
  mOrder = static_cast<value_type**>(grown);
  mOrderCapacity = static_cast<uint32_t>(capacity);
  memory().setOrderMapped(mapped);
  memory().setOrderInMap(inMap);
}

void Value::ObjectValues::reserve(size_type count) {
  unpack();
  growOrder(count);
  // A fresh map takes the memory for its entries in one piece, up to the largest chunk.
  size_t bytes = sizeof(value_type) * count;
  if (!memory().placed() && memory().chunks() == nullptr && mSize == 0 && bytes > kFirstChunk &&
      !addChunk(std::min(bytes, kLargestChunk)))
    throw std::bad_alloc();
}

bool Value::ObjectValues::addChunk(size_t size) {
  Memory& m = memory();
  Chunk* chunk = static_cast<Chunk*>(::operator new(sizeof(Chunk) + size, std::nothrow));
  if (chunk == nullptr) return false;
  chunk->next = m.chunks();
  chunk->size = size;
  chunk->used = 0;
  m.setChunks(chunk);
  return true;
}

Value& Value::ObjectValues::insertAt(size_t at, const key_type& key, bool keyInMap) {
  unpack();
  if (mSize == mOrderCapacity) growOrder(size_type(mSize) + 1);
  value_type* entry = allocateSlot();
  if (key.c_str() == nullptr || !keyInMap) {
    new (entry) value_type(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
    if (key.c_str() != nullptr && entry->first.getIndex() == CZString::ownName) memory().setHeapKeys(true);
  } else {
    size_t length = strlen(key.c_str());
    char* text = static_cast<char*>(allocate(length + 1, 1));
    memcpy(text, key.c_str(), length + 1);
    memory().setMapKeys(true);
    new (entry)
        value_type(std::piecewise_construct, std::forward_as_tuple(text, CZString::MapText()), std::forward_as_tuple());
  }
  if (key.c_str() != nullptr && entry->first.c_str() == nullptr) {
    // The key's copy found no memory, or none at an address a key can hold: a member without
    // a name would read as an index. It fails as every other allocation of the map does.
    entry->~value_type();
    *reinterpret_cast<value_type**>(entry) = memory().freeSlots();
    memory().setFreeSlots(entry);
    throw std::bad_alloc();
  }
  memmove(mOrder + at + 1, mOrder + at, sizeof(value_type*) * (mSize - at));
  mOrder[at] = entry;
  ++mSize;
  return entry->second;
}

Value& Value::ObjectValues::findOrInsert(const key_type& key) {
  if (mSize == 0 || KeyLess(entryAt(mSize - 1)->first, key)) return insertAt(mSize, key, false);
  size_t at = lowerBound(key);
  if (at != mSize && KeyEqual(entryAt(at)->first, key)) return entryAt(at)->second;
  return insertAt(at, key, false);
}

}  // namespace OZM
