// Text forms of JSON scalars.
#include "json_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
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

void AppendReal(std::string& out, double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 16);
  out.append(buffer, result.ptr);
}

void AppendReadableReal(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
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
