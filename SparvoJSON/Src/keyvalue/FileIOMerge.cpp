// Key=value file: the changes an object made since its last Write, applied to the file as
// it is when written, so that two writers of one file keep each other's keys.
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/TesselInterface.h>
#include "keyvalue/FileIOChange.h"

using namespace SparvoInternal;

// Also resets mCleared, which is why Clear sets that flag afterwards.
void CFileIO::DropChanges() {
  for (uint32_t i = 0; i < mChangeCount; ++i) {
    CTesselInterface::Free(mChanges[i].key);
    CTesselInterface::Free(mChanges[i].value);
  }
  CTesselInterface::Free(mChanges);
  mChanges = nullptr;
  mChangeCount = 0;
  mChangeCapacity = 0;
  mChangeBytes = 0;
  mCleared = 0;
}

// Copies key and value (value may be null). Capacity goes 4, 8, 16 and so on. On any failure both
// copies are freed and nothing is recorded. The flags start at 0 for the caller to set.
tFileIOChange* CFileIO::NewChange(char const* key, char const* value) {
  char* keyCopy = CopyText(key);
  char* valueCopy = value != nullptr ? CopyText(value) : nullptr;
  if (keyCopy == nullptr || (value != nullptr && valueCopy == nullptr)) {
    CTesselInterface::Free(keyCopy);
    CTesselInterface::Free(valueCopy);
    return nullptr;
  }
  if (mChangeCount == mChangeCapacity) {
    uint32_t capacity = mChangeCapacity == 0 ? 4 : mChangeCapacity * 2;
    void* grown = CTesselInterface::Malloc(static_cast<int>(capacity * sizeof(tFileIOChange)));
    if (grown == nullptr) {
      CTesselInterface::Free(keyCopy);
      CTesselInterface::Free(valueCopy);
      return nullptr;
    }
    if (mChangeCount > 0) memcpy(grown, mChanges, mChangeCount * sizeof(tFileIOChange));
    CTesselInterface::Free(mChanges);
    mChanges = static_cast<tFileIOChange*>(grown);
    mChangeCapacity = capacity;
  }
  tFileIOChange* change = &mChanges[mChangeCount++];
  change->key = keyCopy;
  change->value = valueCopy;
  change->removal = 0;
  change->quoted = 0;
  change->list = 0;
  mChangeBytes += ChangeSlotBytes() + TextBytes(keyCopy) + TextBytes(valueCopy);
  return change;
}

// The key's latest change since the last Clear, or null.
static tFileIOChange* LatestChange(tFileIOChange* changes, uint32_t count, char const* key) {
  // Scans from the end so that the latest change of the key wins.
  for (uint32_t i = count; i > 0; --i) {
    if (strcmp(changes[i - 1].key, key) == 0) return &changes[i - 1];
  }
  return nullptr;
}

// When the latest change is a set, NoteSet reuses it, so only the new value text costs. Otherwise
// a new record costs its slot, key and value. For key "ab": AllocationBytes(3) = 16, raised to 32.
size_t CFileIO::ChangeBytes(char const* key, char const* value) const {
  tFileIOChange const* change = LatestChange(mChanges, mChangeCount, key);
  if (change != nullptr && change->removal == 0) return TextBytes(value);
  return ChangeSlotBytes() + TextBytes(key) + TextBytes(value);
}

// The value bytes that NoteSet would free when it reuses the key's pending set.
size_t CFileIO::KeptChangeBytes(char const* key) const {
  tFileIOChange const* change = LatestChange(mChanges, mChangeCount, key);
  return change != nullptr && change->removal == 0 ? TextBytes(change->value) : 0;
}

bool CFileIO::NoteSet(char const* key, char const* value, bool quoted, bool list) {
  // A set after a removal appends a new record, so the removal still runs first when the changes
  // are applied.
  tFileIOChange* change = LatestChange(mChanges, mChangeCount, key);
  if (change != nullptr && change->removal == 0) {
    // Two sets of one key act on the same entry: only the last value matters, and the entry
    // stays where the first one put it.
    char* copy = value != nullptr ? CopyText(value) : nullptr;
    if (value != nullptr && copy == nullptr) return false;
    mChangeBytes -= TextBytes(change->value);
    CTesselInterface::Free(change->value);
    change->value = copy;
    mChangeBytes += TextBytes(copy);
  } else {
    change = NewChange(key, value);
    if (change == nullptr) return false;
  }
  change->quoted = quoted ? 1 : 0;
  change->list = list ? 1 : 0;
  return true;
}

