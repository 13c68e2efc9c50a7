// OZM::Value, its map key and the string allocator.
#include <SparvoJSON/JsonValue.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "baseutils/AssertReport.h"
#include "json/JsonArray.h"
#include "json/JsonValueKey.h"

namespace OZM {

namespace {

// Passes this file's tag, the current line and the message to AssertReport; every caller below
// carries on after it and returns a fallback value of its own.
#define JSON_REPORT(message) SparvoInternal::AssertReport("SparvoJSON/Src/json_value", __LINE__, message)

// Overrides nothing, so the default allocator uses the base class's duplicate and release:
// malloc'd copies given back with free.
class DefaultValueAllocator : public ValueAllocator {};

// A malloc'd copy of `length` bytes plus a NUL; null when memory runs out.
char* CopyBytes(const char* text, size_t length) {
  // One byte more than the text holds the closing NUL; for "abc" the length is 3 and 4 bytes are
  // allocated.
  char* buffer = static_cast<char*>(malloc(length + 1));
  if (buffer == nullptr) return nullptr;
  memcpy(buffer, text, length);
  buffer[length] = '\0';
  return buffer;
}

// Handed out by the non-const accessors of a value of the wrong type, so that the caller's
// writes land somewhere harmless instead of in the shared null value. Each call takes the
// next of a few values in turn: in `a["x"]["y"] = b["p"]["q"]` the right side's result must
// survive the left side's own wrong-type access.
Value& Scratch() {
  // thread_local gives each thread its own ring, so no locking is needed. The ninth call reuses
  // the first slot again. The counter is unsigned, and 2^32 is a multiple of 8, so when it wraps
  // the slots still come in order. Swapping with a local null value hands the slot out empty; its
  // old content is destroyed when `empty` goes out of scope.
  static thread_local Value ring[8];
  static thread_local unsigned next = 0;
  Value& scratch = ring[next++ % 8];
  Value empty;
  scratch.swap(empty);
  return scratch;
}

const Value::ObjectValues& EmptyMap() {
  // Allocated once and never deleted, so the reference returned stays valid even while other
  // statics are being destroyed at exit.
  static const Value::ObjectValues* empty = new Value::ObjectValues;
  return *empty;
}

}  // namespace

// ----- ValueAllocator -----

ValueAllocator::~ValueAllocator() {}

// A negative length means the text is measured with strlen; duplicate("abc", -1) copies 3 bytes,
// and duplicate("abcdef", 2) copies "ab". Both get a NUL added.
char* ValueAllocator::duplicate(const char* text, int length) {
  if (text == nullptr) return nullptr;
  size_t bytes = length < 0 ? strlen(text) : static_cast<size_t>(length);
  return CopyBytes(text, bytes);
}

// Pairs with the malloc in CopyBytes.
void ValueAllocator::release(char* buffer) { free(buffer); }

// Returns a reference to the pointer itself, so a caller can install another allocator by
// assigning through it. The default instance is never deleted.
ValueAllocator*& ValueAllocator::valueAllocator() {
  static DefaultValueAllocator* defaultAllocator = new DefaultValueAllocator;
  static ValueAllocator* current = defaultAllocator;
  return current;
}

// ----- CZString -----

Value::CZString::CZString(int index) : mKey(Index(index)) {}

// A caller's text at an address the key cannot hold is never read.
Value::CZString::CZString(const char* cstr, DuplicationPolicy allocate) : mKey(Name(cstr, allocate)) {
  // With ownName, the key first holds the caller's pointer and then swaps it for a private copy. A
  // zero key, for text the key could not hold, stays zero and nothing is copied. Every other
  // policy keeps the key exactly as Name built it.
  if (allocate == ownName && cstr != nullptr && mKey != 0) mKey = OwnedCopy(cstr);
}

Value::CZString::CZString(const CZString& other) : mKey(other.mKey) {
  const char* text = other.c_str();
  // A key that does not borrow gets its own copy, made by OwnedCopy under ownName, so the copy's
  // destructor frees it. A borrowName key keeps sharing the caller's pointer.
  if (text != nullptr && other.getIndex() != borrowName) mKey = OwnedCopy(text);
}

// When the new copy's address cannot be held by a key, the copy is freed at once and 0 is
// returned. That is the same empty key a failed name gives.
uint64_t Value::CZString::OwnedCopy(const char* text) {
  char* copy = CopyBytes(text, strlen(text));
  if (Holds(copy)) return Name(copy, ownName);
  free(copy);
  return 0;
}

Value::CZString::~CZString() {
  const char* text = c_str();
  // Only ownName keys release their text, through the current allocator; borrowed text belongs to
  // someone else.
  if (text != nullptr && getIndex() == ownName) ValueAllocator::valueAllocator()->release(const_cast<char*>(text));
}

void Value::CZString::swap(CZString& other) { std::swap(mKey, other.mKey); }

Value::CZString& Value::CZString::operator=(const CZString& other) {
  // Copy and then swap: the old key leaves through temp's destructor. Self-assignment only copies
  // the text once more.
  CZString temp(other);
  swap(temp);
  return *this;
}

bool Value::CZString::operator<(const CZString& other) const { return KeyLess(*this, other); }

bool Value::CZString::operator==(const CZString& other) const { return KeyEqual(*this, other); }

// ----- Value: construction, copy, release -----

const Value Value::null;

Value::Value(ValueType type) : mType(static_cast<unsigned char>(type)), mAllocated(0), mBorrowed(0), mHole(0) {
  // Clearing the pointer member first means a new string value has no text and nothing to free. An
  // unknown type is reported but keeps its tag, with no payload.
  mValue.mMap = nullptr;
  switch (type) {
    case nullValue:
    case stringValue: break;
    case intValue:
    case uintValue: mValue.mInt = 0; break;
    case realValue: mValue.mReal = 0.0; break;
    case booleanValue: mValue.mBool = 0; break;
    case arrayValue: mValue.mArray = ArrayValues::Create(); break;
    case objectValue: mValue.mMap = new ObjectValues; break;
    default: JSON_REPORT("Value::Value( ValueType type ) unknown type\n"); break;
  }
}

Value::Value(int value) : mType(intValue), mAllocated(0), mBorrowed(0), mHole(0) {
  mValue.mMap = nullptr;
  mValue.mInt = value;
}

Value::Value(unsigned int value) : mType(uintValue), mAllocated(0), mBorrowed(0), mHole(0) {
  mValue.mMap = nullptr;
  mValue.mUint = value;
}

Value::Value(double value) : mType(realValue), mAllocated(0), mBorrowed(0), mHole(0) { mValue.mReal = value; }

Value::Value(bool value) : mType(booleanValue), mAllocated(0), mBorrowed(0), mHole(0) {
  mValue.mMap = nullptr;
  mValue.mBool = value ? 1 : 0;
}

Value::Value(const char* value) : mType(stringValue), mAllocated(0), mBorrowed(0), mHole(0) {
  // A null argument, or a failed malloc, gives a string value with no text and mAllocated 0.
  mValue.mString = value != nullptr ? CopyBytes(value, strlen(value)) : nullptr;
  mAllocated = mValue.mString != nullptr;
}

Value::Value(const Glib::ustring& value) : Value(value.c_str()) {}

// The value starts as null with no payload, so an unknown source type copies only the tag; the
// destructor will report it again.
Value::Value(const Value& other) : mType(nullValue), mAllocated(0), mBorrowed(0), mHole(0) {
  mValue.mMap = nullptr;
  if (other.mType > objectValue) {
    JSON_REPORT("Value::Value( const Value &other ) unknown type\n");
    mType = other.mType;
    return;
  }
  copyShallow(other);
  // copyShallow has made an empty container of the same type. Children are filled in from depth 0,
  // and containers nested too deep wait in `deferred` until drain.
  if (isContainer() && mValue.mMap != nullptr) {
    try {
      CopyList deferred;
      copyChildren(other, *this, 0, deferred);
      drain(deferred);
    } catch (...) {
      // A constructor that fails runs no destructor: what was copied goes back here, before
      // the lack of memory goes on to the caller. Every part copied so far is whole.
      releaseTree(mType, mValue);
      mValue.mMap = nullptr;
      mType = nullValue;
      throw;
    }
  }
}

// Overwrites the payload without releasing it, so the target must own none. Strings get their own
// copy, so a borrowed source text becomes owned. Containers start empty, and scalars copy the
// union as is; mHole is not touched.
void Value::copyShallow(const Value& other) {
  mType = other.mType;
  mAllocated = 0;
  mBorrowed = 0;
  mValue.mMap = nullptr;
  switch (other.mType) {
    case stringValue:
      if (other.mValue.mString != nullptr) {
        mValue.mString = CopyBytes(other.mValue.mString, strlen(other.mValue.mString));
        mAllocated = mValue.mString != nullptr;
      }
      break;
    case arrayValue: mValue.mArray = ArrayValues::Create(); break;
    case objectValue: mValue.mMap = new ObjectValues; break;
    default: mValue = other.mValue; break;
  }
}

namespace {
// Trees are walked recursively up to this depth; deeper maps wait in a work list, so no
// depth of nesting reaches the C stack's limit.
const int kRecursionLimit = 64;
}  // namespace

// Empty containers need no walk. For a chain of 200 nested arrays, recursion stops at depth 64 and
// the pair is deferred; drain then carries on from depth 0.
void Value::copyChild(const Value& from, Value& to, int depth, CopyList& deferred) {
  if (from.mType > objectValue) {
    JSON_REPORT("Value::Value( const Value &other ) unknown type\n");
    to.mType = from.mType;
    return;
  }
  to.copyShallow(from);
  if (!to.isContainer()) return;
  if (from.mType == arrayValue ? from.mValue.mArray->empty() : from.mValue.mMap->empty()) return;
  if (depth < kRecursionLimit) {
    copyChildren(from, to, depth + 1, deferred);
  } else {
    deferred.emplace_back(&from, &to);  // elements and members never move
  }
}

void Value::copyEntries(const ObjectValues& from, ObjectValues& to, int depth, CopyList& deferred) {
  // Reserving first means the appends do not reallocate part way through. appendCopy adds an entry
  // under a copy of the source's key and returns its value to fill.
  to.reserve(from.size());
  for (const auto& entry : from) copyChild(entry.second, to.appendCopy(entry.first), depth, deferred);
}

// `to` is an empty container of the type of `from`.
void Value::copyChildren(const Value& from, Value& to, int depth, CopyList& deferred) {
  // Arrays reserve like the source; forEach passes each element with its index, and findOrInsert
  // puts the copy at that same index.
  if (from.mType == objectValue) {
    copyEntries(*from.mValue.mMap, *to.mValue.mMap, depth, deferred);
    return;
  }
  ArrayValues& array = *to.mValue.mArray;
  const ArrayValues& source = *from.mValue.mArray;
  array.reserveLike(source);
  source.forEach(
      [&](ArrayIndex index, const Value& element) { copyChild(element, array.findOrInsert(index), depth, deferred); });
}

void Value::drain(CopyList& deferred) {
  // Taken last in, first out. Each pair starts again at depth 0, so a very deep tree is copied in
  // stretches of at most 64 recursive levels.
  while (!deferred.empty()) {
    auto next = deferred.back();
    deferred.pop_back();
    copyChildren(*next.first, *next.second, 0, deferred);
  }
}

// The same two phases as the copy constructor, applied to a bare map.
void Value::copyTree(const ObjectValues& from, ObjectValues& to) {
  CopyList deferred;
  copyEntries(from, to, 0, deferred);
  drain(deferred);
}

// One walk over the container: its children are released here, so that the container's own
// destructor has nothing left to walk.
void Value::releaseContainer(unsigned char type, ValueHolder payload, int depth, ReleaseList& deferred) {
  // A child is emptied before its slot goes away, so nothing is released twice. A scalar or string
  // is destroyed in place and then marked null, so running its destructor again does nothing. A
  // container's payload is detached and the child nulled before its own children are walked.
  auto release = [&](Value& child) {
    if (!child.ownsPayload()) return;
    if (!child.isContainer()) {
      child.~Value();
      child.mType = nullValue;
      return;
    }
    if (child.mValue.mMap == nullptr) return;
    ValueHolder grandchildren = child.mValue;
    unsigned char childType = child.mType;
    child.mValue.mMap = nullptr;
    child.mType = nullValue;
    // Past the depth limit, the detached payload is queued and walked later from depth 0.
    if (depth < kRecursionLimit) {
      releaseContainer(childType, grandchildren, depth + 1, deferred);
    } else {
      deferred.emplace_back(childType, grandchildren);
    }
  };
  if (type == objectValue) {
    for (auto& entry : *payload.mMap) release(entry.second);
    // Every child now holds nothing, so only the container's own storage is left to free.
    ObjectValues::DestroyReleased(payload.mMap);
  } else {
    payload.mArray->forEach([&](ArrayIndex, Value& element) { release(element); });
    ArrayValues::DestroyReleased(payload.mArray);
  }
}

void Value::releaseTree(unsigned char type, ValueHolder payload) {
  ReleaseList deferred;
  releaseContainer(type, payload, 0, deferred);
  // Drains the queue last in, first out, like drain. A queued container may queue further ones of
  // its own.
  while (!deferred.empty()) {
    auto next = deferred.back();
    deferred.pop_back();
    releaseContainer(next.first, next.second, 0, deferred);
  }
}

Value::~Value() {
  switch (mType) {
    case nullValue:
    case intValue:
    case uintValue:
    case realValue:
    case booleanValue: break;
    case stringValue:
      // Borrowed text has mAllocated 0 and is never freed here.
      if (mAllocated) ValueAllocator::valueAllocator()->release(mValue.mString);
      break;
    case arrayValue:
    case objectValue:
      // A null payload, as left by releaseContainer, adoptMap(nullptr) or a failed copy, needs no
      // release.
      if (mValue.mMap != nullptr) releaseTree(mType, mValue);
      break;
    default: JSON_REPORT("Value::~Value() unknown type\n"); break;
  }
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // Copying first means a copy that throws leaves *this as it was.
    Value temp(other);
    exchange(temp);  // the old content goes with temp: a borrowed text needs no copy
  }
  return *this;
}

