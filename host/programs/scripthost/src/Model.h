// The script host's value and object model. Handles handed to the plug-in are the addresses of
// Value and Object records; every one is checked against the live sets before use.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ScriptHost.h"

namespace pxscript {

struct Object;

struct Value {
  Kind kind = Kind::Unset;
  int i = 0;
  double d = 0;
  std::string s;
  Object* object = nullptr;  // holds a reference
};

struct Object {
  int refs = 1;
  std::string className;  // "Object", "Array" or a script class of the plug-in
  std::deque<std::pair<std::string, Value>> properties;  // insertion order; names stay put
  std::vector<Value> elements;                           // arrays
  // Names handed out for elements; made on the first enumeration only, as a deque costs
  // over half a kilobyte even empty.
  std::unique_ptr<std::deque<std::string>> elementNames;
  void* native = nullptr;
};

// Handles are heap addresses: spread their bits before they pick a bucket.
struct HandleHash {
  size_t operator()(const void* p) const {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull >> 16);
  }
};

// The table the plug-in receives, followed by the way back to its model.
struct HostTable {
  ExtensionInterface ext;
  ScriptHost::Model* model;
};

struct ScriptHost::Model {
  HostTable table;
  std::recursive_mutex lock;
  bool checked = true;  // unchecked: handles are trusted and only counted (benchmarks)
  size_t valueCount = 0;
  size_t objectCount = 0;
  std::unordered_set<Value*, HandleHash> values;
  std::unordered_set<Object*, HandleHash> objects;
  std::unordered_set<char*, HandleHash> texts;
  std::unordered_map<std::string, const PluginClassInfo*> classes;
  std::vector<Object*> dying;  // objects being freed by Release
  std::string refusal;
  std::vector<MethodCall> calls;
  std::function<void(const MethodCall&, void*)> onCall;

  static Model* Of(ExtensionInterface* ext) { return reinterpret_cast<HostTable*>(ext)->model; }

  [[noreturn]] static void Fail(const char* what, const void* handle);
  Value* CheckValue(void* handle);
  Object* CheckObject(void* handle);  // null passes as null

  Value* NewValue();
  void ReleaseValue(Value* v);
  Object* NewObject(const std::string& className);
  void Retain(Object* o);
  void Release(Object* o);
  // Value contents: object references are taken and dropped as values change.
  void Assign(Value& to, const Value& from);
  void Clear(Value& v);
  Value& Property(Object* o, const std::string& name);  // made undefined when missing

  std::string Describe(const Value& v, int depth);
  std::string DescribeObject(Object* o, int depth);
};

void FillTable(ExtensionInterface& table);

}  // namespace pxscript
