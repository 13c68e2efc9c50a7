// Value::ArrayValues: array elements in segments of slots that never move.
#include "json/JsonArray.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "json/JsonArena.h"

namespace OZM {

namespace {
const uint32_t kSmallestSegment = 4;
// An index this far past the slots goes to the map instead: filling a vector up to it would
// cost room for every index below it.
const uint32_t kNearIndex = 16;
const uint32_t kMostSlots = 0x7FFFFFFFu;  // higher indices are negative keys
}  // namespace

Value::ArrayValues* Value::ArrayValues::Create() { return new ArrayValues; }

Value::ArrayValues* Value::ArrayValues::CreateIn(Arena* arena) {
  void* room = arena->allocate(sizeof(ArrayValues), alignof(ArrayValues));
  if (room == nullptr) return nullptr;
  ArrayValues* array = new (room) ArrayValues;
  arena->retain();
  array->mArena = arena;
  return array;
}

void Value::ArrayValues::Destroy(ArrayValues* array) {
  Arena* arena = array->mArena;
  array->~ArrayValues();
  // The arena may go with the array's reference: its room must not be touched afterwards.
  if (arena != nullptr) {
    arena->release();
  } else {
    ::operator delete(array);  // destroyed above
  }
}

void Value::ArrayValues::DestroyReleased(ArrayValues* array) {
  // An array of a document that never grew holds nothing but its arena reference.
  if (array->mArena != nullptr && array->mExtra == nullptr) {
    array->mArena->release();
    return;
  }
  array->mEnd = 0;  // the slots hold nothing to release
  Destroy(array);
}

Value::ArrayValues::~ArrayValues() {
  // A text of the document owns nothing; containers left are those not released by Value.
  // The slots only: the values under far and negative indices go with their map.
  auto release = [](Value* slots, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      if (slots[i].ownsPayload()) slots[i].~Value();
    }
  };
  release(mFirst, std::min(mEnd, mFirstCount));
  for (uint32_t i = 0; mExtra != nullptr && i < mExtra->segments; ++i) {
    const Segment& segment = mExtra->more[i];
    if (segment.start < mEnd) release(segment.slots, std::min(segment.count, mEnd - segment.start));
  }
  if (firstOwned()) ::operator delete(mFirst);
  if (mExtra != nullptr) {
    for (uint32_t i = 0; i < mExtra->segments; ++i) ::operator delete(mExtra->more[i].slots);
    ::operator delete(mExtra->more);
    if (mExtra->sparse != nullptr) ObjectValues::Destroy(mExtra->sparse);
    delete mExtra;
  }
}

Value::ArrayIndex Value::ArrayValues::size() const {
  const ObjectValues* map = sparseMap();
  if (map != nullptr && !map->empty()) {
    int last = map->rbegin()->first.getIndex();
    // Indices in the map lie past the slots; negative ones sort first and are never counted.
    if (last >= 0) return static_cast<ArrayIndex>(last) + 1u;
  }
  return mEnd;
}

Value& Value::ArrayValues::findOrInsert(ArrayIndex index) {
  if (index >= capacity() && !grow(index)) return sparse()->findOrInsert(CZString(static_cast<int>(index)));
  Value* value = slot(index);
  if (value->mHole) {
    value->mHole = 0;
    if (index >= mEnd) mEnd = index + 1;
  }
  return *value;
}

// Slots up to the index, when it is near enough and no index past the slots went to the map.
bool Value::ArrayValues::grow(ArrayIndex index) {
  uint32_t slots = capacity();
  if (index >= kMostSlots || index >= std::max(2 * slots, kNearIndex)) return false;
  const ObjectValues* map = sparseMap();
  if (map != nullptr && !map->empty() && map->rbegin()->first.getIndex() >= 0) return false;
  uint32_t count = std::max({index + 1 - slots, slots, kSmallestSegment});
  return addSegment(std::min(count, kMostSlots - slots));
}

Value::ArrayValues::Extra* Value::ArrayValues::extra() {
  if (mExtra == nullptr) {
    mExtra = new Extra;
    mExtra->capacity = mFirstCount;
  }
  return mExtra;
}

bool Value::ArrayValues::addSegment(uint32_t count) {
  // A second segment, or a first one on the heap for an array of a document, needs the extra
  // part; a first one of a heap array only when the array has it already.
  Extra* more = mFirst != nullptr || mArena != nullptr ? extra() : mExtra;
  Value* slots = static_cast<Value*>(::operator new(sizeof(Value) * count, std::nothrow));
  if (slots == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i) {
    Value* hole = new (slots + i) Value(Fresh());
    hole->mHole = 1;
  }
  if (mFirst == nullptr) {
    mFirst = slots;
    mFirstCount = count;
    if (more != nullptr) {
      more->firstOwned = true;
      more->capacity = count;
    }
    return true;
  }
  Segment* grown = static_cast<Segment*>(::operator new(sizeof(Segment) * (more->segments + 1), std::nothrow));
  if (grown == nullptr) {
    ::operator delete(slots);
    return false;
  }
  if (more->segments != 0) memcpy(grown, more->more, sizeof(Segment) * more->segments);
  ::operator delete(more->more);
  more->more = grown;
  more->more[more->segments++] = Segment{slots, more->capacity, count};
  more->capacity += count;
  return true;
}

Value::ObjectValues* Value::ArrayValues::sparse() {
  Extra* more = extra();
  if (more->sparse == nullptr) more->sparse = new ObjectValues;
  return more->sparse;
}

bool Value::ArrayValues::erase(ArrayIndex index) {
  if (index < capacity()) {
    Value* value = slot(index);
    if (value->mHole) return false;
    value->~Value();
    new (value) Value(Fresh());
    value->mHole = 1;
    if (index + 1 == mEnd) {
      while (mEnd > 0 && slot(mEnd - 1)->mHole) --mEnd;
    }
    return true;
  }
  ObjectValues* map = sparseMap();
  if (map == nullptr) return false;
  auto it = map->find(CZString(static_cast<int>(index)));
  if (it == map->end()) return false;
  map->erase(it);
  return true;
}

bool Value::ArrayValues::adopt(const Value* values, uint32_t count) {
  if (count == 0) return true;
  size_t bytes = sizeof(Value) * count;
  void* room = mArena != nullptr ? mArena->allocate(bytes, alignof(Value)) : ::operator new(bytes, std::nothrow);
  if (room == nullptr) return false;
  // The values move: their payloads change hands, nothing is copied or released.
  memcpy(room, static_cast<const void*>(values), bytes);
  mFirst = static_cast<Value*>(room);
  mFirstCount = mEnd = count;
  return true;
}

void Value::ArrayValues::reserveLike(const ArrayValues& other) {
  if (capacity() == 0 && other.mEnd != 0) addSegment(other.mEnd);
}

}  // namespace OZM
