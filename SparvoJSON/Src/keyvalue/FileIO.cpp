// Key=value file: key table, reading and the getters and setters.
#include <SparvoJSON/FileIO.h>

#include <cstring>
#include <string>

#include <SparvoJSON/TesselInterface.h>
#include "keyvalue/KeyValueText.h"

using namespace SparvoInternal;

CFileIO::CFileIO()
    : mStream(nullptr), mUnsaved(0), mImmediate(0), mEntries(nullptr), mCount(0), mPath(nullptr), mCapacity(0) {}

CFileIO::CFileIO(CFileIO const& other) : CFileIO() {
  mImmediate = other.mImmediate;
  if (other.mPath != nullptr) Open(other.mPath);
}

CFileIO& CFileIO::operator=(CFileIO const& other) {
  if (this == &other) return *this;
  Close();
  mImmediate = other.mImmediate;
  if (other.mPath != nullptr) Open(other.mPath);
  return *this;
}

CFileIO::~CFileIO() { Close(); }

// --- Lifetime and reading ---

bool CFileIO::Open(char const* path) {
  if (path == nullptr) return false;
  char* copy = CopyText(path);  // the path may be our own, which Close frees
  if (copy == nullptr) return false;
  Close();
  mPath = copy;
  mStream = CTesselInterface::FOpen(mPath, "r");
  if (mStream == nullptr) return false;
  CheckUtf8Bom();
  const bool parsed = Parse();
  // A folder opens for reading but its first read fails: that, like any read error, is a file
  // that could not be read (nothing of it is kept), not an empty one. So is a file whose table
  // could not be held whole: a partial table would be written back over the rest.
  const bool read = parsed && ferror(mStream) == 0;
  CTesselInterface::FClose(mStream);
  mStream = nullptr;
  if (!read) Clear();
  return read;
}

void CFileIO::Close() {
  if (mStream != nullptr) {
    CTesselInterface::FClose(mStream);
    mStream = nullptr;
  }
  CTesselInterface::Free(mPath);
  mPath = nullptr;
  Clear();
}

void CFileIO::Clear() {
  for (uint32_t i = 0; i < mCount; ++i) {
    CTesselInterface::Free(mEntries[i].key);
    CTesselInterface::Free(mEntries[i].value);
  }
  CTesselInterface::Free(mEntries);
  mEntries = nullptr;
  mCount = 0;
  mCapacity = 0;
}

void CFileIO::SetImmediateSynch(bool on) { mImmediate = on ? 1 : 0; }

void CFileIO::CheckUtf8Bom() {
  int first = CTesselInterface::GetC(mStream);
  if (first != 0xEF) {
    // Most files: one byte pushed back instead of a seek, which would re-read the file.
    if (first != EOF) ungetc(first, mStream);
    return;
  }
  if (CTesselInterface::GetC(mStream) == 0xBB && CTesselInterface::GetC(mStream) == 0xBF) return;
  CTesselInterface::FSeek(mStream, 0, SEEK_SET);
}

bool CFileIO::GetLine(char* buffer) {
  unsigned int used = 0;
  for (int c = CTesselInterface::GetC(mStream); c != EOF; c = CTesselInterface::GetC(mStream)) {
    if (c == '\r' || c == '\n') {
      if (used > 0) break;
      continue;
    }
    buffer[used++] = static_cast<char>(c);
    if (used == kMaxLine) break;
  }
  buffer[used] = '\0';
  return used > 0;
}

unsigned int CFileIO::NextLine() {
  unsigned int consumed = 0;
  for (int c = CTesselInterface::GetC(mStream); c != EOF; c = CTesselInterface::GetC(mStream)) {
    ++consumed;
    if (c == '\n') break;
  }
  return consumed;
}

bool CFileIO::Parse() {
  char line[kMaxLine + 1];
  while (GetLine(line)) {
    char* equals = strchr(line, '=');
    if (equals == nullptr) continue;
    if (mCount == kMaxEntries) {
      CTesselInterface::Trace("CFileIO::Open( %s ) - refused: more than %u keys.", mPath, kMaxEntries);
      return false;
    }
    *equals = '\0';
    tFileIOEntry* entry = NewEntry(StripWhitespace(line));
    if (entry == nullptr) return false;
    char* value = StripWhitespace(equals + 1);
    if (value[0] == '"') {
      char const* closing = strchr(value + 1, '"');
      if (closing != nullptr && closing[1] == '\0')
        entry->quoted = 1;
      else
        entry->list = 1;
      entry->value = StripQuotes(value);
    } else {
      entry->value = CopyText(value);
    }
    if (entry->value == nullptr) return false;
  }
  return true;
}

