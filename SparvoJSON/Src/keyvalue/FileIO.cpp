// Key=value file: lifetime, key table, getters and setters.
#include <SparvoJSON/FileIO.h>

#include <cstring>
#include <string>

#include <SparvoJSON/TesselInterface.h>
#include "keyvalue/FileIOChange.h"
#include "keyvalue/KeyValueText.h"

using namespace SparvoInternal;

// Starts with no stream, path, table or kept changes. Writes wait for an explicit Write, because
// immediate sync is off.
CFileIO::CFileIO()
    : mStream(nullptr),
      mUnsaved(0),
      mImmediate(0),
      mEntries(nullptr),
      mCount(0),
      mPath(nullptr),
      mCapacity(0),
      mTableBytes(0),
      mLeft(0),
      mChanges(nullptr),
      mChangeCount(0),
      mChangeCapacity(0),
      mChangeBytes(0),
      mCleared(0) {}

// Copies only the immediate-write setting and, if other has a path, opens that same path. other's
// table and unsaved changes are not carried over.
CFileIO::CFileIO(CFileIO const& other) : CFileIO() {
  mImmediate = other.mImmediate;
  if (other.mPath != nullptr) Open(other.mPath);
}

CFileIO& CFileIO::operator=(CFileIO const& other) {
  // Without this check, Close would free other.mPath, which is this object's own path, before Open
  // could read it.
  if (this == &other) return *this;
  Close();
  mImmediate = other.mImmediate;
  if (other.mPath != nullptr) Open(other.mPath);
  return *this;
}

CFileIO::~CFileIO() { Close(); }

// --- Lifetime ---

void CFileIO::Close() {
  // Each freed pointer is reset to null, so a later Close or the destructor does not free it
  // again.
  if (mStream != nullptr) {
    CTesselInterface::FClose(mStream);
    mStream = nullptr;
  }
  CTesselInterface::Free(mPath);
  mPath = nullptr;
  FreeTable();
  DropChanges();
}

void CFileIO::Clear() {
  FreeTable();
  // Whatever was changed before no longer matters: the file's keys all go.
  DropChanges();
  // Must come after DropChanges, because DropChanges resets mCleared to 0.
  mCleared = 1;
}

// Frees only the key table and zeroes its counters. Kept changes and mChangeBytes are left as they
// are.
void CFileIO::FreeTable() {
  for (uint32_t i = 0; i < mCount; ++i) {
    CTesselInterface::Free(mEntries[i].key);
    CTesselInterface::Free(mEntries[i].value);
  }
  CTesselInterface::Free(mEntries);
  mEntries = nullptr;
  mCount = 0;
  mCapacity = 0;
  mTableBytes = 0;
}

void CFileIO::SetImmediateSynch(bool on) { mImmediate = on ? 1 : 0; }

// --- Table ---

bool CFileIO::Fits(size_t more, size_t freed) const {
  // freed is subtracted only while it is below the total in use. The test is written as more <=
  // limit - used so that the sum cannot overflow. Example: table 1000, changes 200, freed 300
  // gives used 900, so the call fits when more <= kMaxTableBytes - 900.
  const size_t used = mTableBytes + mChangeBytes - (freed < mTableBytes + mChangeBytes ? freed : 0);
  return used <= kMaxTableBytes && more <= kMaxTableBytes - used;
}

tFileIOEntry* CFileIO::NewEntry(char const* key) {
  if (key == nullptr) return nullptr;
  // ValueBytes(nullptr) is AllocationBytes(1), which is (1+8+15)&~15 = 16 raised to the 32-byte
  // minimum. The empty value is therefore charged up front.
  const size_t cost = EntrySlotBytes() + TextBytes(key) + ValueBytes(nullptr);  // no value yet reads as ""
  if (!Fits(cost)) return nullptr;
  char* copy = CopyText(key);
  if (copy == nullptr) return nullptr;
  if (mCount == mCapacity) {
    // Capacity goes 8, 16, 32 and so on. If growing fails, the key copy is freed and the table is
    // left unchanged.
    uint32_t capacity = mCapacity == 0 ? 8 : mCapacity * 2;
    void* grown = CTesselInterface::Malloc(static_cast<int>(capacity * sizeof(tFileIOEntry)));
    if (grown == nullptr) {
      CTesselInterface::Free(copy);
      return nullptr;
    }
    if (mCount > 0) memcpy(grown, mEntries, mCount * sizeof(tFileIOEntry));
    CTesselInterface::Free(mEntries);
    mEntries = static_cast<tFileIOEntry*>(grown);
    mCapacity = capacity;
  }
  tFileIOEntry* entry = &mEntries[mCount++];
  entry->key = copy;
  entry->value = nullptr;
  entry->quoted = 0;
  entry->list = 0;
  mTableBytes += cost;
  return entry;
}

