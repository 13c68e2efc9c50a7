// The elements of an array value (internal to the library). Indices from 0 up live in slots
// of a few segments that never move, so a reference to an element stays valid while others
// are added or removed; a slot without an element is a hole. A read or copied array takes one
// segment of exactly its size. An index far past the slots, or a negative one, goes to a
// member map with index keys instead, so a lone high index costs one entry, not the room up
// to it; once the map holds such an index the slots no longer grow.
#pragma once
#include <SparvoJSON/JsonValue.h>

#include <cstdint>

namespace OZM {

class Arena;

class Value::ArrayValues {
 public:
  // Empty, on the heap.
  static ArrayValues* Create();
  // Lives in the document's arena and keeps it alive.
  static ArrayValues* CreateIn(Arena* arena);
  // Destroys the elements left (containers among them are released by Value) and the array.
  static void Destroy(ArrayValues* array);
  // The same once no element owns anything any more: the elements are not walked again.
  static void DestroyReleased(ArrayValues* array);

  // Highest index + 1 (holes count, negative indices never do).
  ArrayIndex size() const;
  bool empty() const { return mEnd == 0 && (sparseMap() == nullptr || sparseMap()->empty()); }

  // The element under the index (a negative one as its unsigned bits), or null.
  const Value* find(ArrayIndex index) const;
  // The element under the index, a null one added when absent.
  Value& findOrInsert(ArrayIndex index);
  // True when an element was there.
  bool erase(ArrayIndex index);

  // Takes `count` values read in order as elements 0 up of an empty array: the bytes are moved,
  // the sources are left to be forgotten, not destroyed. False when memory runs out.
  bool adopt(const Value* values, uint32_t count);
  // For an empty array about to be filled as a copy of `other`: the slots of other's, in one
  // segment.
  void reserveLike(const ArrayValues& other);

  // Every element (as Value&) with its index in order: negative indices, the slots, then the
  // map's others.
  template <typename Visit>
  void forEach(Visit visit) const;

 private:
  struct Segment {
    Value* slots;
    uint32_t start;
    uint32_t count;
  };
  // What only a grown or sparse array needs, kept apart so that a read array stays small.
  struct Extra {
    Segment* more = nullptr;  // the segments after the first
    uint32_t segments = 0;
    uint32_t capacity = 0;  // slots in all segments
    ObjectValues* sparse = nullptr;
    bool firstOwned = false;  // the first segment of an array of a document is a heap block
  };

  ArrayValues() = default;
  ~ArrayValues();
  Value* slot(ArrayIndex index) const;
  uint32_t capacity() const { return mExtra != nullptr ? mExtra->capacity : mFirstCount; }
  ObjectValues* sparseMap() const { return mExtra != nullptr ? mExtra->sparse : nullptr; }
  bool firstOwned() const { return mArena == nullptr || (mExtra != nullptr && mExtra->firstOwned); }
  Extra* extra();
  bool grow(ArrayIndex index);
  bool addSegment(uint32_t count);
  ObjectValues* sparse();

  Value* mFirst = nullptr;  // the first segment
  uint32_t mFirstCount = 0;
  uint32_t mEnd = 0;  // highest index held in a slot + 1
  Extra* mExtra = nullptr;
  Arena* mArena = nullptr;  // the document the array belongs to, if any
};

inline Value* Value::ArrayValues::slot(ArrayIndex index) const {
  if (index < mFirstCount) return mFirst + index;
  if (mExtra == nullptr) return nullptr;
  for (uint32_t i = 0; i < mExtra->segments; ++i) {
    const Segment& segment = mExtra->more[i];
    if (index - segment.start < segment.count) return segment.slots + (index - segment.start);
  }
  return nullptr;
}

inline const Value* Value::ArrayValues::find(ArrayIndex index) const {
  if (index < mFirstCount) return mFirst[index].mHole ? nullptr : mFirst + index;
  if (mExtra == nullptr) return nullptr;
  if (index < mExtra->capacity) {
    const Value* value = slot(index);
    return value->mHole ? nullptr : value;
  }
  const ObjectValues* map = mExtra->sparse;
  if (map == nullptr) return nullptr;
  auto it = map->find(CZString(static_cast<int>(index)));
  return it == map->end() ? nullptr : &it->second;
}

template <typename Visit>
void Value::ArrayValues::forEach(Visit visit) const {
  ObjectValues::const_iterator it, end;
  const ObjectValues* map = sparseMap();
  if (map != nullptr) {
    it = map->begin();
    end = map->end();
    for (; it != end && it->first.getIndex() < 0; ++it) {
      visit(static_cast<ArrayIndex>(it->first.getIndex()), const_cast<Value&>(it->second));
    }
  }
  ArrayIndex index = 0;
  for (Value* value = mFirst; index < mEnd && index < mFirstCount; ++index, ++value) {
    if (!value->mHole) visit(index, *value);
  }
  for (uint32_t i = 0; mExtra != nullptr && i < mExtra->segments && index < mEnd; ++i) {
    const Segment& segment = mExtra->more[i];
    Value* value = segment.slots;
    for (uint32_t n = 0; n < segment.count && index < mEnd; ++n, ++index, ++value) {
      if (!value->mHole) visit(index, *value);
    }
  }
  if (map != nullptr) {
    for (; it != end; ++it) visit(static_cast<ArrayIndex>(it->first.getIndex()), const_cast<Value&>(it->second));
  }
}

}  // namespace OZM
