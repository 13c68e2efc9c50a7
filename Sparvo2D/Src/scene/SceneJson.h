// Helpers of the JSON scene code: its reports and the numbers read from values.
#pragma once
#include <cstdint>

#include <Sparvo2D/Fixed.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonValue.h>

#define SCENE_JSON_ASSERT(condition, ...) \
  BaseUtils::Instance()->Assert((condition) ? 1 : 0, "Sparvo2D/Src/CSceneLoaderJson", __LINE__, __VA_ARGS__)

namespace scenejson {

inline bool IsInteger(const OZM::Value& v) { return v.isInt() || v.isUInt(); }
inline bool IsNumber(const OZM::Value& v) { return IsInteger(v) || v.isDouble(); }
// An integer's 32 bits (a real truncated); 0 for anything else.
int32_t Int(const OZM::Value& v);
// value x 65536 truncated toward zero; 0 for what is not a number.
tFixed Fixed(const OZM::Value& v);
// The member, or null when the value is not an object.
const OZM::Value& Member(const OZM::Value& value, const char* key);

}  // namespace scenejson
