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
  TextOut() : at_(nullptr), limit_(nullptr) { grow(64); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  // Room for `count` more bytes at the cursor; write them, then advance() to the end of what
  // was written.
  char* room(size_t count) {
    if (static_cast<size_t>(limit_ - at_) < count) grow(count);
    return at_;
  }
  void advance(char* end) { at_ = end; }

  void put(char c) { *room(1) = c, ++at_; }
  void put(const char* text, size_t count) {
    memcpy(room(count), text, count);
    at_ += count;
  }
  template <size_t N>
  void put(const char (&literal)[N]) {
    put(literal, N - 1);
  }

  bool empty() const { return at_ == text_.data(); }
  // Drops what was written after the first `count` bytes.
  void truncate(size_t count) {  // px-os-ok: a text buffer, not a file
    if (count < size()) at_ = &text_[0] + count;
  }
  char back() const { return at_[-1]; }
  size_t size() const { return static_cast<size_t>(at_ - text_.data()); }

  // The text written, handed over without a copy; nothing may be written afterwards.
  std::string take() {
    text_.resize(size());
    at_ = limit_ = nullptr;
    return std::move(text_);
  }

 private:
  void grow(size_t count) {
    size_t used = at_ != nullptr ? size() : 0;
    text_.resize(std::max(text_.size() * 2, used + count));
    at_ = &text_[0] + used;
    limit_ = &text_[0] + text_.size();
  }

  std::string text_;
  char* at_;
  char* limit_;
};

}  // namespace OZM
