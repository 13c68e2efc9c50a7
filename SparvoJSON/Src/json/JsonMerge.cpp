// Merging a document's own changes into the one another writer saved since.
#include "json/JsonMerge.h"

#include <cstdio>
#include <cstring>

namespace OZM {
namespace Merge {

namespace {
bool IsNumber(const Value& value) {
  return value.type() == intValue || value.type() == uintValue || value.type() == realValue;
}

// A number as the writers put it.
void NumberText(const Value& value, char (&text)[40]) {
  switch (value.type()) {
    case intValue: snprintf(text, sizeof(text), "%d", value.asInt()); break;
    case uintValue: snprintf(text, sizeof(text), "%u", value.asUInt()); break;
    default: snprintf(text, sizeof(text), "%.16g", value.asDouble()); break;
  }
}

bool SameScalar(const Value& a, const Value& b) {
  if (IsNumber(a) && IsNumber(b)) {
    // A real read back from "%.16g" text may differ from the one written in its last bits:
    // as the file holds them, they are the same.
    if (a.type() == b.type() && a.type() != realValue) {
      return a.type() == intValue ? a.asInt() == b.asInt() : a.asUInt() == b.asUInt();
    }
    char textA[40];
    char textB[40];
    NumberText(a, textA);
    NumberText(b, textB);
    return strcmp(textA, textB) == 0;
  }
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case stringValue: {
      // A string without text is written as an empty one.
      const char* textA = a.asCString();
      const char* textB = b.asCString();
      return strcmp(textA != nullptr ? textA : "", textB != nullptr ? textB : "") == 0;
    }
    case booleanValue: return a.asBool() == b.asBool();
    default: return true;  // null
  }
}

// The member `name` of `value` when it is an object holding one, else null.
const Value* MemberOf(const Value* value, const char* name) {
  if (value == nullptr || !value->isObject() || name == nullptr || !value->isMember(name)) return nullptr;
  return &(*value)[name];
}
}  // namespace

bool Same(const Value& a, const Value& b) {
  if (a.isObject() && b.isObject()) {
    const Value::ObjectValues& membersA = a.asMap();
    const Value::ObjectValues& membersB = b.asMap();
    if (membersA.size() != membersB.size()) return false;
    // Both in name order: equal objects pair up member by member.
    auto at = membersB.begin();
    for (const auto& member : membersA) {
      const char* nameA = member.first.c_str();
      const char* nameB = at->first.c_str();
      if (nameA == nullptr || nameB == nullptr || strcmp(nameA, nameB) != 0) return false;
      if (!Same(member.second, at->second)) return false;
      ++at;
    }
    return true;
  }
  if (a.isArray() && b.isArray()) {
    const Value::ArrayIndex count = a.size() > b.size() ? a.size() : b.size();
    for (Value::ArrayIndex i = 0; i < count; ++i) {
      if (!Same(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.isObject() || a.isArray() || b.isObject() || b.isArray()) return false;
  return SameScalar(a, b);
}

void ApplyChanges(Value& current, const Value* base, const Value& mine) {
  if (base != nullptr && base->type() == nullValue) base = nullptr;
  if (base != nullptr && Same(*base, mine)) return;

  if (mine.isObject() && current.isObject() && (base == nullptr || base->isObject())) {
    for (const auto& member : mine.asMap()) {
      const char* name = member.first.c_str();
      if (name == nullptr) continue;
      const Value* before = MemberOf(base, name);
      if (before != nullptr && Same(*before, member.second)) continue;
      if (current.isMember(name)) {
        ApplyChanges(current[name], before, member.second);
      } else {
        current[name] = member.second;
      }
    }
    if (base != nullptr) {
      for (const auto& member : base->asMap()) {
        const char* name = member.first.c_str();
        if (name != nullptr && !mine.isMember(name)) current.remove(name);
      }
    }
    return;
  }

  // Elements keep their places only while the array does not shrink: after a removal the
  // places no longer match, and this object's array is taken whole.
  if (mine.isArray() && current.isArray() && (base == nullptr || (base->isArray() && mine.size() >= base->size()))) {
    for (Value::ArrayIndex i = 0; i < mine.size(); ++i) {
      const Value& before = base != nullptr ? (*base)[i] : Value::null;
      if (Same(before, mine[i])) continue;
      if (i < current.size()) {
        ApplyChanges(current[i], &before, mine[i]);
      } else {
        current[i] = mine[i];
      }
    }
    return;
  }

  current = mine;
}

}  // namespace Merge
}  // namespace OZM
