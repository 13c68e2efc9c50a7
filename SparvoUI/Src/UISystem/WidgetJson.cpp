// Checked reads of widget JSON descriptions.
#include "WidgetJson.h"

#include <cmath>
#include <limits>

namespace BaseUI {
namespace json {

namespace {
// One static null lets Member and At return references for missing keys.
const OZM::Value& Null() {
  static const OZM::Value null;
  return null;
}
}  // namespace

// This is false for any value that is not an object.
bool Has(const OZM::Value& object, const char* key) { return object.isObject() && object.isMember(key); }

const OZM::Value& Member(const OZM::Value& object, const char* key) { return Has(object, key) ? object[key] : Null(); }

// Unsigned values above the int32 range wrap, so 3000000000 becomes -1294967296. Reals truncate
// toward zero and saturate at the limits, with NaN giving 0. Booleans give 1 or 0. Any other type
// gives the fallback.
int32_t Int(const OZM::Value& value, int32_t fallback) {
  switch (value.type()) {
    case OZM::intValue: return static_cast<int32_t>(value.asInt());
    case OZM::uintValue: return static_cast<int32_t>(static_cast<uint32_t>(value.asUInt()));
    case OZM::realValue: {
      const double d = value.asDouble();
      if (std::isnan(d)) return 0;
      if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
      if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
      return static_cast<int32_t>(d);
    }
    case OZM::booleanValue: return value.asBool() ? 1 : 0;
    default: return fallback;
  }
}

const OZM::Value& At(const OZM::Value& array, unsigned index) {
  return array.isArray() && index < array.size() ? array[index] : Null();
}

// A non-array or an index out of range gives 0. An element of another type gets Int's default
// fallback.
int32_t IntAt(const OZM::Value& array, unsigned index) {
  if (!array.isArray() || index >= array.size()) return 0;
  return Int(array[index]);
}

// A non-boolean counts as true when Int reads it as nonzero.
bool Bool(const OZM::Value& value) {
  if (value.isBool()) return value.asBool();
  return Int(value) != 0;
}

// A non-string gives an empty string.
Glib::ustring String(const OZM::Value& value) { return value.isString() ? value.asString() : Glib::ustring(); }

// Missing coordinates read as 0.
tVect3 Pos(const OZM::Value& object) {
  const OZM::Value& pos = Member(object, "Pos");
  return tVect3{tFixed::FromInt(IntAt(pos, 0)), tFixed::FromInt(IntAt(pos, 1)), tFixed::FromInt(IntAt(pos, 2))};
}

tVect2 Reg(const OZM::Value& object) {
  const OZM::Value& reg = Member(object, "Reg");
  return tVect2{tFixed::FromInt(IntAt(reg, 0)), tFixed::FromInt(IntAt(reg, 1))};
}

// Each component keeps its low 8 bits, so 256 gives 0 and -1 gives 255.
tColor Color(const OZM::Value& array) {
  return tColor{static_cast<uint8_t>(IntAt(array, 0)), static_cast<uint8_t>(IntAt(array, 1)),
                static_cast<uint8_t>(IntAt(array, 2)), static_cast<uint8_t>(IntAt(array, 3))};
}

// With no key, absentValue is used. An unknown name or a non-string leaves mJustification
// unchanged.
void Justify(const OZM::Value& object, CText& text, int absentValue) {
  if (!Has(object, "Justification")) {
    text.mJustification = absentValue;
    return;
  }
  const Glib::ustring name = String(object["Justification"]);
  if (name == "Center")
    text.mJustification = 1;
  else if (name == "Left")
    text.mJustification = 0;
  else if (name == "Right")
    text.mJustification = 2;
}

}  // namespace json
}  // namespace BaseUI
