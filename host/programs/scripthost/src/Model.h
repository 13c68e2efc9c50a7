// The script host's value and object model. Handles handed to the plug-in are the addresses of
// Value and Object records; a checked host looks every one up in the live sets before use.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "HostLock.h"
#include "Pool.h"
#include "ScriptHost.h"

namespace pxscript {

struct Object;

// A string value's text: texts never change, so a copied value shares its text.
struct Text {
  size_t refs;
  size_t size;
  char* Bytes() { return reinterpret_cast<char*>(this + 1); }  // NUL-terminated
};

// Plain data: its references are taken and dropped by the model (Assign, Put, Clear). Small,
// as an object's properties are walked through them.
struct Value {
  Kind kind = Kind::Unset;
  int i = 0;  // Int, Bool (and the length an array's enumeration gives)
  union {
    double d = 0;    // Double
    Text* s;         // String: one reference; null is the empty text
    Object* object;  // Object: one reference
  };
  Text* text() const { return kind == Kind::String ? s : nullptr; }
  Object* held() const { return kind == Kind::Object ? object : nullptr; }
  double number() const { return kind == Kind::Double ? d : 0; }
};

// Names are interned (see Names): an enumeration's name stays valid, and names compare by
// address.
struct Property {
  std::string_view name;
  Value value;
};

struct Object {
  int refs = 1;
  bool array = false;
  std::string className;             // "Object", "Array" or a script class of the plug-in
  std::vector<Property> properties;  // insertion order
  std::vector<Value> elements;       // arrays
  // Where each name sits, made for objects too large to search along.
  std::unique_ptr<std::unordered_map<const char*, size_t>> index;
  void* native = nullptr;
};

// One copy of every property name the host has seen, kept as long as the host.
class Names {
 public:
  std::string_view Intern(std::string_view name);
  std::string_view Element(size_t index);  // "0", "1", ...

 private:
  std::unordered_set<std::string_view> mNames;
  std::vector<std::unique_ptr<char[]>> mBlocks;
  char* mNext = nullptr;
  size_t mLeft = 0;
  std::vector<std::string_view> mElements;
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
  ~Model();  // frees what is still live, cycles included

  HostTable table;
  HostLock lock;
  bool checked = true;  // unchecked: handles are trusted and only counted, one thread (benchmarks)
  size_t valueCount = 0;
  size_t objectCount = 0;
  size_t textCount = 0;  // texts handed out by GetString
  Pool<Value> valuePool;
  Pool<Object> objectPool;
  Names names;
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
  Value* CheckValue(void* handle) {
    Value* v = static_cast<Value*>(handle);
    if (checked) CheckLiveValue(v);
    return v;
  }
  Object* CheckObject(void* handle) {  // null passes as null
    Object* o = static_cast<Object*>(handle);
    if (checked && o != nullptr) CheckLiveObject(o);
    return o;
  }
  void CheckLiveValue(Value* v);
  void CheckLiveObject(Object* o);

  Value* NewValue();
  void ReleaseValue(Value* v);
  Object* NewObject(const char* className);
  void Retain(Object* o);
  void Release(Object* o);
  static Text* NewText(std::string_view text);  // one reference
  static void Drop(Text* t);
  static std::string_view TextOf(const Value& v);  // a string value's bytes
  // Value contents: Assign takes references of its own, Put hands over those `owned` holds.
  void Assign(Value& to, const Value& from);
  void Put(Value& to, const Value& owned);
  void Clear(Value& v) { Put(v, Value()); }
  Value& Property(Object* o, std::string_view name);  // made undefined when missing

  std::string Describe(const Value& v, int depth);
  std::string DescribeObject(Object* o, int depth);
};

void FillTable(ExtensionInterface& table);

}  // namespace pxscript