void Value::swap(Value& other) {
  // A text kept by its document's arena lives only as long as the map holding it.
  materialize();
  other.materialize();
  exchange(other);
}

// mBorrowed implies a string with non-null text, which strlen needs. If malloc fails, the value
// keeps string type but has no text.
void Value::materialize() {
  if (!mBorrowed) return;
  mBorrowed = 0;
  mValue.mString = CopyBytes(mValue.mString, strlen(mValue.mString));
  mAllocated = mValue.mString != nullptr;
}

// mHole is not exchanged: the hole mark stays with each object while type, payload and ownership
// move.
void Value::exchange(Value& other) {
  std::swap(mValue, other.mValue);
  unsigned char type = mType;
  mType = other.mType;
  other.mType = type;
  unsigned char allocated = mAllocated;
  mAllocated = other.mAllocated;
  other.mAllocated = allocated;
  unsigned char borrowed = mBorrowed;
  mBorrowed = other.mBorrowed;
  other.mBorrowed = borrowed;
}

void Value::setType(ValueType type) {
  // The old payload leaves through `fresh`'s destructor; setType(arrayValue) on a string frees the
  // text and leaves an empty array.
  Value fresh(type);
  exchange(fresh);
}

// Takes ownership of `buffer`, which must be something the allocator's release can free. A null
// buffer gives a string with no text.
void Value::adoptString(char* buffer) {
  Value fresh(stringValue);
  fresh.mValue.mString = buffer;
  fresh.mAllocated = buffer != nullptr;
  exchange(fresh);
}

