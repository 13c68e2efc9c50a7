// Key=value text files (meta.inf, profile.dsc, settings.cfg, request files): read whole
// into a key table on Open, edited in memory, replaced whole and atomically by Write.
// Arrays and texts that getters hand out are freed with CTesselInterface::Free.
#pragma once
#include <SparvoJSON/SparvoJSONExport.h>
#include <cstdint>
#include <cstdio>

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

  // Replaces the file with the table when something changed. False when the file could not
  // be replaced; the file is then left as it was and the changes stay unsaved.
  virtual bool Write();

  // Reads the file into the table; the path is kept even when the file cannot be opened,
  // so that Write creates it. True when the file was opened.
  bool Open(char const* path);
  // Close drops the table and the path without writing; Clear drops the table only. Immediate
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
  // the format gives it a meaning, or a line longer than the reader's 255 characters.
  // (Outer blanks of a value written bare are dropped by the reader, as in any such file.)
  bool SetStr(char const* key, char const* text);
  bool SetUInt(char const* key, unsigned int n);
  bool SetUIntList(char const* key, unsigned int const* items, unsigned int count);
  bool SetStrList(char const* key, char const** items, unsigned int count);
  bool RmKey(char const* key);

 protected:
  static const unsigned int kMaxLine = 255;
  // A device file holds a few dozen keys. Each key costs its line and about 80 bytes more, so
  // this bounds what any file may take (about 2.3 MB) whatever its size; a file with more keys
  // is refused as unreadable. Lines without '=' cost only the time to read them.
  static const unsigned int kMaxEntries = 4096;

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
  bool Store(char const* key, char* value);  // takes the value (may be null)
  bool Changed();

  uint32_t mCapacity;
};
