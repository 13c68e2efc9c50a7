// Small singly linked map from 32-bit keys to pointers; owns its entries, not the values.
#pragma once
#include <cstdint>

class Win32Map {
 public:
  struct Entry {
    uint32_t mKey;
    void* mValue;
    Entry* mNext;
  };

  Win32Map() = default;
  ~Win32Map();

  // 0 when the key already maps to a non-null value; else the key maps to the value (1).
  int Insert(uint32_t key, void* value);
  void* Lookup(uint32_t key) const;
  void* Remove(uint32_t key);  // the removed value, or null
  void* RemoveFirst();
  Entry* ReturnHeadNode() const { return mHead; }
  uint32_t Count() const { return mCount; }

 private:
  Win32Map(const Win32Map&) = delete;
  Win32Map& operator=(const Win32Map&) = delete;
  Entry* Find(uint32_t key) const;
  void* Unlink(Entry* previous, Entry* e);

  Entry* mHead = nullptr;
  Entry* mTail = nullptr;
  uint32_t mCount = 0;
};
