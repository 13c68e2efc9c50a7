// Text written at a cursor straight into a string's storage, for the writers (internal to the
// library). Writing a piece costs a bounds check and a copy; the string grows geometrically
// and is cut to the written length when it is taken.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

namespace OZM {

class TextOut {
 public:
  TextOut() : mAt(nullptr), mLimit(nullptr) { grow(64); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  // Room for `count` more bytes at the cursor; write them, then advance() to the end of what
  // was written.
  char* room(size_t count) {
    if (static_cast<size_t>(mLimit - mAt) < count) grow(count);
    return mAt;
  }
  void advance(char* end) { mAt = end; }

  void put(char c) { *room(1) = c, ++mAt; }
  void put(const char* text, size_t count) {
    memcpy(room(count), text, count);
    mAt += count;
  }
  template <size_t N>
  void put(const char (&literal)[N]) {
    put(literal, N - 1);
  }

  bool empty() const { return mAt == mText.data(); }
  // Drops what was written after the first `count` bytes.
  void truncate(size_t count) {  // px-os-ok: a text buffer, not a file
    if (count < size()) mAt = &mText[0] + count;
  }
  char back() const { return mAt[-1]; }
  size_t size() const { return static_cast<size_t>(mAt - mText.data()); }

  // The text written, handed over without a copy; nothing may be written afterwards.
  std::string take() {
    mText.resize(size());
    mAt = mLimit = nullptr;
    return std::move(mText);
  }

 private:
  void grow(size_t count) {
    size_t used = mAt != nullptr ? size() : 0;
    mText.resize(std::max(mText.size() * 2, used + count));
    mAt = &mText[0] + used;
    mLimit = &mText[0] + mText.size();
  }

  std::string mText;
  char* mAt;
  char* mLimit;
};

}  // namespace OZM
