// The player's value operations as the plug-in calls them, over the model. Every handle is
// checked; a slot the player never offers aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Model.h"

namespace pxscript {
namespace {
typedef ScriptHost::Model Model;

// Locked resolves the Model behind the extension table and holds its lock for the rest of the
// entry. The members are initialized in declaration order, so m is set before g locks m->lock.
// Reordering the two fields would lock through an unset pointer.
struct Locked {
  explicit Locked(ExtensionInterface* ext) : m(Model::Of(ext)), g(m->lock) {}
  Model* m;
  std::lock_guard<HostLock> g;
};

// Enumerated ahead of an array's elements.
const char* const kArrayLeading[] = {"length", "__proto__", "__constructor__"};

// The trailing int argument is ignored. Each call returns a fresh value from the model.
int NewValue(ExtensionInterface* ext, void** out, int) {
  Locked l(ext);
  *out = l.m->NewValue();
  return 1;
}

int ReleaseValue(ExtensionInterface* ext, void* value) {
  Locked l(ext);
  l.m->ReleaseValue(l.m->CheckValue(value));
  return 1;
}

// "Array" holds the arguments as elements (one number too is an element, not a length);
// "Object" or no name a plain object; any other name an object of that class.
int ConstructObject(ExtensionInterface* ext, CallRecord* call, void** out) {
  Locked l(ext);
  // A null class name is treated as "Object". NewObject decides from the name whether the result
  // is an array.
  Object* o = l.m->NewObject(call->mName != nullptr ? call->mName : "Object");
  if (o->array) {
    // A negative argument count is clamped to zero. Otherwise its conversion to size_t would
    // request a huge resize.
    o->elements.resize(call->mArgCount > 0 ? call->mArgCount : 0);
    // Each argument handle passes through CheckValue before its value is copied into the matching
    // element. Example: Array(5) yields one element holding 5, not five empty slots.
    for (int i = 0; i < call->mArgCount; ++i) l.m->Assign(o->elements[i], *l.m->CheckValue(call->mArgs[i]));
  }
  *out = o;
  return 1;
}

int CallMethod(ExtensionInterface* ext, void* object, CallRecord* call, void* result) {
  // The record and handler are filled under the lock. The handler runs after the inner block
  // closes, so it runs without the model lock held. It can therefore call these entries again,
  // which take the lock afresh.
  ScriptHost::MethodCall record;
  std::function<void(const ScriptHost::MethodCall&, void*)> handler;
  {
    Locked l(ext);
    record.object = l.m->CheckObject(object);
    record.name = call->mName != nullptr ? call->mName : "";
    // Arguments are stored as descriptions taken at call time. Later changes to the argument
    // values do not alter the record.
    for (int i = 0; i < call->mArgCount; ++i) record.args.push_back(l.m->Describe(*l.m->CheckValue(call->mArgs[i]), 0));
    // The result handle is only validated here. Only the handler can write into it.
    if (result != nullptr) l.m->CheckValue(result);
    l.m->calls.push_back(record);
    handler = l.m->onCall;
  }
  if (handler) handler(record, result);
  return 1;
}

// Arrays enumerate three leading names before their elements. Index 0 is length, an Int holding
// the element count. Indexes 1 and 2 are Undefined, and index 3+k is element k. Example: with two
// elements the count is 5, and index 4 returns element 1 under its name from the model's name
// table.
int GetPropertyAt(ExtensionInterface* ext, void* object, int index, void* value, const char** name) {
  Locked l(ext);
  Object* o = l.m->CheckObject(object);
  Value* v = l.m->CheckValue(value);
  *name = nullptr;
  // The value handle is checked before this test, so a bad value handle aborts even when the
  // object is null or the index is negative.
  if (o == nullptr || index < 0) return 0;
  if (o->array) {
    if (index < 3) {
      Value lead;
      lead.kind = index == 0 ? Kind::Int : Kind::Undefined;
      lead.i = static_cast<int>(o->elements.size());
      l.m->Assign(*v, lead);
      *name = kArrayLeading[index];
      return 1;
    }
    size_t k = static_cast<size_t>(index) - 3;
    if (k >= o->elements.size()) return 0;
    *name = l.m->names.Element(k).data();
    l.m->Assign(*v, o->elements[k]);
    return 1;
  }
  // Plain objects are indexed straight into their property list. Out-of-range indexes return 0
  // with a null name.
  if (static_cast<size_t>(index) >= o->properties.size()) return 0;
  *name = o->properties[index].name.data();
  l.m->Assign(*v, o->properties[index].value);
  return 1;
}

// The count uses the same layout as GetPropertyAt: three leading entries plus the elements for
// arrays, the property count otherwise. A null object counts 0.
int GetPropertyCount(ExtensionInterface* ext, void* object, int* count) {
  Locked l(ext);
  Object* o = l.m->CheckObject(object);
  *count = o == nullptr ? 0
           : o->array   ? static_cast<int>(3 + o->elements.size())
                        : static_cast<int>(o->properties.size());
  return 1;
}

// A null object or name returns 0 after both handles have been checked. Otherwise the value is
// copied into the slot Property returns for that name.
int SetProperty(ExtensionInterface* ext, void* object, const char* name, void* value) {
  Locked l(ext);
  Object* o = l.m->CheckObject(object);
  Value* v = l.m->CheckValue(value);
  if (o == nullptr || name == nullptr) return 0;
  l.m->Assign(l.m->Property(o, name), *v);
  return 1;
}

// The player's own conversions for values of other types.
std::string Converted(const Value& v) {
  // "%.15g" drops trailing zeros and switches to exponent form for large magnitudes. For example,
  // 3.0 gives "3", 0.1 gives "0.1" and 1e20 gives "1e+20".
  char number[64];
  switch (v.kind) {
    case Kind::Int: return std::to_string(v.i);
    case Kind::Double: std::snprintf(number, sizeof(number), "%.15g", v.d); return number;
    case Kind::Bool: return v.i != 0 ? "true" : "false";
    case Kind::Null: return "null";
    case Kind::Object: return "[object Object]";
    default: return "undefined";
  }
}

int GetString(ExtensionInterface* ext, void* value, char** out) {
  Locked l(ext);
  const Value& v = *l.m->CheckValue(value);
  std::string converted;
  // The converted string is declared outside the expression because the view points into it. It
  // must live until the memcpy below.
  std::string_view text = v.kind == Kind::String ? Model::TextOf(v) : std::string_view(converted = Converted(v));
  // The copy is made with malloc so that FreeString's free matches it. The extra byte holds the
  // terminator, so an empty text still gets a one-byte "".
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) Model::Fail("out of memory for a text", value);
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  // textCount tracks texts not yet freed, and FreeString decrements it. The exact set of pointers
  // is kept only when the model is checked.
  ++l.m->textCount;
  if (l.m->checked) l.m->texts.insert(copy);
  *out = copy;
  return 1;
}

double NumberOf(const Value& v) {
  switch (v.kind) {
    case Kind::Int:
    case Kind::Bool: return v.i;
    case Kind::Double: return v.d;
    // strtod reads a leading number and stops at the first character it cannot use. For example,
    // "12abc" gives 12 and "abc" gives 0.
    case Kind::String: return std::strtod(Model::TextOf(v).data(), nullptr);
    default: return 0;
  }
}

int GetInt(ExtensionInterface* ext, void* value, int* out) {
  Locked l(ext);
  const Value& v = *l.m->CheckValue(value);
  double d = NumberOf(v);
  *out = v.kind == Kind::Int ? v.i : (d > -2147483649.0 && d < 2147483648.0) ? static_cast<int>(d) : 0;
  return 1;
}

int GetDouble(ExtensionInterface* ext, void* value, double* out) {
  Locked l(ext);
  *out = NumberOf(*l.m->CheckValue(value));
  return 1;
}

int GetBool(ExtensionInterface* ext, void* value, int* out) {
  Locked l(ext);
  const Value& v = *l.m->CheckValue(value);
  *out = v.kind == Kind::Object || (v.kind == Kind::String ? v.s != nullptr : NumberOf(v) != 0);
  return 1;
}

int GetObject(ExtensionInterface* ext, void* value, void** out) {
  Locked l(ext);
  *out = l.m->CheckValue(value)->held();
  return 1;
}

int GetType(ExtensionInterface* ext, void* value, int* out) {
  Locked l(ext);
  switch (l.m->CheckValue(value)->kind) {
    case Kind::Int: *out = kExtTypeInt; break;
    case Kind::Double: *out = kExtTypeDouble; break;
    case Kind::String: *out = kExtTypeString; break;
    case Kind::Object: *out = kExtTypeObject; break;
    case Kind::Bool: *out = kExtTypeBool; break;
    case Kind::Unset: *out = kTypeUnset; break;
    case Kind::Undefined: *out = kTypeUndefined; break;
    case Kind::Null: *out = kTypeNull; break;
    case Kind::BadArgument: *out = kTypeBadArgument; break;
  }
  return 1;
}

int FreeString(ExtensionInterface* ext, char* text) {
  Locked l(ext);
  // Null is no text of GetString either: a player that takes only its own texts would crash.
  if (text == nullptr || (l.m->checked && l.m->texts.erase(text) == 0)) Model::Fail("not a text of GetString", text);
  // This decrement balances the increment in GetString.
  --l.m->textCount;
  std::free(text);
  return 1;
}

// Stores a scalar over whatever the value held.
template <typename Fill>
int Store(ExtensionInterface* ext, void* value, Kind kind, Fill fill) {
  // Store builds a fresh value of the given kind, lets fill set its payload, then has Put replace
  // the target with it.
  Locked l(ext);
  Value* v = l.m->CheckValue(value);
  Value fresh;
  fresh.kind = kind;
  fill(fresh);
  l.m->Put(*v, fresh);
  return 1;
}

int SetString(ExtensionInterface* ext, void* value, const char* text) {
  // A null text is stored as an empty string.
  return Store(ext, value, Kind::String, [&](Value& v) { v.s = Model::NewText(text != nullptr ? text : ""); });
}
int SetInt(ExtensionInterface* ext, void* value, int n) {
  return Store(ext, value, Kind::Int, [&](Value& v) { v.i = n; });
}
int SetDouble(ExtensionInterface* ext, void* value, double d) {
  return Store(ext, value, Kind::Double, [&](Value& v) { v.d = d; });
}
int SetBool(ExtensionInterface* ext, void* value, int truth) {
  // Any nonzero truth is stored as 1.
  return Store(ext, value, Kind::Bool, [&](Value& v) { v.i = truth != 0; });
}
int SetSpecial(ExtensionInterface* ext, void* value, int code) {
  // Every code other than the two named ones becomes Undefined.
  Kind kind = code == kExtSpecialNull          ? Kind::Null
              : code == kExtSpecialBadArgument ? Kind::BadArgument
                                               : Kind::Undefined;
  return Store(ext, value, kind, [](Value&) {});
}

int SetObject(ExtensionInterface* ext, void* value, void* object) {
  Locked l(ext);
  Object* o = l.m->CheckObject(object);
  Value* v = l.m->CheckValue(value);
  Value held;
  // A null object handle stores Null, not an Object with no target.
  held.kind = o != nullptr ? Kind::Object : Kind::Null;
  held.object = o;
  l.m->Assign(*v, held);
  return 1;
}

int RetainObject(ExtensionInterface* ext, void* object) {
  Locked l(ext);
  l.m->Retain(l.m->CheckObject(object));
  return 1;
}

int ReleaseObject(ExtensionInterface* ext, void* object) {
  Locked l(ext);
  l.m->Release(l.m->CheckObject(object));
  return 1;
}

int GetNativeInstance(ExtensionInterface* ext, void* object, void** out) {
  Locked l(ext);
  Object* o = l.m->CheckObject(object);
  *out = o != nullptr ? o->native : nullptr;
  return 1;
}

int IsInstanceOf(ExtensionInterface* ext, void* object, const char* className, int* out) {
  Locked l(ext);
  Object* o = l.m->CheckObject(object);
  *out = o != nullptr && className != nullptr && o->className == className;
  return 1;
}

// NeverCalled reports to stderr and aborts. It is declared noreturn, so nothing after a call to it
// runs.
[[noreturn]] void NeverCalled() {
  std::fprintf(stderr, "script host: a slot the player does not offer was called\n");
  std::abort();
}
}  // namespace

