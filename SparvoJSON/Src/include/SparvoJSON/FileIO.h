// Key=value text files (meta.inf, profile.dsc, settings.cfg, request files): read whole
// into a key table on Open, edited in memory, replaced whole and atomically by Write.
// Arrays and texts that getters hand out are freed with CTesselInterface::Free.
#pragma once
#include <SparvoJSON/SparvoJSONExport.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct tFileIOChange;

struct tFileIOEntry {
  char* key;
  char* value;     // null when a list setter stored no items
  uint8_t quoted;  // read as one double-quoted string; written back in quotes
  uint8_t list;    // read as a quoted list; each item written back in quotes
};

class SPARVOJSON_API CFileIO {
 public:
  // No path, no entries, immediate writing off.
  CFileIO();
  // Copies re-read the source's file; changes the source has not written are not carried over.
  CFileIO(CFileIO const& other);
  CFileIO& operator=(CFileIO const& other);
  virtual ~CFileIO();  // closes; unsaved changes are lost

  // Replaces the file when something changed. What is written is the file as it is then
  // (another object or process may have written it since this one read it) with this object's
  // own changes applied in order, so no key set by another writer is lost; the table stays as
  // this object read and set it. The folder is locked while the file is read again and
  // replaced, so writers in other processes take turns. False when the file could not be
  // replaced, or when the file there cannot be read (not a regular file, unreadable, or past the
  // bound below), which is never replaced; the file is then left as it was and the changes stay
  // unsaved.
  virtual bool Write();

  // Reads the file into the table; the path is kept even when the file cannot be opened,
  // so that Write creates a missing file. True when the file was read whole. Anything but a
  // regular file (a FIFO, a device, a folder) is unreadable and is neither waited for nor read.
  bool Open(char const* path);
  // Close drops the table and the path without writing; Clear drops the table only (the next
  // Write then drops every key the file holds, except those set after Clear). Immediate
  // synch makes every change write the file at once and answer Write's result.
  void Close();
  void Clear();
  void SetImmediateSynch(bool on);

  // The first entry of the key, borrowed, or null; whether there is one; its value text, borrowed
  // until the entry changes or the file closes, null when absent.
  tFileIOEntry* FindKey(char const* key) const;
  bool HasKey(char const* key) const;
  char const* GetStr(char const* key) const;
  // Absent or malformed: 0xFFFFFFFF; empty: 0; "0x" hexadecimal or decimal digits.
  unsigned int GetUInt(char const* key) const;
  unsigned int GetUIntList(char const* key, unsigned int*& items) const;
  unsigned int GetStrList(char const* key, char**& items) const;
  unsigned int Keys(char**& keys) const;  // the key texts are borrowed, the array is the caller's

  // Setters refuse (false, nothing changed) what would break the file when read again: a
  // line end, '=' or outer blanks in the key, a line end in the value, a double quote where
  // the format gives it a meaning, a line longer than the reader's 255 characters, or a
  // table that would pass the memory bound below (the reader would refuse the file).
  // (Outer blanks of a value written bare are dropped by the reader, as in any such file.)
  bool SetStr(char const* key, char const* text);
  bool SetUInt(char const* key, unsigned int n);
  bool SetUIntList(char const* key, unsigned int const* items, unsigned int count);
  bool SetStrList(char const* key, char const** items, unsigned int count);
  bool RmKey(char const* key);

 protected:
  static const unsigned int kMaxLine = 255;
  // What the key table and the list of unsaved changes may take in memory, counted as the
  // allocations they make (TableBytes). A device file takes a few kilobytes and a 1 MB file of
  // ordinary lines about 3 MB; without a bound a 16 MB file of "=" lines took 700 MB. A file
  // whose table would pass it is refused as unreadable, and so is a change that would pass it,
  // so every file this class writes reads back. Lines without '=' cost only the time to read.
  // Write holds the file as it is then in a second table of the same bound while it merges.
  // The fuzz build lowers it (PX_KEYVALUE_TABLE_BYTES) so that its inputs of a few kilobytes
  // reach it.
#ifdef PX_KEYVALUE_TABLE_BYTES
  static constexpr size_t kMaxTableBytes = PX_KEYVALUE_TABLE_BYTES;
#else
  static constexpr size_t kMaxTableBytes = 16u * 1024 * 1024;
#endif
  // Nothing larger is read at all (the most any one input may be).
  static constexpr uint64_t kMaxFileBytes = 512u * 1024 * 1024;

  size_t TableBytes() const { return mTableBytes + mChangeBytes; }

  // Reading and writing steps of Open and Write.
  bool Parse();                // false when the table could not be held whole
  bool GetLine(char* buffer);  // buffer of kMaxLine + 1 bytes
  unsigned int NextLine();
  void CheckUtf8Bom();
  bool WriteBuffer(char const* line, unsigned int length);
  tFileIOEntry* PrepareEntry(char const* key);
  tFileIOEntry* NewEntry(char const* key);

  // Text helpers; the texts and arrays they return are new and the caller's, except that
  // StripWhitespace trims in place and answers a pointer into its argument.
  static char* StripWhitespace(char* text);
  static char* StripQuotes(char const* text);
  static unsigned int CharCount(char const* text, char c);
  static char* AddQuotes(char const* text);
  static char* AddListQuotes(char const* text);
  static unsigned int Split(char const* text, char const* separator, char**& items);
  static char* CopyText(char const* text);

  FILE* mStream;
  uint8_t mUnsaved;
  uint8_t mImmediate;
  tFileIOEntry* mEntries;
  uint32_t mCount;
  char* mPath;

 private:
  enum ReadResult { kReadWhole, kReadMissing, kReadRefused };
  ReadResult Read(char const* path);         // into an empty table
  int NextByte();                            // GetC, but never past the bound (mLeft)
  bool Store(char const* key, char* value);  // takes the value (may be null)
  bool Changed();
  void FreeTable();
  void ForgetEntry(uint32_t index);  // frees it; the entries after it move up
  bool SetEntryValue(tFileIOEntry* entry, char* value, bool quoted, bool list);  // takes the value
  bool Fits(size_t more, size_t freed = 0) const;  // within the bound, after freed goes and more comes

  // The changes made since the last Write, in order, to be applied to the file as it is then.
  bool NoteSet(char const* key, char const* value, bool quoted, bool list);
  bool NoteRemove(char const* key);
  tFileIOChange* NewChange(char const* key, char const* value);
  size_t ChangeBytes(char const* key, char const* value) const;  // what noting a set takes
  size_t KeptChangeBytes(char const* key) const;                 // what noting a set frees
  void DropChanges();
  // On a table read from the file: applies the changes in order, each key found through an
  // index of the changed keys. False when the result would not fit or memory ran out.
  bool ApplyChanges(tFileIOChange const* changes, uint32_t count);
  // The file as it is now with this object's changes applied; false when the file there is
  // refused or the result would not fit.
  bool MergeWithFile(CFileIO& merged) const;

  uint32_t mCapacity;
  size_t mTableBytes;
  uint64_t mLeft;  // bytes the reader may still take: 0 once it took one past kMaxFileBytes
  tFileIOChange* mChanges;
  uint32_t mChangeCount;
  uint32_t mChangeCapacity;
  size_t mChangeBytes;
  uint8_t mCleared;  // Clear came first: the file's keys are dropped before the changes
};
