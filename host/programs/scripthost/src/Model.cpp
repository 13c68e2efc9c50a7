// The model's bookkeeping: live sets, references, and the compact description used by tests.
#include "Model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pxscript {

// Every check of the model ends here; it prints the offending handle and never returns.
void ScriptHost::Model::Fail(const char* what, const void* handle) {
  std::fprintf(stderr, "script host: %s (%p)\n", what, handle);
  std::abort();
}

// Meaningful only in a checked host: the live sets are filled only when checked is set, and
// CheckValue calls this only then.
void ScriptHost::Model::CheckLiveValue(Value* v) {
  if (values.count(v) == 0) Fail("not a live value", v);
}

void ScriptHost::Model::CheckLiveObject(Object* o) {
  if (objects.count(o) == 0) Fail("not a live object", o);
}

// Object references are not released here, since cycles would never reach zero. Values only give
// back their shared texts. The pools then destroy the records themselves.
ScriptHost::Model::~Model() {
  // What is still live goes without releases; only the texts it shares are counted down.
  auto drop = [](Value& v) {
    Drop(v.text());
    v = Value();
  };
  objectPool.EachLive([&](Object& o) {
    for (auto& p : o.properties) drop(p.value);
    for (auto& e : o.elements) drop(e);
  });
  valuePool.EachLive(drop);
  // These are the texts GetString handed out that the plug-in has not given back.
  for (char* t : texts) std::free(t);
}

// The count is kept in both modes; the live set is kept only by a checked host.
Value* ScriptHost::Model::NewValue() {
  Value* v = valuePool.Make();
  ++valueCount;
  if (checked) values.insert(v);
  return v;
}

void ScriptHost::Model::ReleaseValue(Value* v) {
  --valueCount;
  if (checked) values.erase(v);
  // The value is cleared before its slot goes back to the pool. This drops its text and may
  // release an object, and with it the object's whole unreferenced chain.
  Clear(*v);
  valuePool.Free(v);
}

Object* ScriptHost::Model::NewObject(const char* className) {
  Object* o = objectPool.Make();
  o->className = className;
  // An object is an array exactly when its class name is "Array"; IsArray and DescribeObject go by
  // this flag.
  o->array = std::strcmp(className, "Array") == 0;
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
      Object* held = v.held();
      if (held != nullptr && --held->refs == 0) dead.push_back(held);
      Drop(v.text());
    };
    for (auto& p : d->properties) drop(p.value);
    for (auto& e : d->elements) drop(e);
    // Free runs Object's destructor, which frees the property and element vectors and the name
    // index.
    objectPool.Free(d);
  }
}

Text* ScriptHost::Model::NewText(std::string_view text) {
  // The empty text is kept as null, with no allocation; TextOf turns null back into "".
  if (text.empty()) return nullptr;
  // One block holds the header, then the bytes and a NUL, which is where Bytes() points.
  Text* t = static_cast<Text*>(std::malloc(sizeof(Text) + text.size() + 1));
  if (t == nullptr) Fail("out of memory for a text", nullptr);
  t->refs = 1;
  t->size = text.size();
  std::memcpy(t->Bytes(), text.data(), text.size());
  t->Bytes()[text.size()] = '\0';
  return t;
}

void ScriptHost::Model::Drop(Text* t) {
  if (t != nullptr && --t->refs == 0) std::free(t);
}

std::string_view ScriptHost::Model::TextOf(const Value& v) {
  Text* t = v.text();
  return t != nullptr ? std::string_view(t->Bytes(), t->size) : std::string_view("", 0);
}

// References are taken before Put drops the old ones. Assigning a value that is only reachable
// through `to`'s old object therefore still works.
void ScriptHost::Model::Assign(Value& to, const Value& from) {
  if (&to == &from) return;
  Retain(from.held());
  if (Text* t = from.text()) ++t->refs;
  Put(to, from);
}

void ScriptHost::Model::Put(Value& to, const Value& owned) {
  // The object `to` lets go of may hold `owned`, or `to` itself: it goes only after the copy.
  Object* oldObject = to.held();
  Text* oldText = to.text();
  to = owned;
  Drop(oldText);
  Release(oldObject);
}