bool CFileIO::SetEntryValue(tFileIOEntry* entry, char* value, bool quoted, bool list) {
  // Takes ownership of value and frees the old one. The byte count swaps the old value's cost for
  // the new one's.
  mTableBytes -= ValueBytes(entry->value);
  CTesselInterface::Free(entry->value);
  entry->value = value;
  entry->quoted = quoted ? 1 : 0;
  entry->list = list ? 1 : 0;
  mTableBytes += ValueBytes(value);
  return true;
}

void CFileIO::ForgetEntry(uint32_t index) {
  tFileIOEntry& entry = mEntries[index];
  mTableBytes -= EntrySlotBytes() + TextBytes(entry.key) + ValueBytes(entry.value);
  CTesselInterface::Free(entry.key);
  CTesselInterface::Free(entry.value);
  // Shifts the later entries down one place, keeping file order. When the last entry goes, the
  // whole array is released.
  memmove(&mEntries[index], &mEntries[index + 1], (mCount - index - 1) * sizeof(tFileIOEntry));
  if (--mCount == 0) FreeTable();
}

tFileIOEntry* CFileIO::PrepareEntry(char const* key) {
  tFileIOEntry* entry = FindKey(key);
  if (entry == nullptr) return NewEntry(key);
  // An existing key keeps its quoted and list flags but loses its value. A missing key gets a new
  // entry.
  SetEntryValue(entry, nullptr, entry->quoted != 0, entry->list != 0);
  return entry;
}

// A linear search that returns the first entry whose key matches. A null key finds nothing.
tFileIOEntry* CFileIO::FindKey(char const* key) const {
  if (key == nullptr) return nullptr;
  for (uint32_t i = 0; i < mCount; ++i) {
    if (strcmp(mEntries[i].key, key) == 0) return &mEntries[i];
  }
  return nullptr;
}

bool CFileIO::HasKey(char const* key) const { return FindKey(key) != nullptr; }

// --- Getters ---

char const* CFileIO::GetStr(char const* key) const {
  tFileIOEntry const* entry = FindKey(key);
  return entry != nullptr ? entry->value : nullptr;
}

unsigned int CFileIO::GetUInt(char const* key) const {
  tFileIOEntry const* entry = FindKey(key);
  // A missing key gives 0xFFFFFFFF. A present key is parsed by ParseUIntValue.
  return entry != nullptr ? ParseUIntValue(entry->value) : 0xFFFFFFFFu;
}

// A missing key returns 0 and leaves items untouched. An empty value sets items to null.
unsigned int CFileIO::GetUIntList(char const* key, unsigned int*& items) const {
  tFileIOEntry const* entry = FindKey(key);
  if (entry == nullptr) return 0;
  if (entry->value == nullptr || entry->value[0] == '\0') {
    items = nullptr;
    return 0;
  }
  // One more item than there are commas, so "1,2,3" gives 3. The caller owns the array it
  // receives.
  unsigned int count = CharCount(entry->value, ',') + 1;
  unsigned int* numbers =
      static_cast<unsigned int*>(CTesselInterface::Malloc(static_cast<int>(count * sizeof(unsigned int))));
  items = numbers;
  if (numbers == nullptr) return 0;
  char const* item = entry->value;
  for (unsigned int i = 0; i < count; ++i) {
    // Each item starts just after the previous comma and is parsed by ParseHexItem.
    numbers[i] = ParseHexItem(item);
    item = strchr(item, ',');
    if (item != nullptr) ++item;
  }
  return count;
}

unsigned int CFileIO::GetStrList(char const* key, char**& items) const {
  tFileIOEntry const* entry = FindKey(key);
  if (entry == nullptr) return 0;
  // A null value is split as "". A missing key returns 0 without touching items.
  return Split(entry->value != nullptr ? entry->value : "", ",", items);
}

