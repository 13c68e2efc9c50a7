// Growable byte string with its own small format routine.
#pragma once
#include <cstdarg>
#include <cstddef>

// Holds its text in a heap buffer of mCapacity bytes: mLength bytes of text and then a NUL. A
// default-constructed string owns no buffer, so c_str() returns null until text is set.
class SI_FlashString {
 public:
  SI_FlashString() = default;
  SI_FlashString(const char* text);  // NOLINT: converts like the player's strings
  SI_FlashString(const SI_FlashString& other);
  ~SI_FlashString();
  SI_FlashString& operator=(const char* text);
  SI_FlashString& operator=(const SI_FlashString& other);
  SI_FlashString& operator+=(const char* text);
  bool operator==(const SI_FlashString& other) const;

  void Set(const char* text);
  void SetN(const char* text, int n);
  void Copy(const SI_FlashString& other);
  void AppendChar(char c);
  void AppendString(const char* text);
  void AppendInt(int value, int radix);
  void AppendTwoDigits(int value);
  void AppendThreeChars(const char* text);
  void AppendFormat(const char* format, ...);
  // Reads its arguments from the va_list it is given. AppendFormat and Format only open and close
  // that list around this call.
  void AppendFormatV(const char* format, va_list args);
  void Format(const char* format, ...);
  // Format calls Truncate(0) to empty the string before appending, so Format replaces the contents
  // while AppendFormat adds to them.
  void Truncate(int n);
  void ToUpper();
  void ToLower();
  SI_FlashString SubString(int first, int last) const;
  double CharCodeAt(int i) const;
  static SI_FlashString CharFromCode(double code);
  static char HexChar(int value);
  static int CharFromHexString(const char* text);

  const char* c_str() const { return mChars; }
  int Length() const { return mLength; }
  int Capacity() const { return mCapacity; }

 private:
  void Assign(const char* text, size_t len);
  void Grow(int capacity);
  void Clear();

  char* mChars = nullptr;  // NUL-terminated; null when empty
  int mLength = 0;         // bytes
  // The count includes the terminator, so while a buffer is held mLength is at most mCapacity - 1.
  int mCapacity = 0;       // bytes, terminator included
};
