// The model's bookkeeping: live sets, references, and the compact description used by tests.
#include "Model.h"

#include <cstdio>
#include <cstdlib>

namespace pxscript {

void ScriptHost::Model::Fail(const char* what, const void* handle) {
  std::fprintf(stderr, "script host: %s (%p)\n", what, handle);
  std::abort();
}

Value* ScriptHost::Model::CheckValue(void* handle) {
  Value* v = static_cast<Value*>(handle);
  if (checked && values.count(v) == 0) Fail("not a live value", handle);
  return v;
}

Object* ScriptHost::Model::CheckObject(void* handle) {
  if (handle == nullptr) return nullptr;
  Object* o = static_cast<Object*>(handle);
  if (checked && objects.count(o) == 0) Fail("not a live object", handle);
  return o;
}

Value* ScriptHost::Model::NewValue() {
  Value* v = new Value();
  ++valueCount;
  if (checked) values.insert(v);
  return v;
}

void ScriptHost::Model::ReleaseValue(Value* v) {
  --valueCount;
  if (checked) values.erase(v);
  Clear(*v);
  delete v;
}

Object* ScriptHost::Model::NewObject(const std::string& className) {
  Object* o = new Object();
  o->className = className;
  ++objectCount;
  if (checked) objects.insert(o);
  return o;
}

void ScriptHost::Model::Retain(Object* o) {
  if (o != nullptr) ++o->refs;
}

// Objects freed by a release are emptied one at a time, so a long chain needs no deep stack.
void ScriptHost::Model::Release(Object* o) {
  if (o == nullptr) return;
  if (o->refs <= 0) Fail("object released more often than held", o);
  if (--o->refs > 0) return;
  std::vector<Object*>& dead = dying;  // kept between calls: no allocation per object
  dead.push_back(o);
  while (!dead.empty()) {
    Object* d = dead.back();
    dead.pop_back();
    --objectCount;
    if (checked) objects.erase(d);
    auto drop = [&](Value& v) {
      if (v.object != nullptr && --v.object->refs == 0) dead.push_back(v.object);
      v.object = nullptr;
    };
    for (auto& p : d->properties) drop(p.second);
    for (auto& e : d->elements) drop(e);
    delete d;
  }
}

void ScriptHost::Model::Assign(Value& to, const Value& from) {
  if (&to == &from) return;
  // The object `to` lets go of may hold `from`, or `to` itself: it goes only after the copy.
  Object* old = to.object;
  Retain(from.object);
  to.kind = from.kind;
  to.i = from.i;
  to.d = from.d;
  to.s = from.s;
  to.object = from.object;
  Release(old);
}

void ScriptHost::Model::Clear(Value& v) {
  Object* held = v.object;
  v = Value();
  Release(held);
}

Value& ScriptHost::Model::Property(Object* o, const std::string& name) {
  for (auto& p : o->properties) {
    if (p.first == name) return p.second;
  }
  o->properties.emplace_back(name, Value());
  o->properties.back().second.kind = Kind::Undefined;
  return o->properties.back().second;
}

namespace {
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}
}  // namespace

std::string ScriptHost::Model::Describe(const Value& v, int depth) {
  char number[64];
  switch (v.kind) {
    case Kind::Unset:
      return "<unset>";
    case Kind::Undefined:
      return "undefined";
    case Kind::Null:
      return "null";
    case Kind::BadArgument:
      return "<bad-argument>";
    case Kind::Int:
      return std::to_string(v.i);
    case Kind::Double:
      std::snprintf(number, sizeof(number), "%.17g", v.d);
      return number;
    case Kind::String:
      return Quote(v.s);
    case Kind::Bool:
      return v.i != 0 ? "true" : "false";
    case Kind::Object:
      return DescribeObject(v.object, depth + 1);
  }
  return "?";
}

std::string ScriptHost::Model::DescribeObject(Object* o, int depth) {
  if (o == nullptr) return "<no object>";
  if (depth > 64) return "<deep>";
  std::string out;
  if (o->className == "Array") {
    out = "[";
    for (size_t i = 0; i < o->elements.size(); ++i) out += (i ? "," : "") + Describe(o->elements[i], depth);
    return out + "]";
  }
  out = "{";
  bool first = true;
  for (auto& p : o->properties) {
    out += (first ? "" : ",") + Quote(p.first) + ":" + Describe(p.second, depth);
    first = false;
  }
  return out + "}";
}

}  // namespace pxscript
