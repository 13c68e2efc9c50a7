// OZM::Value::ObjectValues: the ordered member map of objects (and of the array indices far
// past an array's slots). A map read from text holds its entries sorted side by side, in the
// document's arena; a map changed after that, or built member by member, orders its entries
// through a sorted array of pointers. The entries themselves live in memory owned by the map
// (growing chunks, or for a read document the document's arena, which also holds the map
// itself) and never move: a read map that changes keeps its entries where they lie and only
// gains the pointers, so a reference to a member stays valid while others are added or
// removed. Maps filled in bulk (read from text, copied) keep their key texts in that memory
// too; a key added on its own owns a heap copy, so that removing and adding members does not
// grow the map.
// Included by JsonValue.h; including it alone brings JsonValue.h first.
#pragma once
#include <SparvoJSON/JsonValue.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

namespace OZM {

class Arena;

class SPARVOJSON_API Value::ObjectValues {
 public:
  typedef CZString key_type;
  typedef Value mapped_type;
  typedef std::pair<const CZString, Value> value_type;
  typedef size_t size_type;
  typedef ptrdiff_t difference_type;

  template <bool Const>
  class Iterator {
   public:
    typedef std::bidirectional_iterator_tag iterator_category;
    typedef ObjectValues::value_type value_type;
    typedef ptrdiff_t difference_type;
    typedef typename std::conditional<Const, const value_type*, value_type*>::type pointer;
    typedef typename std::conditional<Const, const value_type&, value_type&>::type reference;

    // A singular iterator; compare and step it only within one map.
    Iterator() : mAt(nullptr), mStep(sizeof(void*)) {}
    // iterator converts to const_iterator.
    template <bool C = Const, typename = typename std::enable_if<C>::type>
    Iterator(const Iterator<false>& other) : mAt(other.mAt), mStep(other.mStep) {}

    // The entry, owned by the map; valid until the map changes.
    reference operator*() const { return *entry(); }
    pointer operator->() const { return entry(); }
    // Steps in key order.
    Iterator& operator++() {
      mAt += mStep;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      mAt += mStep;
      return before;
    }
    Iterator& operator--() {
      mAt -= mStep;
      return *this;
    }
    Iterator operator--(int) {
      Iterator before = *this;
      mAt -= mStep;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.mAt == b.mAt; }
    friend bool operator!=(const Iterator& a, const Iterator& b) { return a.mAt != b.mAt; }

   private:
    friend class ObjectValues;
    friend class Iterator<!Const>;
    // Over the entries themselves (a read map) or over the pointers to them.
    Iterator(char* at, size_t step) : mAt(at), mStep(step) {}
    value_type* entry() const {
      return mStep == sizeof(void*) ? *reinterpret_cast<value_type* const*>(mAt) : reinterpret_cast<value_type*>(mAt);
    }
    char* mAt;
    size_t mStep;
  };
  typedef Iterator<false> iterator;
  typedef Iterator<true> const_iterator;
  typedef std::reverse_iterator<iterator> reverse_iterator;
  typedef std::reverse_iterator<const_iterator> const_reverse_iterator;

  // Empty.
  ObjectValues();
  // Keys by the key copy rule, values by deep copy.
  ObjectValues(const ObjectValues& other);
  ObjectValues& operator=(const ObjectValues& other);
  // Frees every key and value.
  ~ObjectValues();

