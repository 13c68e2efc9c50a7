// Key=value file: reading a file into the table.
#include <errno.h>
#include <sys/stat.h>
#include <cstring>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/TesselInterface.h>
#include "keyvalue/FileIOChange.h"
#include "pxos/FileSystem.h"

using namespace SparvoInternal;

bool CFileIO::Open(char const* path) {
  if (path == nullptr) return false;
  char* copy = CopyText(path);  // the path may be our own, which Close frees
  if (copy == nullptr) return false;
  Close();
  mPath = copy;
  return Read(mPath) == kReadWhole;
}

CFileIO::ReadResult CFileIO::Read(char const* path) {
  // A FIFO would block the open and a device never ends: only a regular file is read. It is
  // read to its end (a kernel file tells the size 0, a file may grow meanwhile), but never past
  // the bound: a file that passes it, at the open or while read, is refused.
  struct stat info;
  mStream = pxos::FopenRegular(path, &info);
  if (mStream == nullptr) return errno == ENOENT || errno == ENOTDIR ? kReadMissing : kReadRefused;
  bool read = false;
  bool tooLarge = info.st_size > 0 && static_cast<uint64_t>(info.st_size) > kMaxFileBytes;
  if (!tooLarge) {
    mLeft = kMaxFileBytes + 1;  // a byte taken past the bound tells a file that passes it
    CheckUtf8Bom();
    // A read error, like a table that cannot be held whole, is a file that could not be read:
    // nothing of it is kept, since a partial table would be written back over the rest.
    read = Parse() && ferror(mStream) == 0;
    tooLarge = mLeft == 0;
    if (!read && !tooLarge && ferror(mStream) == 0) {
      CTesselInterface::Trace("CFileIO::Open( %s ) - refused: its keys would take more than %zu bytes.", path,
                              static_cast<size_t>(kMaxTableBytes));
    }
  }
  if (tooLarge) {
    read = false;
    CTesselInterface::Trace("CFileIO::Open( %s ) - refused: larger than %llu bytes.", path,
                            static_cast<unsigned long long>(kMaxFileBytes));
  }
  CTesselInterface::FClose(mStream);
  mStream = nullptr;
  mLeft = 0;
  if (!read) FreeTable();
  return read ? kReadWhole : kReadRefused;
}

int CFileIO::NextByte() {
  if (mLeft == 0) return EOF;
  const int c = CTesselInterface::GetC(mStream);
  if (c != EOF) --mLeft;
  return c;
}

void CFileIO::CheckUtf8Bom() {
  int first = NextByte();
  if (first != 0xEF) {
    // Most files: one byte pushed back instead of a seek, which would re-read the file.
    if (first != EOF && ungetc(first, mStream) != EOF) ++mLeft;
    return;
  }
  uint64_t taken = 1;
  const int second = NextByte();
  if (second != EOF) ++taken;
  if (second == 0xBB) {
    const int third = NextByte();
    if (third == 0xBF) return;
    if (third != EOF) ++taken;
  }
  // A partial mark is text: read again from the start.
  if (CTesselInterface::FSeek(mStream, 0, SEEK_SET)) mLeft += taken;
}

bool CFileIO::GetLine(char* buffer) {
  unsigned int used = 0;
  for (int c = NextByte(); c != EOF; c = NextByte()) {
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
  for (int c = NextByte(); c != EOF; c = NextByte()) {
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
    *equals = '\0';
    char* key = StripWhitespace(line);
    char* value = StripWhitespace(equals + 1);
    const bool quotedText = value[0] == '"';
    // What the entry will take, before anything of it is made.
    const size_t valueLength = strlen(value) - (quotedText ? CharCount(value, '"') : 0);
    if (!Fits(EntrySlotBytes() + TextBytes(key) + TextBytes(valueLength))) return false;
    tFileIOEntry* entry = NewEntry(key);
    if (entry == nullptr) return false;
    char* stored = nullptr;
    bool quoted = false;
    bool list = false;
    if (quotedText) {
      char const* closing = strchr(value + 1, '"');
      quoted = closing != nullptr && closing[1] == '\0';
      list = !quoted;
      stored = StripQuotes(value);
    } else {
      stored = CopyText(value);
    }
    if (stored == nullptr) return false;
    SetEntryValue(entry, stored, quoted, list);
  }
  return true;
}
