// UTF-8 to UTF-16 and back through iconv; nothing in the system calls these two.
#include <iconv.h>

#include <cstdio>

#include <hostif/HostIfExports.h>

namespace {
// Converts `in` (length bytes) into at most `room` bytes of `out`; false on any failure.
int Convert(const char* to, const char* from, const char* in, int length, char* out, size_t room) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    perror("Conversion Not possible");
    return -1;
  }
  char* src = const_cast<char*>(in);
  size_t srcLeft = static_cast<size_t>(length);
  char* dst = out;
  size_t dstLeft = room;
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) {
    perror("Error in input or output");
    return -1;
  }
  return 0;
}
}  // namespace

// The output never needs more than a byte-order mark and two bytes per input byte, so the
// caller's buffer is taken to hold (length + 1) * 2 bytes.
extern "C" int ConvertCStringToUTF16String(const char* in, int length, char* out) {
  if (in == nullptr || out == nullptr || length < 0) return -1;
  size_t room = (static_cast<size_t>(length) + 1) * 2;
  if (Convert("UTF16", "UTF8", in, length, out, room) != 0) return -1;
  return (length + 1) * 2;
}

// The caller's buffer is taken to hold as many bytes as the input has.
extern "C" int ConvertUTF16StringToCString(const char* in, int length, char* out) {
  if (in == nullptr || out == nullptr || length < 0) return -1;
  if (Convert("UTF8", "UTF16", in, length, out, static_cast<size_t>(length)) != 0) return -1;
  return length / 2;
}