  // Entries in key order.
  iterator begin() { return at(0); }
  iterator end() { return at(mSize); }
  const_iterator begin() const { return at(0); }
  const_iterator end() const { return at(mSize); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  // As std::map.
  bool empty() const { return mSize == 0; }
  size_type size() const { return mSize; }

  // As std::map: end() when there is no such entry, count 0 or 1.
  const_iterator lower_bound(const key_type& key) const { return at(lowerBound(key)); }
  iterator lower_bound(const key_type& key) { return at(lowerBound(key)); }
  const_iterator upper_bound(const key_type& key) const;
  const_iterator find(const key_type& key) const { return at(findEntry(key)); }
  iterator find(const key_type& key) { return at(findEntry(key)); }
  size_type count(const key_type& key) const { return findEntry(key) != mSize ? 1 : 0; }

  // Destroys one entry; the others keep their places in memory.
  iterator erase(const_iterator position);
  void clear();

 private:
  friend class Value;
  friend class Value::ArrayValues;
  friend class Reader;
  struct Chunk;

  // Positions in key order.
  size_t lowerBound(const key_type& key) const;
  size_t findEntry(const key_type& key) const;
  iterator at(size_t position) const {
    return packed() ? iterator(reinterpret_cast<char*>(mEntries + position), sizeof(value_type))
                    : iterator(reinterpret_cast<char*>(mOrder + position), sizeof(void*));
  }
  value_type* entryAt(size_t position) const { return packed() ? mEntries + position : mOrder[position]; }
  // A read map has no capacity of order, only entries.
  bool packed() const { return mOrderCapacity == 0 && mSize != 0; }
  // A read map gains its order of pointers before it changes; the entries stay where they are.
  void unpack();
  // A null value under `key`, placed at `position` of the order, which the caller has found
  // to keep the order sorted. The key's text is copied to the heap, or with keyInMap into
  // the map's own memory.
  Value& insertAt(size_t position, const key_type& key, bool keyInMap);
  // Lookup with insertion; a key past the last one (the usual case) takes no search.
  Value& findOrInsert(const key_type& key);
  // A copy of key (its text kept by the map) after the last entry; the caller keeps the order.
  Value& appendCopy(const key_type& key) { return insertAt(mSize, key, true); }
  void reserve(size_type count);

  // Maps of a parsed document live in its arena and take their entries from it; Destroy()
  // releases a map wherever it lives. Null when memory runs out.
  static ObjectValues* CreateIn(Arena* arena);
  static void Destroy(ObjectValues* map);
  // The same once every value of the map owns nothing any more: the values are not walked again.
  static void DestroyReleased(ObjectValues* map);
  // How the last few small maps read were ordered, by the texts of their names: a map read
  // later whose names are the same texts in the same places takes the same order without a
  // comparison. Texts are told apart by address, so a hint serves one document only.
  struct OrderHint {
    static const uint32_t kMost = 24;
    struct Slot {
      uint32_t count = 0;
      const char* names[kMost];
      unsigned char order[kMost];
    };
    Slot slots[4];
  };
  // Takes `count` entries with name keys (texts kept by the map's arena) in any order as the
  // whole content of an empty map: the bytes are moved, sorted, of equal names the last kept;
  // the sources are left to be forgotten, not destroyed. False when memory runs out: nothing
  // moved, the entries are still the caller's. `hint`, if any, is consulted and kept up.
  bool adopt(value_type* entries, uint32_t count, OrderHint* hint = nullptr);
  void place(value_type* room, uint32_t count);

  // Room in the map's memory: allocate() throws std::bad_alloc when memory runs out, as the
  // mutations that return a reference have no other way to say so; tryAllocate() returns null.
  void* allocate(size_t bytes, size_t alignment);
  void* tryAllocate(size_t bytes, size_t alignment);
  // False when memory runs out.
  bool addChunk(size_t size);
  value_type* allocateSlot();
  void releaseSlot(value_type* entry);
  bool ownsText(const char* text) const;
  void growOrder(size_type minimum);
  void releaseOrder();
  void destroyEntries();
  void reset();

  // The map's own memory (chunks, free slots, the first part of the order) is laid out by
  // the library alone; here it is room of a fixed size inside the map.
  struct Memory;
  Memory& memory();
  const Memory& memory() const;

  union {
    value_type** mOrder;   // the entries by pointer, sorted
    value_type* mEntries;  // a read map: the entries themselves, sorted
  };
  uint32_t mSize;
  uint32_t mOrderCapacity;
  void* mMemory[2];
};

}  // namespace OZM
