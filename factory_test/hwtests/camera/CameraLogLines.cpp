#include "hwtests/camera/CameraLogLines.h"

#include <cstring>

namespace {
const char kCameraLogLinesPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of one value, two at a time; a log line's values are mostly under 10000,
// so those lengths go straight. Inline: a call per value costs as much as the digits.
inline char* Put(char* out, int value) {
  unsigned int m = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
  if (value < 0) *out++ = '-';
  int n = 4;
  if (m < 10) {
    *out = static_cast<char>('0' + m);
    return out + 1;
  } else if (m < 100) {
    n = 2;
  } else if (m < 1000) {
    n = 3;
  } else if (m >= 10000) {
    for (unsigned int t = m / 10000; t != 0; t /= 10) ++n;
  }
  char* d = out + n;
  while (m >= 100) {
    d -= 2;
    memcpy(d, kCameraLogLinesPairs + 2 * (m % 100), 2);
    m /= 100;
  }
  if (m >= 10)
    memcpy(d - 2, kCameraLogLinesPairs + 2 * m, 2);
  else
    d[-1] = static_cast<char>('0' + m);
  return out + n;
}
}  // namespace

void CameraLogLines::Write(const int (&v)[11]) {
  if (sizeof(mBlock) - mUsed < kMaxLine) Flush();
  char* out = Put(mBlock + mUsed, v[0]);
  for (int i = 1; i < 11; ++i) {
    out[0] = ',';
    out[1] = ' ';
    out = Put(out + 2, v[i]);
  }
  *out++ = '\n';
  mUsed = static_cast<size_t>(out - mBlock);
}

void CameraLogLines::Flush() {
  if (mUsed > 0) fwrite(mBlock, 1, mUsed, mFile);
  mUsed = 0;
}
