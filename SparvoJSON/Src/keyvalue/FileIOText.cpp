// Key=value file: text helpers. New texts come from CTesselInterface::Malloc.
#include <cstring>
#include <string>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/TesselInterface.h>
#include "keyvalue/KeyValueText.h"

// Returns a new copy from CTesselInterface::Malloc, terminator included, which the caller frees.
// It returns nullptr for a null text or a failed allocation.
char* CFileIO::CopyText(char const* text) {
  if (text == nullptr) return nullptr;
  size_t length = strlen(text);
  char* copy = static_cast<char*>(CTesselInterface::Malloc(static_cast<int>(length + 1)));
  if (copy != nullptr) memcpy(copy, text, length + 1);
  return copy;
}

// Works in place and returns a pointer into the given text. Leading spaces and tabs are skipped,
// while trailing spaces, tabs, CR and LF are cut off by writing terminators over them.
char* CFileIO::StripWhitespace(char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  size_t length = strlen(text);
  while (length > 0 && strchr(" \t\r\n", text[length - 1]) != nullptr) text[--length] = '\0';
  return text;
}

// Removes every double quote, not only the outer ones, working on a fresh copy. A list written as
// "a","b" comes back as a,b.
char* CFileIO::StripQuotes(char const* text) {
  char* copy = CopyText(text);
  if (copy == nullptr) return nullptr;
  char* out = copy;
  for (char const* p = copy; *p != '\0'; ++p) {
    if (*p != '"') *out++ = *p;
  }
  *out = '\0';
  return copy;
}

// A null text counts 0.
unsigned int CFileIO::CharCount(char const* text, char c) {
  unsigned int count = 0;
  for (char const* p = text; p != nullptr && *p != '\0'; ++p) count += *p == c ? 1 : 0;
  return count;
}

// KeyValueLine with an empty key starts with '=', so skipping one character leaves only the quoted
// value, e.g. "x" for x.
char* CFileIO::AddQuotes(char const* text) {
  return CopyText(SparvoInternal::KeyValueLine("", text, true, false).c_str() + 1);
}

char* CFileIO::AddListQuotes(char const* text) {
  return CopyText(SparvoInternal::KeyValueLine("", text, false, true).c_str() + 1);
}

// For "a,,b" and "," the count is 3 and the items are "a", "" and "b"; a text without the
// separator gives one item. On any failure 0 is returned, items is left as it was and nothing
// stays allocated. Otherwise the caller frees each item and then the array.
unsigned int CFileIO::Split(char const* text, char const* separator, char**& items) {
  if (text == nullptr || separator == nullptr || *separator == '\0') return 0;
  size_t step = strlen(separator);
  unsigned int count = 1;
  for (char const* p = strstr(text, separator); p != nullptr; p = strstr(p + step, separator)) ++count;
  char** array = static_cast<char**>(CTesselInterface::Malloc(static_cast<int>(count * sizeof(char*))));
  if (array == nullptr) return 0;
  char const* start = text;
  for (unsigned int i = 0; i < count; ++i) {
    char const* end = strstr(start, separator);
    size_t length = end != nullptr ? static_cast<size_t>(end - start) : strlen(start);
    array[i] = CopyText(std::string(start, length).c_str());
    if (array[i] == nullptr) {
      for (unsigned int j = 0; j < i; ++j) CTesselInterface::Free(array[j]);
      CTesselInterface::Free(array);
      return 0;
    }
    start = end != nullptr ? end + step : start + length;
  }
  items = array;
  return count;
}
