// Text forms of JSON scalars shared by the writers (internal to the library).
#pragma once
#include <string>
#include "json_value.h"

namespace OZM {
namespace Format {

void AppendInt(std::string& out, int value);
void AppendUInt(std::string& out, unsigned int value);
// "%.16g" in the C locale.
void AppendReal(std::string& out, double value);
// A real in a form the reader takes back: like AppendReal, but plain decimal digits where
// "%.16g" would use an exponent, and null for infinities and NaN.
void AppendReadableReal(std::string& out, double value);
// A double quote, the text with \\ \" \n \r \t escaped, a double quote.
void AppendQuoted(std::string& out, const char* text);
// The form of a value that is not an array or an object, as the writers put it in documents.
void AppendScalar(std::string& out, const Value& value);

}  // namespace Format
}  // namespace OZM
