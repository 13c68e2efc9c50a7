// Numbers and members read from JSON scene values without tripping the value's own checks.
#include "scene/SceneJson.h"

#include <cmath>

namespace scenejson {

int32_t Int(const OZM::Value& v) {
  if (v.isInt()) return v.asInt();
  // An unsigned value is taken as its low 32 bits, so 4294967295 comes back as -1.
  if (v.isUInt()) return static_cast<int32_t>(static_cast<uint32_t>(v.asUInt()));
  if (v.isDouble()) {
    const double d = std::trunc(v.asDouble());
    // Only a truncated value inside the int32 range passes: -2147483648.0 passes, while 3e9 and
    // NaN fail both tests and give 0.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return 0;
    return static_cast<int32_t>(d);
  }
  return 0;
}

tFixed Fixed(const OZM::Value& v) {
  if (v.isDouble()) return tFixed::FromReal(v.asDouble());
  if (IsInteger(v))
    return tFixed::FromReal(v.isInt() ? static_cast<double>(v.asInt()) : static_cast<double>(v.asUInt()));
  return tFixed();
}

const OZM::Value& Member(const OZM::Value& value, const char* key) {
  // Absent members are returned by reference, so this value must outlive every call, which a
  // function-local static does.
  static const OZM::Value null;
  if (!value.isObject() || !value.isMember(key)) return null;
  return value[key];
}

}  // namespace scenejson
