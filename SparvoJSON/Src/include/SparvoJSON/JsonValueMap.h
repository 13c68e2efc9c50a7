// OZM::Value::ObjectValues: the ordered member map of objects (and of the array indices far
// past an array's slots). Entries are kept in key order through a sorted array of pointers; the
// entries themselves live in memory owned by the map (growing chunks, or for a read document
// the document's arena, which also holds the map itself) and never move, so a reference to a
// member stays valid while others are added or removed. Maps filled in bulk (read from text,
// copied) keep their key texts in that memory too; a key added on its own owns a heap copy, so
// that removing and adding members does not grow the map.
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

    Iterator() : mAt(nullptr) {}
    // iterator converts to const_iterator.
    template <bool C = Const, typename = typename std::enable_if<C>::type>
    Iterator(const Iterator<false>& other) : mAt(other.mAt) {}

    reference operator*() const { return **mAt; }
    pointer operator->() const { return *mAt; }
    Iterator& operator++() {
      ++mAt;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++mAt;
      return before;
    }
    Iterator& operator--() {
      --mAt;
      return *this;
    }
    Iterator operator--(int) {
      Iterator before = *this;
      --mAt;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.mAt == b.mAt; }
    friend bool operator!=(const Iterator& a, const Iterator& b) { return a.mAt != b.mAt; }

   private:
    friend class ObjectValues;
    friend class Iterator<!Const>;
    explicit Iterator(value_type* const* at) : mAt(at) {}
    value_type* const* mAt;
  };
  typedef Iterator<false> iterator;
  typedef Iterator<true> const_iterator;
  typedef std::reverse_iterator<iterator> reverse_iterator;
  typedef std::reverse_iterator<const_iterator> const_reverse_iterator;

  ObjectValues();
  // Keys by the key copy rule, values by deep copy.
  ObjectValues(const ObjectValues& other);
  ObjectValues& operator=(const ObjectValues& other);
  ~ObjectValues();

  iterator begin() { return iterator(mOrder); }
  iterator end() { return iterator(mOrder + mSize); }
  const_iterator begin() const { return const_iterator(mOrder); }
  const_iterator end() const { return const_iterator(mOrder + mSize); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  bool empty() const { return mSize == 0; }
  size_type size() const { return mSize; }

  const_iterator lower_bound(const key_type& key) const { return const_iterator(lowerBound(key)); }
  iterator lower_bound(const key_type& key) { return iterator(lowerBound(key)); }
  const_iterator upper_bound(const key_type& key) const;
  const_iterator find(const key_type& key) const { return const_iterator(findEntry(key)); }
  iterator find(const key_type& key) { return iterator(findEntry(key)); }
  size_type count(const key_type& key) const { return findEntry(key) != mOrder + mSize ? 1 : 0; }

  // Destroys one entry; the others keep their places in memory.
  iterator erase(const_iterator position);
  void clear();

 private:
  friend class Value;
  friend class Value::ArrayValues;
  friend class Reader;
  struct Chunk;

  value_type** lowerBound(const key_type& key) const;
  value_type** findEntry(const key_type& key) const;
  // A null value under `key`, placed at `position` of the order, which the caller has found
  // to keep the order sorted. The key's text is copied to the heap, or with keyInMap into
  // the map's own memory.
  Value& insertAt(value_type** position, const key_type& key, bool keyInMap);
  // Lookup with insertion; a key past the last one (the usual case) takes no search.
  Value& findOrInsert(const key_type& key);
  // A copy of key (its text kept by the map) after the last entry; the caller keeps the order.
  Value& appendCopy(const key_type& key) { return insertAt(mOrder + mSize, key, true); }
  void reserve(size_type count);

  // Sorts members added in any order (adopt() does); of equal names the one added last stays.
  void finishAppending();

  // Maps of a parsed document live in its arena and take their entries from it; Destroy()
  // releases a map wherever it lives. Null when memory runs out.
  static ObjectValues* CreateIn(Arena* arena);
  static void Destroy(ObjectValues* map);
  // Storage for one entry, to be constructed by the caller and handed to adopt().
  value_type* slot() { return allocateSlot(); }
  // Takes `count` constructed entries with name keys in any order as the whole content of an
  // empty map (sorted here, of equal names the last kept).
  void adopt(value_type* const* entries, uint32_t count);

  void* allocate(size_t bytes, size_t alignment);
  void addChunk(size_t size);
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

  value_type** mOrder;
  uint32_t mSize;
  uint32_t mOrderCapacity;
  void* mMemory[4];
};

}  // namespace OZM
