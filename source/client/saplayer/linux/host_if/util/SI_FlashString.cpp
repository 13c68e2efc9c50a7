// Growable string: storage, copies, appends and queries.
#include "util/SI_FlashString.h"

#include <cmath>
#include <cstring>
#include <new>

#include "util/StringHelpers.h"

// Construction takes the same path as assignment, so even null text gives an allocated empty
// string.
SI_FlashString::SI_FlashString(const char* text) { Set(text); }

SI_FlashString::SI_FlashString(const SI_FlashString& other) { Copy(other); }

SI_FlashString::~SI_FlashString() { delete[] mChars; }

SI_FlashString& SI_FlashString::operator=(const char* text) {
  Set(text);
  return *this;
}

SI_FlashString& SI_FlashString::operator=(const SI_FlashString& other) {
  Copy(other);
  return *this;
}

SI_FlashString& SI_FlashString::operator+=(const char* text) {
  AppendString(text);
  return *this;
}

// Clear leaves no buffer, while Set allocates one even for null or empty text, so a cleared string
// and one set to "" compare unequal.
bool SI_FlashString::operator==(const SI_FlashString& other) const {
  if (this == &other) return true;
  if (mChars != nullptr && other.mChars != nullptr) return std::strcmp(mChars, other.mChars) == 0;
  return mChars == nullptr && other.mChars == nullptr;
}

void SI_FlashString::Clear() {
  delete[] mChars;
  mChars = nullptr;
  mLength = 0;
  mCapacity = 0;
}

void SI_FlashString::Set(const char* text) { SetN(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0); }

void SI_FlashString::SetN(const char* text, int n) {
  // strnlen stops at an earlier terminator, so SetN("ab", 5) stores "ab"; a zero or negative n
  // stores an empty string.
  Assign(text, (text != nullptr && n > 0) ? strnlen(text, static_cast<size_t>(n)) : 0);
}

// The new text is copied before the old one is freed, so a text taken from this string's own
// characters survives.
void SI_FlashString::Assign(const char* text, size_t len) {
  char* chars = new (std::nothrow) char[len + 1];
  if (chars == nullptr) return;
  if (len > 0) std::memcpy(chars, text, len);
  chars[len] = '\0';
  delete[] mChars;
  mChars = chars;
  mLength = static_cast<int>(len);
  // Capacity is exact after an assign, so the next append of any kind always grows the buffer.
  mCapacity = mLength + 1;
}

void SI_FlashString::Copy(const SI_FlashString& other) {
  if (this == &other) return;
  if (other.mChars == nullptr) {
    Clear();
    return;
  }
  Assign(other.mChars, static_cast<size_t>(other.mLength));
}

void SI_FlashString::Grow(int capacity) {
  // The caller must ask for more than mLength bytes, because the terminator is written at mLength.
  // A failed allocation leaves the string unchanged.
  char* chars = new (std::nothrow) char[static_cast<size_t>(capacity)];
  if (chars == nullptr) return;
  if (mChars != nullptr) std::memcpy(chars, mChars, static_cast<size_t>(mLength));
  chars[mLength] = '\0';
  delete[] mChars;
  mChars = chars;
  mCapacity = capacity;
}

void SI_FlashString::AppendChar(char c) {
  // A cleared string has capacity 0, so its first character grows the buffer to 256 bytes.
  if (mLength >= mCapacity - 1) Grow(mCapacity + 256);
  if (mLength >= mCapacity - 1) return;  // out of memory: the string stays as it was
  mChars[mLength++] = c;
  mChars[mLength] = '\0';
}

void SI_FlashString::AppendString(const char* text) {
  if (text == nullptr) return;
  // Text pointing into this buffer is copied out before any growth.
  if (mChars != nullptr && text >= mChars && text < mChars + mCapacity) {
    SI_FlashString own(text);  // growing would free the text being appended
    AppendString(own.mChars);
    return;
  }
  int added = static_cast<int>(std::strlen(text));
  int needed = mLength + 1 + added;
  // Growth adds a margin of 256 bytes, or 1024 once capacity reaches 1024. For example, length 5
  // with capacity 6 appending "abc" needs 9 and grows to 265.
  if (needed >= mCapacity) Grow(needed + (mCapacity < 1024 ? 256 : 1024));
  // Capacity stays below the need only when Grow failed, and the string is then left unchanged.
  if (needed > mCapacity) return;
  std::memcpy(mChars + mLength, text, static_cast<size_t>(added) + 1);
  mLength += added;
}

