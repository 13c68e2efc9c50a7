// Safe reads of a JSON description: a member of an object, or the null value when the value is
// no object or lacks it; texts and whole numbers with a fallback for any other kind.
#pragma once
#include <glibmm/ustring.h>

#include <SparvoJSON/JsonValue.h>

namespace jsonlookup {

inline const OZM::Value& Member(const OZM::Value& value, const char* key) {
  return value.isObject() && value.isMember(key) ? value[key] : OZM::Value::null;
}
inline bool Has(const OZM::Value& value, const char* key) { return value.isObject() && value.isMember(key); }
inline Glib::ustring Text(const OZM::Value& value) { return value.isString() ? value.asString() : Glib::ustring(); }
inline long Number(const OZM::Value& value) {
  if (value.isInt()) return value.asInt();
  if (value.isUInt()) return static_cast<long>(value.asUInt());
  return 0;
}

}  // namespace jsonlookup