// The text is not copied and mAllocated stays 0, so it must outlive this value, or at least last
// until swap copies it.
void Value::borrowString(const char* text) {
  Value fresh(stringValue);
  fresh.mValue.mString = const_cast<char*>(text);
  fresh.mBorrowed = 1;
  exchange(fresh);
}

// Takes ownership of `map`. A null map gives an object with no payload, which the destructor
// skips.
void Value::adoptMap(ObjectValues* map) {
  Value fresh;
  fresh.mType = objectValue;
  fresh.mValue.mMap = map;
  exchange(fresh);
}

void Value::adoptArray(ArrayValues* array) {
  Value fresh;
  fresh.mType = arrayValue;
  fresh.mValue.mArray = array;
  exchange(fresh);
}

// ----- Conversions -----

Glib::ustring Value::asString() const {
  // Numbers and containers are reported and give an empty string rather than being converted. A
  // string with no text also gives "".
  switch (mType) {
    case nullValue: return "";
    case stringValue: return mValue.mString != nullptr ? mValue.mString : "";
    case booleanValue: return mValue.mBool ? "true" : "false";
    case intValue:
    case uintValue:
    case realValue:
    case arrayValue:
    case objectValue: JSON_REPORT("Value::asString() Type is not convertible to string\n"); return "";
    default: JSON_REPORT("Value::asString() unknown type\n"); return "";
  }
}

