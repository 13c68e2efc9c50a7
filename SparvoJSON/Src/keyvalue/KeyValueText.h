// Text rules of the key=value format shared by its reader and writer (library-internal).
#pragma once
#include <string>

namespace SparvoInternal {

// The line that Write gives an entry, without the line end.
std::string KeyValueLine(char const* key, char const* value, bool quoted, bool list);
// Whether an entry with these flags, written and read again, gives back this key and
// this value without touching any other line.
bool KeyValueReadsBack(char const* key, char const* value, bool quoted, bool list, unsigned int maxLine);

// A single number: "0x" and hexadecimal digits, or decimal digits; anything else, or a
// number above 32 bits, is 0xFFFFFFFF; an empty text is 0.
unsigned int ParseUIntValue(char const* value);
// A list item as the standard unsigned conversion with base 16 reads it on a 32-bit device.
unsigned int ParseHexItem(char const* item);
// A list item as written: 0 to 9 in decimal (the same digits in hexadecimal), larger as "0x%X".
std::string FormatListItem(unsigned int n);

}  // namespace SparvoInternal
