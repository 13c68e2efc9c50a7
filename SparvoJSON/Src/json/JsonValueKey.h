// Order and equality of member map keys, inline for the map's searches (internal to the
// library). Same rules as CZString's operators.
#pragma once
#include <SparvoJSON/JsonValue.h>
#include <cstring>

namespace OZM {

inline bool KeyLess(const Value::CZString& a, const Value::CZString& b) {
  const char* x = a.c_str();
  const char* y = b.c_str();
  if (x != nullptr && y != nullptr) {
    // Names of a read document share their texts, and most differ in their first byte.
    if (x == y) return false;
    if (*x != *y) return static_cast<unsigned char>(*x) < static_cast<unsigned char>(*y);
    return strcmp(x, y) < 0;
  }
  if (x == nullptr && y == nullptr) return a.getIndex() < b.getIndex();
  return x == nullptr;  // never mixed in one map; indices first keeps the order total
}

inline bool KeyEqual(const Value::CZString& a, const Value::CZString& b) {
  const char* x = a.c_str();
  const char* y = b.c_str();
  if (x != nullptr && y != nullptr) return x == y || (*x == *y && strcmp(x, y) == 0);
  if (x == nullptr && y == nullptr) return a.getIndex() == b.getIndex();
  return false;
}

}  // namespace OZM