// The text may be null for a string value that holds none.
const char* Value::asCString() const {
  if (mType != stringValue) {
    JSON_REPORT("Value::asCString() value is not a string\n");
    return nullptr;
  }
  return mValue.mString;
}

Value::Int Value::asInt() const {
  switch (mType) {
    case nullValue: return 0;
    case intValue: return mValue.mInt;
    case uintValue:
      // The report does not stop the cast: an out-of-range unsigned is still converted.
      if (mValue.mUint > 2147483647u) JSON_REPORT("Value::asInt() integer out of signed integer range");
      return static_cast<Int>(mValue.mUint);
    case realValue: {
      double real = mValue.mReal;
      // In range, the value truncates toward zero, so -2.7 gives -2. Out of range, it clamps: 3e9
      // gives 2147483647 and -3e9 gives -2147483648, written as -2147483647 - 1. NaN fails both
      // comparisons and gives 0.
      if (real >= -2147483648.0 && real <= 2147483647.0) return static_cast<Int>(real);
      JSON_REPORT("Value::asInt() Real out of signed integer range");
      if (std::isnan(real)) return 0;
      return real < 0 ? -2147483647 - 1 : 2147483647;
    }
    case booleanValue: return mValue.mBool ? 1 : 0;
    case stringValue:
    case arrayValue:
    case objectValue: JSON_REPORT("Value::asInt() Type is not convertible to int"); return 0;
    default: JSON_REPORT("Value::asInt() unknown type\n"); return 0;
  }
}

