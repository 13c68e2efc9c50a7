// Text forms of JSON scalars.
#include "json/JsonFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace OZM {
namespace Format {

namespace {
// The two-byte escape of each byte that gets one, else 0.
struct EscapeTable {
  char second[256];
  EscapeTable() : second() {
    second[static_cast<unsigned char>('\\')] = '\\';
    second[static_cast<unsigned char>('"')] = '"';
    second[static_cast<unsigned char>('\n')] = 'n';
    second[static_cast<unsigned char>('\r')] = 'r';
    second[static_cast<unsigned char>('\t')] = 't';
  }
};
const EscapeTable kEscapes;

#if defined(__SSE2__)
// The bytes that end a run: the NUL and the escaped bytes, as bits.
inline unsigned Ends(__m128i bytes) {
  __m128i hits =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                   _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                             _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))))));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// The ends in an aligned block, which may reach past the text's heap block (see RunEnd).
__attribute__((no_sanitize_address, no_sanitize_thread)) inline unsigned RunEnds(const char* block) {
  return Ends(_mm_load_si128(reinterpret_cast<const __m128i*>(block)));
}

// The first NUL or escaped byte from p on. Aligned sixteen-byte blocks never cross into a page
// the text does not reach, but they may read past the text's heap block, which the address
// and thread checkers must not count.
__attribute__((no_sanitize_address, no_sanitize_thread)) const char* RunEnd(const char* p) {
  uintptr_t offset = reinterpret_cast<uintptr_t>(p) & 15;
  const char* block = p - offset;
  unsigned hits = RunEnds(block) & (0xFFFFu << offset);
  while (hits == 0) {
    block += 16;
    hits = RunEnds(block);
  }
  return block + __builtin_ctz(hits);
}
#else
const char* RunEnd(const char* p) {
  while (*p != '\0' && kEscapes.second[static_cast<unsigned char>(*p)] == 0) ++p;
  return p;
}
#endif
}  // namespace

void AppendInt(TextOut& out, int value) {
  char* at = out.room(16);
  out.advance(std::to_chars(at, at + 16, value).ptr);
}

void AppendUInt(TextOut& out, unsigned int value) {
  char* at = out.room(16);
  out.advance(std::to_chars(at, at + 16, value).ptr);
}

namespace {
#if defined(__SIZEOF_INT128__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const uint64_t kPow10[] = {1ull,
                           10ull,
                           100ull,
                           1000ull,
                           10000ull,
                           100000ull,
                           1000000ull,
                           10000000ull,
                           100000000ull,
                           1000000000ull,
                           10000000000ull,
                           100000000000ull,
                           1000000000000ull,
                           10000000000000ull,
                           100000000000000ull,
                           1000000000000000ull,
                           10000000000000000ull,
                           100000000000000000ull,
                           1000000000000000000ull,
                           10000000000000000000ull};

// |value| * 10^scale rounded to an integer, ties to even, as printf rounds: value is
// mantissa * 2^binaryExponent exactly, so the product is exact in 128 bits and one shift
// with the bits shifted out decides the rounding.
uint64_t ScaledRounded(uint64_t mantissa, int binaryExponent, int scale) {
  unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * kPow10[scale];
  if (binaryExponent >= 0) return static_cast<uint64_t>(product << binaryExponent);
  int shift = -binaryExponent;
  uint64_t whole = static_cast<uint64_t>(product >> shift);
  unsigned __int128 rest = product & ((static_cast<unsigned __int128>(1) << shift) - 1);
  unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  return whole;
}

// The eight decimal digits of n < 10^8 as byte values 0-9, the first digit in the lowest byte:
// each step splits every lane of the word in two, by 10^4, 10^2 and 10 (multiplications by
// the reciprocal that are exact for these ranges).
uint64_t EightDigits(uint32_t n) {
  uint64_t word = (n / 10000) | (static_cast<uint64_t>(n % 10000) << 32);
  uint64_t high = ((word * 10486) >> 20) & 0x0000007F0000007Full;
  word = high | ((word - high * 100) << 16);
  high = ((word * 103) >> 10) & 0x000F000F000F000Full;
  return high | ((word - high * 10) << 8);
}

