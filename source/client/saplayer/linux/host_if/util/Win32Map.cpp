// Key-to-pointer map: appends at the tail, finds the first entry of a key.
#include "util/Win32Map.h"

#include <new>

Win32Map::~Win32Map() {
  while (mHead != nullptr) RemoveFirst();
}

Win32Map::Entry* Win32Map::Find(uint32_t key) const {
  for (Entry* e = mHead; e != nullptr; e = e->mNext) {
    if (e->mKey == key) return e;
  }
  return nullptr;
}

// A key held with a null value is given the new value in place: appending a second entry
// would leave it unreachable behind the first.
int Win32Map::Insert(uint32_t key, void* value) {
  Entry* existing = Find(key);
  if (existing != nullptr) {
    if (existing->mValue != nullptr) return 0;
    existing->mValue = value;
    return 1;
  }
  Entry* e = new (std::nothrow) Entry{key, value, nullptr};
  if (e == nullptr) return 0;
  if (mTail != nullptr) {
    mTail->mNext = e;
  } else {
    mHead = e;
  }
  mTail = e;
  ++mCount;
  return 1;
}

void* Win32Map::Lookup(uint32_t key) const {
  Entry* e = Find(key);
  return e != nullptr ? e->mValue : nullptr;
}

// Takes `e` (behind `previous`, null for the head) out of the list; its value.
void* Win32Map::Unlink(Entry* previous, Entry* e) {
  if (previous != nullptr) {
    previous->mNext = e->mNext;
  } else {
    mHead = e->mNext;
  }
  if (mTail == e) mTail = previous;
  --mCount;
  void* value = e->mValue;
  delete e;
  return value;
}

void* Win32Map::Remove(uint32_t key) {
  Entry* previous = nullptr;
  for (Entry* e = mHead; e != nullptr; previous = e, e = e->mNext) {
    if (e->mKey == key) return Unlink(previous, e);
  }
  return nullptr;
}

void* Win32Map::RemoveFirst() { return mHead != nullptr ? Unlink(nullptr, mHead) : nullptr; }
