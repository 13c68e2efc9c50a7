// Key=value file: the changes an object made since its last Write, applied to the file as
// it is when written, so that two writers of one file keep each other's keys.
#include <cstring>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/TesselInterface.h>
#include "keyvalue/FileIOChange.h"

using namespace SparvoInternal;

namespace {
bool SameText(char const* a, char const* b) { return a == b || (a != nullptr && b != nullptr && strcmp(a, b) == 0); }

bool SameEntry(tFileIOEntry const& a, tFileIOEntry const& b) {
  return a.quoted == b.quoted && a.list == b.list && SameText(a.key, b.key) && SameText(a.value, b.value);
}
}  // namespace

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
  for (uint32_t i = count; i > 0; --i) {
    if (strcmp(changes[i - 1].key, key) == 0) return &changes[i - 1];
  }
  return nullptr;
}

size_t CFileIO::ChangeBytes(char const* key, char const* value) const {
  tFileIOChange const* change = LatestChange(mChanges, mChangeCount, key);
  if (change != nullptr && change->removal == 0) return TextBytes(value);
  return ChangeSlotBytes() + TextBytes(key) + TextBytes(value);
}

size_t CFileIO::KeptChangeBytes(char const* key) const {
  tFileIOChange const* change = LatestChange(mChanges, mChangeCount, key);
  return change != nullptr && change->removal == 0 ? TextBytes(change->value) : 0;
}

bool CFileIO::NoteSet(char const* key, char const* value, bool quoted, bool list) {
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
  change = NewChange(key, nullptr);
  if (change == nullptr) return false;
  change->removal = 1;
  return true;
}

bool CFileIO::Apply(tFileIOChange const& change) {
  tFileIOEntry* entry = FindKey(change.key);
  if (change.removal != 0) {
    if (entry != nullptr) ForgetEntry(static_cast<uint32_t>(entry - mEntries));
    return true;
  }
  const size_t oldValue = entry != nullptr ? ValueBytes(entry->value) : 0;
  size_t cost = ValueBytes(change.value);
  if (entry == nullptr) cost += EntrySlotBytes() + TextBytes(change.key);
  if (cost > oldValue && !Fits(cost - oldValue)) return false;
  char* value = change.value != nullptr ? CopyText(change.value) : nullptr;
  if (change.value != nullptr && value == nullptr) return false;
  if (entry == nullptr) entry = NewEntry(change.key);
  if (entry == nullptr) {
    CTesselInterface::Free(value);
    return false;
  }
  return SetEntryValue(entry, value, change.quoted != 0, change.list != 0);
}

bool CFileIO::MergeWithFile() {
  if (mPath == nullptr) return true;
  CFileIO current;
  const ReadResult read = current.Read(mPath);
  if (read == kReadRefused) {
    CTesselInterface::Trace("CFileIO::Write() - %s is there but cannot be read; it is left as it is.", mPath);
    return false;
  }
  if (mCleared != 0) current.FreeTable();
  for (uint32_t i = 0; i < mChangeCount; ++i) {
    if (!current.Apply(mChanges[i])) {
      CTesselInterface::Trace(
          "CFileIO::Write() - refused: %s with this object's changes would take more than %zu bytes.", mPath,
          static_cast<size_t>(kMaxTableBytes));
      return false;
    }
  }
  // Unchanged by anyone else: the table is already what the file gets.
  if (!SameTable(current)) TakeTable(current);
  return true;
}

bool CFileIO::SameTable(CFileIO const& other) const {
  if (mCount != other.mCount) return false;
  for (uint32_t i = 0; i < mCount; ++i) {
    if (!SameEntry(mEntries[i], other.mEntries[i])) return false;
  }
  return true;
}

void CFileIO::TakeTable(CFileIO& other) {
  // Texts a caller may hold (GetStr, Keys) stay valid for every entry that did not change:
  // such entries keep this table's texts, and other's equal copies go with the old table.
  for (uint32_t i = 0; i < other.mCount; ++i) {
    tFileIOEntry& taken = other.mEntries[i];
    tFileIOEntry* mine = i < mCount && SameEntry(mEntries[i], taken) ? &mEntries[i] : nullptr;
    for (uint32_t j = 0; mine == nullptr && j < mCount; ++j) {
      if (SameEntry(mEntries[j], taken)) mine = &mEntries[j];
    }
    if (mine == nullptr) continue;
    char* key = mine->key;
    char* value = mine->value;
    mine->key = taken.key;
    mine->value = taken.value;
    taken.key = key;
    taken.value = value;
  }
  tFileIOEntry* entries = mEntries;
  const uint32_t count = mCount;
  const uint32_t capacity = mCapacity;
  const size_t bytes = mTableBytes;
  mEntries = other.mEntries;
  mCount = other.mCount;
  mCapacity = other.mCapacity;
  mTableBytes = other.mTableBytes;
  other.mEntries = entries;
  other.mCount = count;
  other.mCapacity = capacity;
  other.mTableBytes = bytes;
}