Value::UInt Value::asUInt() const {
  switch (mType) {
    case nullValue: return 0;
    case intValue:
      // After the report the cast still runs; -1 becomes 4294967295.
      if (mValue.mInt < 0) JSON_REPORT("Value::asUInt() Negative integer can not be converted to unsigned integer");
      return static_cast<UInt>(mValue.mInt);
    case uintValue: return mValue.mUint;
    case realValue: {
      double real = mValue.mReal;
      // 0.9 gives 0; 5e9 clamps to 4294967295 and -1.5 to 0.
      if (real >= 0.0 && real <= 4294967295.0) return static_cast<UInt>(real);
      JSON_REPORT("Value::asUInt() Real out of unsigned integer range");
      return real > 0 ? 4294967295u : 0u;  // NaN gives 0
    }
    case booleanValue: return mValue.mBool ? 1u : 0u;
    case stringValue:
    case arrayValue:
    case objectValue: JSON_REPORT("Value::asUInt() Type is not convertible to uint"); return 0;
    default: JSON_REPORT("Value::asUInt() unknown type\n"); return 0;
  }
}

double Value::asDouble() const {
  switch (mType) {
    case nullValue: return 0.0;
    case intValue: return mValue.mInt;
    case uintValue: return mValue.mUint;
    case realValue: return mValue.mReal;
    case booleanValue: return mValue.mBool ? 1.0 : 0.0;
    case stringValue:
    case arrayValue:
    case objectValue: JSON_REPORT("Value::asDouble() Type is not convertible to double"); return 0.0;
    default: JSON_REPORT("Value::asDouble() unknown type\n"); return 0.0;
  }
}

bool Value::asBool() const {
  switch (mType) {
    case nullValue: return false;
    case intValue: return mValue.mInt != 0;
    case uintValue: return mValue.mUint != 0;
    case realValue: return mValue.mReal != 0.0;
    case booleanValue: return mValue.mBool != 0;
    // A string counts as true only when it has text that is not empty; a container, only when it
    // is not empty.
    case stringValue: return mValue.mString != nullptr && mValue.mString[0] != '\0';
    case arrayValue: return !mValue.mArray->empty();
    case objectValue: return !mValue.mMap->empty();
    default: JSON_REPORT("Value::asBool() unknown type\n"); return false;
  }
}

// ----- Containers -----