void SI_FlashString::AppendInt(int value, int radix) {
  // A radix outside 2 to 36 appends nothing.
  if (radix < 2 || radix > 36) return;
  if (value == 0) {
    AppendChar('0');
    return;
  }
  // Negating in unsigned arithmetic also covers the smallest int: -2147483648 gives the magnitude
  // 2147483648.
  unsigned int magnitude = static_cast<unsigned int>(value);
  if (value < 0) {
    AppendChar('-');
    magnitude = 0u - magnitude;
  }
  // Digits are collected least significant first and appended in reverse; 40 bytes exceed the 32
  // digits of radix 2. Digits from 10 up are lower-case letters, so 255 in radix 16 gives "ff".
  char digits[40];
  int n = 0;
  while (magnitude != 0) {
    unsigned int d = magnitude % static_cast<unsigned int>(radix);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
    magnitude /= static_cast<unsigned int>(radix);
  }
  while (n > 0) AppendChar(digits[--n]);
}

void SI_FlashString::AppendTwoDigits(int value) {
  // Single digits are padded: 7 gives "07", while 12 stays "12".
  if (value <= 9) AppendChar('0');
  AppendInt(value, 10);
}

// Stops at the text's end: a shorter text is not read past its terminator.
void SI_FlashString::AppendThreeChars(const char* text) {
  if (text == nullptr) return;
  for (int i = 0; i < 3 && text[i] != '\0'; ++i) AppendChar(text[i]);
}

void SI_FlashString::Truncate(int n) {
  // Truncate only shortens; the buffer and capacity stay as they were.
  if (mChars == nullptr || n < 0 || n >= mLength) return;
  mLength = n;
  mChars[n] = '\0';
}

void SI_FlashString::ToUpper() {
  for (int i = 0; i < mLength; ++i) mChars[i] = ToUpperChar(mChars[i]);
}

void SI_FlashString::ToLower() {
  for (int i = 0; i < mLength; ++i) mChars[i] = ToLowerChar(mChars[i]);
}

SI_FlashString SI_FlashString::SubString(int first, int last) const {
  SI_FlashString out;
  // A last of -1 means the final character, and the range is inclusive, so "hello" with 1 and 3
  // gives "ell". Any bound out of range gives an empty string.
  if (last == -1) last = mLength - 1;
  if (mChars == nullptr || first < 0 || first >= mLength || last >= mLength || last < first) return out;
  out.Assign(mChars + first, static_cast<size_t>(last - first + 1));
  return out;
}

double SI_FlashString::CharCodeAt(int i) const {
  // NaN marks an index outside the string; otherwise the result is the byte as 0 to 255.
  if (mChars == nullptr || i < 0 || i >= mLength) return std::nan("");
  return static_cast<double>(static_cast<unsigned char>(mChars[i]));
}

// A code that is not a number or out of the int range gives the code 0 instead of an
// undefined conversion.
SI_FlashString SI_FlashString::CharFromCode(double code) {
  int value = 0;
  if (std::isfinite(code) && code > -2147483649.0 && code < 2147483648.0) value = static_cast<int>(code);
  SI_FlashString out;
  // Code 0 stores a NUL character with length 1, which strlen-based readers see as empty; a code
  // of 65.7 truncates to 65.
  out.AppendChar(static_cast<char>(value));
  return out;
}

char SI_FlashString::HexChar(int value) {
  // Only the low four bits are used, with upper-case letters, so 26 gives 'A'.
  int v = value & 0xF;
  return static_cast<char>(v < 10 ? '0' + v : 'A' + (v - 10));
}

int SI_FlashString::CharFromHexString(const char* text) {
  if (text == nullptr) return 0;
  // text[1] is read only when text[0] parses. Invalid input gives 0, the same as "00", and digits
  // 4 and 15 give 79.
  int high = ParseHexChar(text[0]);
  if (high < 0) return 0;
  int low = ParseHexChar(text[1]);
  if (low < 0) return 0;
  return high * 16 + low;
}
