// String helpers: comparisons, searches, copies and character tests.
#include "util/StringHelpers.h"

#include <cstring>
#include <new>

// Case-insensitive: returns 1 only when the lowered bytes match up to and including a's
// terminator. A null on either side gives 0, so two nulls are not equal.
int StrEqual(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return 0;
  for (;; ++a, ++b) {
    if (ToLowerChar(*a) != ToLowerChar(*b)) return 0;
    if (*a == '\0') return 1;
  }
}

int VarStrEqual(const char* a, const char* b, int caseSensitive) {
  if (a == nullptr || b == nullptr) return 0;
  if (caseSensitive != 0) return std::strcmp(a, b) == 0 ? 1 : 0;
  return StrEqual(a, b);
}

// Bytes are compared as unsigned, so bytes above 127 sort after ASCII. The result is the
// difference of the first differing bytes: "abc" against "abd" gives 'c' - 'd' = -1. A null input
// returns 0, the same as equal strings.
int StrCompare(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return 0;
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  while (*x != '\0' && *x == *y) {
    ++x;
    ++y;
  }
  return static_cast<int>(*x) - static_cast<int>(*y);
}

// An empty prefix matches at once and returns s itself.
const char* StripPrefixCaseSensitive(const char* s, const char* prefix) {
  if (s == nullptr || prefix == nullptr) return nullptr;
  size_t n = std::strlen(prefix);
  return std::strncmp(s, prefix, n) == 0 ? s + n : nullptr;
}

// Digits accumulate with wrap-around, like the 32-bit device does, without overflow.
int ToInt(const char* s) {
  // Accepts at most one leading '-', with no '+' and no spaces, and stops at the first non-digit:
  // "12x" gives 12, and "-" or "" give 0. "4294967297" wraps to 1.
  if (s == nullptr) return 0;
  bool negative = false;
  if (*s == '-') {
    negative = true;
    ++s;
  }
  unsigned int value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) value = value * 10u + static_cast<unsigned int>(*s - '0');
  // The negation is done on the unsigned value, so "-2147483648" comes back as INT_MIN.
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

char* ConcatStr(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  size_t la = std::strlen(a);
  size_t lb = std::strlen(b);
  char* out = new (std::nothrow) char[la + lb + 1];
  if (out == nullptr) return nullptr;
  std::memcpy(out, a, la);
  // Copies lb + 1 bytes so that b's terminator ends the result. The caller frees the result with
  // delete[].
  std::memcpy(out + la, b, lb + 1);
  return out;
}

char* CreateStr(const char* s) {
  if (s == nullptr) return nullptr;
  return CreateStr(s, static_cast<int>(std::strlen(s)));
}

// Copies at most n bytes and stops at the text's end, so a short text is never over-read.
char* CreateStr(const char* s, int n) {
  if (s == nullptr || n < 0) return nullptr;
  // For example, ("hello", 3) gives "hel" and n = 0 gives an empty string.
  size_t len = strnlen(s, static_cast<size_t>(n));
  char* out = new (std::nothrow) char[len + 1];
  if (out == nullptr) return nullptr;
  std::memcpy(out, s, len);
  out[len] = '\0';
  return out;
}

// Unlike std::strchr, searching for '\0' never matches the terminator and returns null.
const char* StrChr(const char* s, char ch) {
  if (s == nullptr) return nullptr;
  for (; *s != '\0'; ++s) {
    if (*s == ch) return s;
  }
  return nullptr;
}

const char* S_StrStr(const char* s, const char* sub) {
  if (s == nullptr) return nullptr;
  // A null or empty sub matches at the start of s.
  if (sub == nullptr || *sub == '\0') return s;
  return std::strstr(s, sub);
}

// Tries each start position in s and compares lowered bytes against sub.
const char* FlashStrIStr(const char* s, const char* sub) {
  if (s == nullptr || sub == nullptr) return nullptr;
  for (; *s != '\0'; ++s) {
    const char* a = s;
    const char* b = sub;
    while (*b != '\0' && ToLowerChar(*a) == ToLowerChar(*b)) {
      ++a;
      ++b;
    }
    if (*b == '\0') return s;
  }
  // With an empty s the loop never runs, so this line still lets an empty sub match it.
  return *sub == '\0' ? s : nullptr;
}

bool CharIsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool CharIsLower(char c) { return c >= 'a' && c <= 'z'; }
bool CharIsAlpha(char c) { return CharIsUpper(c) || CharIsLower(c); }

// -1 marks a byte that is not a hex digit, so callers can tell it apart from a real 0.
int ParseHexChar(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The list must end with a null entry, and each entry and the list itself must come from new[].
void deleteArray(char** list) {
  if (list == nullptr) return;
  for (char** p = list; *p != nullptr; ++p) delete[] * p;
  delete[] list;
}
