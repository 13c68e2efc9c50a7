// Reading a widget's JSON description: every key is checked for its type, and a key that is
// absent or of another type gives the caller's default.
#pragma once
#include <cstdint>

#include <glibmm/ustring.h>

#include <Sparvo2D/CText.h>
#include <Sparvo2D/Vectors.h>
#include <SparvoJSON/JsonValue.h>

namespace BaseUI {
namespace json {

bool Has(const OZM::Value& object, const char* key);
// The member, or the shared null value.
const OZM::Value& Member(const OZM::Value& object, const char* key);
// A number as a 32-bit integer: reals truncate and saturate, unsigned values wrap.
int32_t Int(const OZM::Value& value, int32_t fallback = 0);
int32_t IntAt(const OZM::Value& array, unsigned index);
// The element, or the shared null value.
const OZM::Value& At(const OZM::Value& array, unsigned index);
// Numbers count as true when not 0.
bool Bool(const OZM::Value& value);
Glib::ustring String(const OZM::Value& value);
// "Pos" in whole pixels, shifted to 16.16.
tVect3 Pos(const OZM::Value& object);
tVect2 Reg(const OZM::Value& object);
// Each component truncated to 8 bits.
tColor Color(const OZM::Value& array);
// "Center" 1, "Left" 0, "Right" 2, another text leaves the element as it is, absent sets absentValue.
void Justify(const OZM::Value& object, CText& text, int absentValue);

}  // namespace json
}  // namespace BaseUI