Value::ArrayIndex Value::size() const {
  switch (mType) {
    case nullValue:
    case intValue:
    case uintValue:
    case realValue:
    case stringValue:
    case booleanValue: return 0;
    case arrayValue: return mValue.mArray->size();
    case objectValue: return static_cast<ArrayIndex>(mValue.mMap->size());
    default: JSON_REPORT("Value::size() unknown type\n"); return 0;
  }
}

// A null value stays null without a report. The container keeps its type, and the old contents
// leave with `empty`.
void Value::clear() {
  if (mType == nullValue) return;
  if (mType != arrayValue && mType != objectValue) {
    JSON_REPORT("Value::clear() not a clearable value");
    return;
  }
  Value empty(static_cast<ValueType>(mType));
  exchange(empty);
}

Value& Value::operator[](ArrayIndex index) {
  // A null value turns into an empty array on first write access. Any other type gets a scratch
  // value, and the element is created when missing.
  if (mType == nullValue) setType(arrayValue);
  if (mType != arrayValue) {
    JSON_REPORT("Value::operator[] not an array");
    return Scratch();
  }
  return mValue.mArray->findOrInsert(index);
}

Value& Value::operator[](int index) { return (*this)[static_cast<ArrayIndex>(index)]; }

const Value& Value::operator[](ArrayIndex index) const {
  // Never inserts: a missing element, like a null or wrong-typed value, gives the shared null.
  if (mType == nullValue) return null;
  if (mType != arrayValue) {
    JSON_REPORT("const Value::operator[] not an array");
    return null;
  }
  const Value* element = mValue.mArray->find(index);
  return element == nullptr ? null : *element;
}

const Value& Value::operator[](int index) const { return (*this)[static_cast<ArrayIndex>(index)]; }

// Writes at index size(): an array of 3 elements gets index 3. A null value has size 0, so it
// becomes an array holding one element.
Value& Value::append(const Value& value) { return (*this)[size()] = value; }

Value& Value::resolveReference(const char* key) {
  // A null key is taken as "". The temporary key borrows the caller's text; any copy of it made by
  // the copy constructor owns its text, because ownNameOnCopy is not borrowName.
  if (mType == nullValue) setType(objectValue);
  if (mType != objectValue) {
    JSON_REPORT("Value::resolveReference not an object");
    return Scratch();
  }
  if (key == nullptr) key = "";
  CZString name(key, CZString::ownNameOnCopy);
  if (name.c_str() == nullptr) {
    JSON_REPORT("Value::resolveReference name at an address a key cannot hold");
    return Scratch();
  }
  return mValue.mMap->findOrInsert(name);
}

Value& Value::operator[](const char* key) { return resolveReference(key); }

Value& Value::operator[](const Glib::ustring& key) { return resolveReference(key.c_str()); }

const Value& Value::operator[](const char* key) const {
  if (mType == nullValue) return null;
  if (mType != objectValue) {
    JSON_REPORT("const Value::resolveReference not an object");
    return null;
  }
  // A borrowName key makes the lookup copy nothing, and the const operator never inserts.
  auto it = mValue.mMap->find(CZString(key != nullptr ? key : "", CZString::borrowName));
  return it == mValue.mMap->end() ? null : it->second;
}

const Value& Value::operator[](const Glib::ustring& key) const { return (*this)[key.c_str()]; }

// A member found is a stored value whose address is never &null, so a member holding null still
// counts. Values that are not objects give false.
bool Value::isMember(const char* key) const { return &(*this)[key] != &null; }

bool Value::isMember(const Glib::ustring& key) const { return isMember(key.c_str()); }

bool Value::remove(const char* key) {
  // Unlike operator[], a null key here returns false instead of meaning "".
  if (mType != objectValue || key == nullptr) return false;
  auto it = mValue.mMap->find(CZString(key, CZString::borrowName));
  if (it == mValue.mMap->end()) return false;
  mValue.mMap->erase(it);
  return true;
}

bool Value::remove(int index) {
  if (mType != arrayValue) return false;
  return mValue.mArray->erase(static_cast<ArrayIndex>(index));
}

const Value::ObjectValues& Value::asMap() const {
  // Values that are not objects get the shared empty map, which lives for the whole run.
  if (mType != objectValue) {
    JSON_REPORT("Value::asMap() Type is not a map");
    return EmptyMap();
  }
  return *mValue.mMap;
}

}  // namespace OZM
