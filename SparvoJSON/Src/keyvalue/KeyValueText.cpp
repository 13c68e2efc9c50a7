// Text rules of the key=value format.
#include "keyvalue/KeyValueText.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace SparvoInternal {

namespace {
// Saturation value for numbers that are not valid or do not fit in 32 bits.
const unsigned int kAllOnes = 0xFFFFFFFFu;

bool IsKeyBlank(char c) { return c == ' ' || c == '\t'; }

int KeyHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each comma closes one quoted item and opens the next, so a,b becomes "a","b". StripQuotes turns
// that form back into a,b.
void AppendListQuoted(std::string& out, char const* value) {
  out += '"';
  for (char const* p = value; *p != '\0'; ++p) {
    if (*p == ',')
      out += "\",\"";
    else
      out += *p;
  }
  out += '"';
}
}  // namespace

// The quoted flag wins over the list flag, and a null value gives just "key=".
std::string KeyValueLine(char const* key, char const* value, bool quoted, bool list) {
  std::string line(key != nullptr ? key : "");
  line += '=';
  if (value == nullptr) return line;
  if (quoted) {
    line += '"';
    line += value;
    line += '"';
  } else if (list) {
    AppendListQuoted(line, value);
  } else {
    line += value;
  }
  return line;
}

bool KeyValueReadsBack(char const* key, char const* value, bool quoted, bool list, unsigned int maxLine) {
  if (key == nullptr) return false;
  size_t keyLength = strlen(key);
  if (strpbrk(key, "=\r\n") != nullptr) return false;
  // The reader strips outer blanks of keys and skips a byte-order mark at the file's start.
  if (keyLength > 0 && (IsKeyBlank(key[0]) || IsKeyBlank(key[keyLength - 1]))) return false;
  if (strncmp(key, "\xEF\xBB\xBF", 3) == 0) return false;
  if (value != nullptr) {
    if (strpbrk(value, "\r\n") != nullptr) return false;
    // Any quote inside a quoted or list value is refused, since the reader drops every quote of
    // such a value.
    if (quoted || list) {
      if (strchr(value, '"') != nullptr) return false;
    } else {
      char const* first = value;
      while (IsKeyBlank(*first)) ++first;
      if (*first == '"') return false;  // would be read as a quoted value
    }
  }
  // The whole line, counted without its line end, must also fit the reader's line buffer.
  return KeyValueLine(key, value, quoted, list).size() <= maxLine;
}

// Only a lowercase "0x" followed by at least one more character selects base 16. So "0x" alone is
// read as decimal and its 'x' gives 0xFFFFFFFF, "0x1F" gives 31, and "12a" gives 0xFFFFFFFF.
unsigned int ParseUIntValue(char const* value) {
  if (value == nullptr || *value == '\0') return 0;
  unsigned int base = 10;
  char const* digits = value;
  if (strlen(value) > 2 && value[0] == '0' && value[1] == 'x') {
    base = 16;
    digits = value + 2;
  }
  uint64_t n = 0;
  for (char const* p = digits; *p != '\0'; ++p) {
    int d = KeyHexDigit(*p);
    if (d < 0 || static_cast<unsigned int>(d) >= base) return kAllOnes;
    n = n * base + static_cast<unsigned int>(d);
    // Checking after each digit keeps n within 64 bits, since n is at most 0xFFFFFFFF before the
    // multiply.
    if (n > kAllOnes) return kAllOnes;
  }
  return static_cast<unsigned int>(n);
}

// Reading stops at the first non-hex character, so " 1fz" gives 31. A "0x" or "0X" prefix is
// skipped only when a hex digit follows it, and "-1" gives 0xFFFFFFFF by wrapping.
unsigned int ParseHexItem(char const* item) {
  if (item == nullptr) return 0;
  char const* p = item;
  while (isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && KeyHexDigit(p[2]) >= 0) p += 2;
  uint64_t n = 0;
  for (; KeyHexDigit(*p) >= 0; ++p) {
    n = n * 16 + static_cast<unsigned int>(KeyHexDigit(*p));
    if (n > kAllOnes) return kAllOnes;  // the conversion saturates, whatever the sign
  }
  uint32_t result = static_cast<uint32_t>(n);
  return negative ? 0u - result : result;
}

// Ten gives "0xA", and the widest result, "0xFFFFFFFF", fits the buffer.
std::string FormatListItem(unsigned int n) {
  char text[16];
  snprintf(text, sizeof(text), n <= 9 ? "%u" : "0x%X", n);
  return text;
}

}  // namespace SparvoInternal