// "%.16g" of the reals it writes without an exponent (decimal exponent -4 to 15 after
// rounding), straight from the exact binary value; false for zero, non-finite values and
// the exponent form, which take the general conversion.
bool AppendPlainReal(TextOut& out, double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0 || biased == 0x7FF) return false;  // zero, subnormal, infinite, NaN
  uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
  int binaryExponent = biased - 1075;
  if (binaryExponent > 1) return false;  // 2^54 and above: beyond 10^16 anyway
  // floor(log10(2^k)) for the value's power of two k: the decimal exponent or one less.
  int exponent = ((biased - 1023) * 78913) >> 18;
  uint64_t digits = 0;
  for (int attempt = 0;; ++attempt) {
    if (exponent < -4 || exponent > 15 || attempt == 3) return false;
    digits = ScaledRounded(mantissa, binaryExponent, 15 - exponent);
    if (digits < kPow10[15]) {
      --exponent;
    } else if (digits >= kPow10[16]) {
      ++exponent;  // also a rounding up to the next power of ten
    } else {
      break;
    }
  }
  // Sixteen digits in sixteen bytes, the first in the lowest; %g drops trailing zeros, which
  // are the high zero bytes.
  uint64_t first = EightDigits(static_cast<uint32_t>(digits / 100000000));  // not zero
  uint64_t last = EightDigits(static_cast<uint32_t>(digits % 100000000));
  int zeros = last != 0 ? __builtin_clzll(last) / 8 : 8 + __builtin_clzll(first) / 8;
  size_t count = static_cast<size_t>(16 - zeros);
  const uint64_t kAscii = 0x3030303030303030ull;
  unsigned __int128 text = (static_cast<unsigned __int128>(last + kAscii) << 64) | (first + kAscii);
  // Whole blocks are stored where the text may be shorter: the room takes them, and what
  // lies past the end is written over or cut off.
  char* at = out.room(40);
  if (bits >> 63) *at++ = '-';
  if (exponent < 0) {
    memcpy(at, "0.000000", 8);  // "0." and the zeros after the point
    at += 1 - exponent;
    memcpy(at, &text, 16);
    at += count;
  } else {
    size_t whole = static_cast<size_t>(exponent) + 1;
    memcpy(at, &text, 16);
    if (count <= whole) {
      memcpy(at + count, "0000000000000000", 16);
      at += whole;
    } else {
      at[whole] = '.';
      unsigned __int128 fraction = text >> (8 * whole);
      memcpy(at + whole + 1, &fraction, 16);
      at += count + 1;
    }
  }
  out.advance(at);
  return true;
}
#else
// Without 128-bit integers or on a big-endian machine every real takes the general conversion.
bool AppendPlainReal(TextOut&, double) { return false; }
#endif
}  // namespace

void AppendReal(TextOut& out, double value) {
  if (AppendPlainReal(out, value)) return;
  char* at = out.room(64);
  out.advance(std::to_chars(at, at + 64, value, std::chars_format::general, 16).ptr);
}

void AppendReadableReal(TextOut& out, double value) {
  if (!std::isfinite(value)) {
    out.put("null");
    return;
  }
  if (AppendPlainReal(out, value)) return;
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value, std::chars_format::general, 16);
  const char* e = static_cast<const char*>(memchr(buffer, 'e', result.ptr - buffer));
  if (e == nullptr) {
    out.put(buffer, static_cast<size_t>(result.ptr - buffer));
    return;
  }
  // Where "%.16g" needs an exponent, take the shortest digits that give the value back
  // (sixteen digits can overshoot, 1.797693134862316e+308 is beyond the largest double),
  // and spell them out without the exponent.
  result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value, std::chars_format::scientific);
  *result.ptr = '\0';
  e = strchr(buffer, 'e');
  const char* p = buffer;
  if (*p == '-') out.put(*p++);
  std::string digits;
  for (; p != e; ++p) {
    if (*p != '.') digits += *p;
  }
  int exponent = atoi(e + 1);
  std::string text;
  if (exponent >= 0) {
    size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      text = digits;
      text.append(whole - digits.size(), '0');
    } else {
      text.assign(digits, 0, whole);
      text += '.';
      text.append(digits, whole, std::string::npos);
    }
  } else {
    text = "0.";
    text.append(static_cast<size_t>(-exponent - 1), '0');
    text += digits;
  }
  out.put(text.data(), text.size());
}

namespace {
#if defined(__SSE2__)
// Sixteen bytes from p, which may reach past the text's heap block (never into another page:
// the caller checks), hence unseen by the address and thread checkers.
__attribute__((no_sanitize_address, no_sanitize_thread)) inline __m128i Load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

// The quoted text, with ": " after it for a member name.
template <bool kName>
void Quote(TextOut& out, const char* text) {
  static const size_t kTail = kName ? 3 : 1;
  static const char kTailText[] = "\": ";
  if (text == nullptr) text = "";
#if defined(__SSE2__)
  // Most names and many values are short and need no escape: where the sixteen bytes from
  // the text cannot reach into another page, one load finds the end and one store copies.
  if ((reinterpret_cast<uintptr_t>(text) & 4095) <= 4096 - 16) {
    __m128i bytes = Load16(text);
    unsigned hits = Ends(bytes);
    if (hits != 0 && text[__builtin_ctz(hits)] == '\0') {
      size_t length = static_cast<size_t>(__builtin_ctz(hits));
      char* at = out.room(1 + 16 + 3);
      at[0] = '"';
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 1), bytes);
      memcpy(at + 1 + length, kTailText, 3);
      out.advance(at + 1 + length + kTail);
      return;
    }
  }
#endif
  const char* end = RunEnd(text);
  out.put('"');
  for (const char* p = text;;) {
    out.put(p, static_cast<size_t>(end - p));
    if (*end == '\0') break;
    char* at = out.room(2);
    at[0] = '\\';
    at[1] = kEscapes.second[static_cast<unsigned char>(*end)];
    out.advance(at + 2);
    p = end + 1;
    end = RunEnd(p);
  }
  out.put(kTailText, kTail);
}
}  // namespace

void AppendQuoted(TextOut& out, const char* text) { Quote<false>(out, text); }

void AppendName(TextOut& out, const char* name) { Quote<true>(out, name); }

void AppendScalar(TextOut& out, const Value& value) {
  switch (value.type()) {
    case intValue: AppendInt(out, value.asInt()); break;
    case uintValue: AppendUInt(out, value.asUInt()); break;
    case realValue: AppendReadableReal(out, value.asDouble()); break;
    case stringValue: AppendQuoted(out, value.asCString()); break;
    case booleanValue:
      if (value.asBool()) {
        out.put("true");
      } else {
        out.put("false");
      }
      break;
    default: out.put("null"); break;
  }
}

}  // namespace Format
}  // namespace OZM