unsigned int CFileIO::Keys(char**& keys) const {
  if (mCount == 0) return 0;
  char** array = static_cast<char**>(CTesselInterface::Malloc(static_cast<int>(mCount * sizeof(char*))));
  keys = array;
  if (array == nullptr) return 0;
  // The array holds the entries' own key pointers, not copies. Those pointers are freed when their
  // entry is removed or the table is freed.
  for (uint32_t i = 0; i < mCount; ++i) array[i] = mEntries[i].key;
  return mCount;
}

// --- Changes ---

bool CFileIO::Changed() {
  // With immediate sync on, Write's result becomes the setter's result.
  mUnsaved = 1;
  return mImmediate ? Write() : true;
}

// Takes ownership of value and frees it on every refusal. An existing key keeps its quoted and
// list flags, while a new key gets neither.
bool CFileIO::Store(char const* key, char* value) {
  tFileIOEntry* entry = FindKey(key);
  bool quoted = entry != nullptr && entry->quoted != 0;
  bool list = entry != nullptr && entry->list != 0;
  if (!KeyValueReadsBack(key, value, quoted, list, kMaxLine)) {
    CTesselInterface::Trace("CFileIO::Set( %s ) - refused: the line would not read back as written.",
                            key != nullptr ? key : "(null)");
    CTesselInterface::Free(value);
    return false;
  }
  // The value in the table and in the kept change, and a new entry: nothing the reader would refuse.
  size_t cost = ValueBytes(value) + ChangeBytes(key, value);
  if (entry == nullptr) cost += EntrySlotBytes() + TextBytes(key);
  // The old table value and the kept change's value are both replaced, so their bytes count as
  // freed. ChangeBytes charges only the new value text when a pending set of this key already
  // exists.
  if (!Fits(cost, entry != nullptr ? ValueBytes(entry->value) + KeptChangeBytes(key) : 0)) {
    CTesselInterface::Trace("CFileIO::Set( %s ) - refused: the file's keys would take more than %zu bytes.", key,
                            static_cast<size_t>(kMaxTableBytes));
    CTesselInterface::Free(value);
    return false;
  }
  bool added = false;
  if (entry == nullptr) {
    entry = NewEntry(key);
    added = entry != nullptr;
  }
  // The change is noted before the table is touched. If noting fails, an entry just added is the
  // last one (mCount - 1) and is taken back out.
  if (entry == nullptr || !NoteSet(key, value, quoted, list)) {
    if (added) ForgetEntry(mCount - 1);
    CTesselInterface::Free(value);
    return false;
  }
  SetEntryValue(entry, value, quoted, list);
  return Changed();
}

bool CFileIO::SetStr(char const* key, char const* text) {
  if (key == nullptr || text == nullptr) return false;
  char* value = CopyText(text);
  return value != nullptr && Store(key, value);
}

bool CFileIO::SetUInt(char const* key, unsigned int n) {
  if (key == nullptr) return false;
  char text[16];
  // Stored as eight upper-case hex digits, so 255 becomes "0x000000FF".
  CTesselInterface::SNPrintF(text, sizeof(text), "0x%08X", n);
  return SetStr(key, text);
}

bool CFileIO::SetUIntList(char const* key, unsigned int const* items, unsigned int count) {
  if (key == nullptr || (items == nullptr && count != 0)) return false;
  // An empty list stores a null value, which reads back as an empty text.
  if (count == 0) return Store(key, nullptr);
  std::string joined;
  for (unsigned int i = 0; i < count; ++i) {
    if (i > 0) joined += ',';
    joined += FormatListItem(items[i]);
  }
  return SetStr(key, joined.c_str());
}

bool CFileIO::SetStrList(char const* key, char const** items, unsigned int count) {
  // Unlike SetUIntList, an empty list is refused, and so is a list containing any null item.
  if (key == nullptr || items == nullptr || count == 0) return false;
  std::string joined;
  for (unsigned int i = 0; i < count; ++i) {
    if (items[i] == nullptr) return false;
    if (i > 0) joined += ',';
    joined += items[i];
  }
  return SetStr(key, joined.c_str());
}

bool CFileIO::RmKey(char const* key) {
  tFileIOEntry* entry = FindKey(key);
  if (entry == nullptr) return false;
  // The index is taken first. NoteRemove leaves the table alone, so the index still names the same
  // entry when ForgetEntry runs.
  const uint32_t index = static_cast<uint32_t>(entry - mEntries);
  if (!NoteRemove(key)) return false;
  ForgetEntry(index);
  return Changed();
}