// --- Table ---

tFileIOEntry* CFileIO::NewEntry(char const* key) {
  char* copy = CopyText(key);
  if (copy == nullptr) return nullptr;
  if (mCount == mCapacity) {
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
  return entry;
}

tFileIOEntry* CFileIO::PrepareEntry(char const* key) {
  tFileIOEntry* entry = FindKey(key);
  if (entry == nullptr) return NewEntry(key);
  CTesselInterface::Free(entry->value);
  entry->value = nullptr;
  return entry;
}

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
  return entry != nullptr ? ParseUIntValue(entry->value) : 0xFFFFFFFFu;
}

unsigned int CFileIO::GetUIntList(char const* key, unsigned int*& items) const {
  tFileIOEntry const* entry = FindKey(key);
  if (entry == nullptr) return 0;
  if (entry->value == nullptr || entry->value[0] == '\0') {
    items = nullptr;
    return 0;
  }
  unsigned int count = CharCount(entry->value, ',') + 1;
  unsigned int* numbers =
      static_cast<unsigned int*>(CTesselInterface::Malloc(static_cast<int>(count * sizeof(unsigned int))));
  items = numbers;
  if (numbers == nullptr) return 0;
  char const* item = entry->value;
  for (unsigned int i = 0; i < count; ++i) {
    numbers[i] = ParseHexItem(item);
    item = strchr(item, ',');
    if (item != nullptr) ++item;
  }
  return count;
}

unsigned int CFileIO::GetStrList(char const* key, char**& items) const {
  tFileIOEntry const* entry = FindKey(key);
  if (entry == nullptr) return 0;
  return Split(entry->value != nullptr ? entry->value : "", ",", items);
}

unsigned int CFileIO::Keys(char**& keys) const {
  if (mCount == 0) return 0;
  char** array = static_cast<char**>(CTesselInterface::Malloc(static_cast<int>(mCount * sizeof(char*))));
  keys = array;
  if (array == nullptr) return 0;
  for (uint32_t i = 0; i < mCount; ++i) array[i] = mEntries[i].key;
  return mCount;
}

// --- Changes ---

bool CFileIO::Changed() {
  mUnsaved = 1;
  return mImmediate ? Write() : true;
}

bool CFileIO::Store(char const* key, char* value) {
  tFileIOEntry const* existing = FindKey(key);
  bool quoted = existing != nullptr && existing->quoted != 0;
  bool list = existing != nullptr && existing->list != 0;
  if (!KeyValueReadsBack(key, value, quoted, list, kMaxLine)) {
    CTesselInterface::Trace("CFileIO::Set( %s ) - refused: the line would not read back as written.",
                            key != nullptr ? key : "(null)");
    CTesselInterface::Free(value);
    return false;
  }
  tFileIOEntry* entry = PrepareEntry(key);
  if (entry == nullptr) {
    CTesselInterface::Free(value);
    return false;
  }
  entry->value = value;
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
  CTesselInterface::SNPrintF(text, sizeof(text), "0x%08X", n);
  return SetStr(key, text);
}

bool CFileIO::SetUIntList(char const* key, unsigned int const* items, unsigned int count) {
  if (key == nullptr || (items == nullptr && count != 0)) return false;
  if (count == 0) return Store(key, nullptr);
  std::string joined;
  for (unsigned int i = 0; i < count; ++i) {
    if (i > 0) joined += ',';
    joined += FormatListItem(items[i]);
  }
  return SetStr(key, joined.c_str());
}

bool CFileIO::SetStrList(char const* key, char const** items, unsigned int count) {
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
  CTesselInterface::Free(entry->key);
  CTesselInterface::Free(entry->value);
  uint32_t index = static_cast<uint32_t>(entry - mEntries);
  memmove(&mEntries[index], &mEntries[index + 1], (mCount - index - 1) * sizeof(tFileIOEntry));
  if (--mCount == 0) Clear();
  return Changed();
}