// FillTable assigns every named slot its matching entry. Slots 4 and 23 through 26 get
// NeverCalled, so any call to them stops the process.
void FillTable(ExtensionInterface& t) {
  t.NewValue = NewValue;
  t.ReleaseValue = ReleaseValue;
  t.ConstructObject = ConstructObject;
  t.CallMethod = CallMethod;
  t.mUnused4 = NeverCalled;
  t.GetPropertyAt = GetPropertyAt;
  t.GetPropertyCount = GetPropertyCount;
  t.SetProperty = SetProperty;
  t.GetString = GetString;
  t.GetInt = GetInt;
  t.GetDouble = GetDouble;
  t.GetBool = GetBool;
  t.GetObject = GetObject;
  t.GetType = GetType;
  t.FreeString = FreeString;
  t.SetString = SetString;
  t.SetInt = SetInt;
  t.SetDouble = SetDouble;
  t.SetBool = SetBool;
  t.SetObject = SetObject;
  t.SetSpecial = SetSpecial;
  t.RetainObject = RetainObject;
  t.ReleaseObject = ReleaseObject;
  t.mUnused23 = NeverCalled;
  t.mUnused24 = NeverCalled;
  t.mUnused25 = NeverCalled;
  t.mUnused26 = NeverCalled;
  t.GetNativeInstance = GetNativeInstance;
  t.IsInstanceOf = IsInstanceOf;
}

}  // namespace pxscript