bool CFileIO::NoteRemove(char const* key) {
  tFileIOChange* change = LatestChange(mChanges, mChangeCount, key);
  if (change != nullptr && change->removal == 0) {
    // A set and then a removal of one key leave the file as the removal alone does.
    mChangeBytes -= TextBytes(change->value);
    CTesselInterface::Free(change->value);
    change->value = nullptr;
    change->removal = 1;
    return true;
  }
  // Also reached when the latest change is already a removal, which appends a second removal
  // record.
  change = NewChange(key, nullptr);
  if (change == nullptr) return false;
  change->removal = 1;
  return true;
}

// Applies the changes in order to this object's table. A removal takes the key's next remaining
// entry; a set writes onto that entry or appends one. A failed return leaves the earlier changes
// applied.
bool CFileIO::ApplyChanges(tFileIOChange const* changes, uint32_t count) {
  // Each changed key's entries, in file order; sets and removals act on the first one left.
  struct Occurrences {
    std::vector<uint32_t> at;
    size_t next = 0;
  };
  // Allocation failures in the map or vectors are caught and turned into a false return.
  try {
    std::unordered_map<std::string_view, Occurrences> byKey;
    byKey.reserve(count);
    // emplace keeps the first change of a key, so each key appears once. The string_views point
    // into the change keys.
    for (uint32_t i = 0; i < count; ++i) byKey.emplace(changes[i].key, Occurrences());
    for (uint32_t i = 0; i < mCount; ++i) {
      auto found = byKey.find(mEntries[i].key);
      if (found != byKey.end()) found->second.at.push_back(i);
    }
    // Removed entries go in one pass at the end; until then what they take counts as freed.
    std::vector<uint8_t> gone;
    size_t freed = 0;
    for (uint32_t i = 0; i < count; ++i) {
      tFileIOChange const& change = changes[i];
      Occurrences& key = byKey.find(change.key)->second;
      tFileIOEntry* entry = key.next < key.at.size() ? &mEntries[key.at[key.next]] : nullptr;
      if (change.removal != 0) {
        if (entry == nullptr) continue;
        // Resized on each removal, because sets before it may have appended entries and raised
        // mCount.
        gone.resize(mCount);
        gone[key.at[key.next++]] = 1;
        freed += EntrySlotBytes() + TextBytes(entry->key) + ValueBytes(entry->value);
        continue;
      }
      const size_t oldValue = entry != nullptr ? ValueBytes(entry->value) : 0;
      size_t cost = ValueBytes(change.value);
      if (entry == nullptr) cost += EntrySlotBytes() + TextBytes(change.key);
      // Bytes of the pending removals and of the replaced value count as freed.
      if (!Fits(cost, oldValue + freed)) return false;
      char* value = change.value != nullptr ? CopyText(change.value) : nullptr;
      if (change.value != nullptr && value == nullptr) return false;
      if (entry == nullptr) {
        // The new index is pushed before NewEntry, so later changes of the key see it. It is
        // popped if NewEntry fails.
        key.at.push_back(mCount);
        entry = NewEntry(change.key);
        if (entry == nullptr) {
          key.at.pop_back();
          CTesselInterface::Free(value);
          return false;
        }
      }
      SetEntryValue(entry, value, change.quoted != 0, change.list != 0);
    }
    if (gone.empty()) return true;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < mCount; ++i) {
      // Entries appended after the last resize lie beyond gone and are kept.
      if (i < gone.size() && gone[i] != 0) {
        tFileIOEntry& entry = mEntries[i];
        mTableBytes -= EntrySlotBytes() + TextBytes(entry.key) + ValueBytes(entry.value);
        CTesselInterface::Free(entry.key);
        CTesselInterface::Free(entry.value);
      } else {
        mEntries[kept++] = mEntries[i];
      }
    }
    mCount = kept;
    if (mCount == 0) FreeTable();
    return true;
  } catch (const std::bad_alloc&) { return false; }
}

bool CFileIO::MergeWithFile(CFileIO& merged) const {
  // With no path there is nothing to read, so merged is left alone and the call succeeds.
  if (mPath == nullptr) return true;
  const ReadResult read = merged.Read(mPath);
  if (read == kReadRefused) {
    CTesselInterface::Trace("CFileIO::Write() - %s is there but cannot be read; it is left as it is.", mPath);
    return false;
  }
  // After a Clear the file's keys are dropped, so only this object's changes are written.
  if (mCleared != 0) merged.FreeTable();
  if (!merged.ApplyChanges(mChanges, mChangeCount)) {
    CTesselInterface::Trace("CFileIO::Write() - refused: %s with this object's changes would take more than %zu bytes.",
                            mPath, static_cast<size_t>(kMaxTableBytes));
    return false;
  }
  return true;
}
