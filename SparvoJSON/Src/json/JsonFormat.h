// Text forms of JSON scalars shared by the writers (internal to the library).
#pragma once
#include <SparvoJSON/JsonValue.h>
#include "json/JsonTextOut.h"

namespace OZM {
namespace Format {

void AppendInt(TextOut& out, int value);
void AppendUInt(TextOut& out, unsigned int value);
// "%.16g" in the C locale.
void AppendReal(TextOut& out, double value);
// A real in a form the reader takes back: like AppendReal, but plain decimal digits where
// "%.16g" would use an exponent, and null for infinities and NaN.
void AppendReadableReal(TextOut& out, double value);
// A double quote, the text with \\ \" \n \r \t escaped, a double quote.
void AppendQuoted(TextOut& out, const char* text);
// A member name: the quoted name and ": ".
void AppendName(TextOut& out, const char* name);
// The form of a value that is not an array or an object, as the writers put it in documents.
void AppendScalar(TextOut& out, const Value& value);

}  // namespace Format
}  // namespace OZM