namespace {
// Objects of more properties than this find a name through their index.
const size_t kSearchedProperties = 16;
// Room made at an object's first property: most objects have a few, each growth is a copy.
const size_t kFirstProperties = 4;
}  // namespace

Value& ScriptHost::Model::Property(Object* o, std::string_view name) {
  // Names are interned, so a property is found by comparing pointers, never bytes.
  const char* key = names.Intern(name).data();
  std::vector<pxscript::Property>& properties = o->properties;
  if (o->index) {
    auto found = o->index->find(key);
    // The reference returned stays valid only until the next property is added, since push_back
    // may move the vector.
    if (found != o->index->end()) return properties[found->second].value;
  } else {
    for (auto& p : properties) {
      if (p.name.data() == key) return p.value;
    }
  }
  Value undefined;
  undefined.kind = Kind::Undefined;
  if (properties.empty()) properties.reserve(kFirstProperties);
  properties.push_back({std::string_view(key, name.size()), undefined});
  if (o->index) {
    o->index->emplace(key, properties.size() - 1);
  } else if (properties.size() > kSearchedProperties) {
    o->index.reset(new std::unordered_map<const char*, size_t>());
    for (size_t i = 0; i < properties.size(); ++i) o->index->emplace(properties[i].name.data(), i);
  }
  return properties.back().value;
}

std::string_view Names::Intern(std::string_view name) {
  auto found = mNames.find(name);
  if (found != mNames.end()) return *found;
  const size_t size = name.size() + 1;
  // A name that does not fit starts a new block of at least 16384 bytes, and what was left of the
  // old block goes unused. The blocks are never freed before Names itself, so every view handed
  // out stays valid.
  if (mLeft < size) {
    const size_t block = std::max<size_t>(size, 16384);
    mBlocks.emplace_back(new char[block]);
    mNext = mBlocks.back().get();
    mLeft = block;
  }
  std::memcpy(mNext, name.data(), name.size());
  mNext[name.size()] = '\0';
  std::string_view kept(mNext, name.size());
  mNext += size;
  mLeft -= size;
  mNames.insert(kept);
  return kept;
}

std::string_view Names::Element(size_t index) {
  while (mElements.size() <= index) mElements.push_back(Intern(std::to_string(mElements.size())));
  return mElements[index];
}

namespace {
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // Only quote and backslash are escaped; other bytes, control characters included, go out as
    // they are.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}
}  // namespace

std::string ScriptHost::Model::Describe(const Value& v, int depth) {
  char number[64];
  switch (v.kind) {
    case Kind::Unset: return "<unset>";
    case Kind::Undefined: return "undefined";
    case Kind::Null: return "null";
    case Kind::BadArgument: return "<bad-argument>";
    case Kind::Int: return std::to_string(v.i);
    // %.17g prints enough digits to read the same double back; 0.1 shows as 0.10000000000000001.
    case Kind::Double: std::snprintf(number, sizeof(number), "%.17g", v.d); return number;
    case Kind::String: return Quote(TextOf(v));
    case Kind::Bool: return v.i != 0 ? "true" : "false";
    case Kind::Object: return DescribeObject(v.held(), depth + 1);
  }
  return "?";
}

std::string ScriptHost::Model::DescribeObject(Object* o, int depth) {
  if (o == nullptr) return "<no object>";
  // The depth limit also ends the walk of a cycle.
  if (depth > 64) return "<deep>";
  std::string out;
  if (o->array) {
    out = "[";
    // Elements pass the same depth, because Describe adds one for each nested object.
    for (size_t i = 0; i < o->elements.size(); ++i) out += (i ? "," : "") + Describe(o->elements[i], depth);
    return out + "]";
  }
  out = "{";
  bool first = true;
  for (auto& p : o->properties) {
    out += (first ? "" : ",") + Quote(p.name) + ":" + Describe(p.value, depth);
    first = false;
  }
  return out + "}";
}

}  // namespace pxscript
