// Text forms of JSON scalars.
#include "json_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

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
}  // namespace

void AppendInt(std::string& out, int value) {
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  out.append(buffer, result.ptr);
}

void AppendUInt(std::string& out, unsigned int value) {
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  out.append(buffer, result.ptr);
}

namespace {
// "%.16g" for the reals documents mostly hold (a few decimals, magnitude below 2^53) without
// the general conversion: value * 10^j is an integer y for a small j, and y's own rounding
// error is finer than the sixteenth digit, so the sixteen-digit form is y's digits with the
// point moved. False when the value does not qualify.
bool AppendShortReal(std::string& out, double value) {
  static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4};
  static const double kNegPow10[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7,
                                     1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};
  const double kExactLimit = 9007199254740992.0;  // 2^53
  if (value == 0 || !(std::fabs(value) < kExactLimit)) return false;
  for (int j = 0; j < 5; ++j) {
    double y = value * kPow10[j];
    if (!(std::fabs(y) < kExactLimit)) return false;
    if (y != std::trunc(y)) continue;
    uint64_t magnitude = static_cast<uint64_t>(std::fabs(y));
    char digits[24] = {};
    auto end = std::to_chars(digits, digits + sizeof(digits), magnitude).ptr;
    int count = static_cast<int>(end - digits);
    if (j > 0) {
      // Just below a power of ten the sixteenth digit is a decade finer: leave those out.
      if (digits[0] == '1' && std::all_of(digits + 1, end, [](char c) { return c == '0'; })) return false;
      if (std::ldexp(1.0, std::ilogb(y) - 52) >= 0.9 * kNegPow10[16 - count]) return false;
    }
    if (value < 0) out += '-';
    if (count <= j) {
      out += "0.";
      out.append(static_cast<size_t>(j - count), '0');
      out.append(digits, end);
    } else {
      out.append(digits, end - j);
      if (j > 0) {
        out += '.';
        out.append(end - j, end);
      }
    }
    while (j > 0 && out.back() == '0') out.pop_back();  // %g drops trailing zeros
    if (out.back() == '.') out.pop_back();
    return true;
  }
  return false;
}
}  // namespace

void AppendReal(std::string& out, double value) {
  if (AppendShortReal(out, value)) return;
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 16);
  out.append(buffer, result.ptr);
}

void AppendReadableReal(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (AppendShortReal(out, value)) return;
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value, std::chars_format::general, 16);
  const char* e = static_cast<const char*>(memchr(buffer, 'e', result.ptr - buffer));
  if (e == nullptr) {
    out.append(buffer, static_cast<size_t>(result.ptr - buffer));
    return;
  }
  // Where "%.16g" needs an exponent, take the shortest digits that give the value back
  // (sixteen digits can overshoot, 1.797693134862316e+308 is beyond the largest double),
  // and spell them out without the exponent.
  result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value, std::chars_format::scientific);
  *result.ptr = '\0';
  e = strchr(buffer, 'e');
  const char* p = buffer;
  if (*p == '-') out += *p++;
  std::string digits;
  for (; p != e; ++p) {
    if (*p != '.') digits += *p;
  }
  int exponent = atoi(e + 1);
  if (exponent >= 0) {
    size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
    } else {
      out.append(digits, 0, whole);
      out += '.';
      out.append(digits, whole, std::string::npos);
    }
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  }
}

void AppendQuoted(std::string& out, const char* text) {
  out += '"';
  if (text != nullptr) {
    const char* run = text;
    const char* p = text;
    for (; *p != '\0'; ++p) {
      char second = kEscapes.second[static_cast<unsigned char>(*p)];
      if (second != 0) {
        out.append(run, p);
        out += '\\';
        out += second;
        run = p + 1;
      }
    }
    out.append(run, p);
  }
  out += '"';
}

void AppendScalar(std::string& out, const Value& value) {
  switch (value.type()) {
    case intValue:
      AppendInt(out, value.asInt());
      break;
    case uintValue:
      AppendUInt(out, value.asUInt());
      break;
    case realValue:
      AppendReadableReal(out, value.asDouble());
      break;
    case stringValue:
      AppendQuoted(out, value.asCString());
      break;
    case booleanValue:
      out += value.asBool() ? "true" : "false";
      break;
    default:
      out += "null";
      break;
  }
}

}  // namespace Format
}  // namespace OZM
