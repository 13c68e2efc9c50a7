// OZM::Value, its map key and the string allocator.
#include <SparvoJSON/JsonValue.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "baseutils/AssertReport.h"
#include "json/JsonValueKey.h"

namespace OZM {

namespace {

#define JSON_REPORT(message) SparvoInternal::AssertReport("SparvoJSON/Src/json_value", __LINE__, message)

class DefaultValueAllocator : public ValueAllocator {};

// A malloc'd copy of `length` bytes plus a NUL; null when memory runs out.
char* CopyBytes(const char* text, size_t length) {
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
  static thread_local Value ring[8];
  static thread_local unsigned next = 0;
  Value& scratch = ring[next++ % 8];
  Value empty;
  scratch.swap(empty);
  return scratch;
}

const Value::ObjectValues& EmptyMap() {
  static const Value::ObjectValues* empty = new Value::ObjectValues;
  return *empty;
}

}  // namespace

// ----- ValueAllocator -----

ValueAllocator::~ValueAllocator() {}

char* ValueAllocator::duplicate(const char* text, int length) {
  if (text == nullptr) return nullptr;
  size_t bytes = length < 0 ? strlen(text) : static_cast<size_t>(length);
  return CopyBytes(text, bytes);
}

void ValueAllocator::release(char* buffer) { free(buffer); }

ValueAllocator*& ValueAllocator::valueAllocator() {
  static DefaultValueAllocator* defaultAllocator = new DefaultValueAllocator;
  static ValueAllocator* current = defaultAllocator;
  return current;
}

// ----- CZString -----

Value::CZString::CZString(int index) : cstr_(nullptr), index_(index) {}

Value::CZString::CZString(const char* cstr, DuplicationPolicy allocate)
    : cstr_(allocate == ownName && cstr != nullptr ? CopyBytes(cstr, strlen(cstr)) : cstr), index_(allocate) {}

Value::CZString::CZString(const CZString& other)
    : cstr_(other.cstr_ != nullptr && other.index_ != borrowName ? CopyBytes(other.cstr_, strlen(other.cstr_))
                                                                  : other.cstr_),
      index_(other.cstr_ != nullptr && other.index_ != borrowName ? static_cast<int>(ownName) : other.index_) {}

Value::CZString::~CZString() {
  if (cstr_ != nullptr && index_ == ownName) ValueAllocator::valueAllocator()->release(const_cast<char*>(cstr_));
}

void Value::CZString::swap(CZString& other) {
  std::swap(cstr_, other.cstr_);
  std::swap(index_, other.index_);
}

Value::CZString& Value::CZString::operator=(const CZString& other) {
  CZString temp(other);
  swap(temp);
  return *this;
}

bool Value::CZString::operator<(const CZString& other) const { return KeyLess(*this, other); }

bool Value::CZString::operator==(const CZString& other) const { return KeyEqual(*this, other); }

// ----- Value: construction, copy, release -----

const Value Value::null;

Value::Value(ValueType type) : type_(static_cast<unsigned char>(type)), allocated_(0), borrowed_(0) {
  value_.map_ = nullptr;
  switch (type) {
    case nullValue:
    case stringValue:
      break;
    case intValue:
    case uintValue:
      value_.int_ = 0;
      break;
    case realValue:
      value_.real_ = 0.0;
      break;
    case booleanValue:
      value_.bool_ = 0;
      break;
    case arrayValue:
    case objectValue:
      value_.map_ = new ObjectValues;
      break;
    default:
      JSON_REPORT("Value::Value( ValueType type ) unknown type\n");
      break;
  }
}

Value::Value(int value) : type_(intValue), allocated_(0), borrowed_(0) {
  value_.map_ = nullptr;
  value_.int_ = value;
}

Value::Value(unsigned int value) : type_(uintValue), allocated_(0), borrowed_(0) {
  value_.map_ = nullptr;
  value_.uint_ = value;
}

Value::Value(double value) : type_(realValue), allocated_(0), borrowed_(0) { value_.real_ = value; }

Value::Value(bool value) : type_(booleanValue), allocated_(0), borrowed_(0) {
  value_.map_ = nullptr;
  value_.bool_ = value ? 1 : 0;
}

Value::Value(const char* value) : type_(stringValue), allocated_(0), borrowed_(0) {
  value_.string_ = value != nullptr ? CopyBytes(value, strlen(value)) : nullptr;
  allocated_ = value_.string_ != nullptr;
}

Value::Value(const Glib::ustring& value) : Value(value.c_str()) {}

Value::Value(const Value& other) : type_(nullValue), allocated_(0), borrowed_(0) {
  value_.map_ = nullptr;
  if (other.type_ > objectValue) {
    JSON_REPORT("Value::Value( const Value &other ) unknown type\n");
    type_ = other.type_;
    return;
  }
  copyShallow(other);
  if (type_ == arrayValue || type_ == objectValue) copyTree(*other.value_.map_, *value_.map_);
}

void Value::copyShallow(const Value& other) {
  type_ = other.type_;
  allocated_ = 0;
  borrowed_ = 0;
  value_.map_ = nullptr;
  switch (other.type_) {
    case stringValue:
      if (other.value_.string_ != nullptr) {
        value_.string_ = CopyBytes(other.value_.string_, strlen(other.value_.string_));
        allocated_ = value_.string_ != nullptr;
      }
      break;
    case arrayValue:
    case objectValue:
      value_.map_ = new ObjectValues;
      break;
    default:
      value_ = other.value_;
      break;
  }
}

namespace {
// Trees are walked recursively up to this depth; deeper maps wait in a work list, so no
// depth of nesting reaches the C stack's limit.
const int kRecursionLimit = 64;
}  // namespace

void Value::copyMap(const ObjectValues& from, ObjectValues& to, int depth, CopyList& deferred) {
  to.reserve(from.size());
  for (const auto& entry : from) {
    Value& copy = to.appendCopy(entry.first);
    if (entry.second.type_ > objectValue) {
      JSON_REPORT("Value::Value( const Value &other ) unknown type\n");
      copy.type_ = entry.second.type_;
      continue;
    }
    copy.copyShallow(entry.second);
    if ((copy.type_ == arrayValue || copy.type_ == objectValue) && !entry.second.value_.map_->empty()) {
      if (depth < kRecursionLimit) {
        copyMap(*entry.second.value_.map_, *copy.value_.map_, depth + 1, deferred);
      } else {
        deferred.emplace_back(entry.second.value_.map_, copy.value_.map_);
      }
    }
  }
}

void Value::copyTree(const ObjectValues& from, ObjectValues& to) {
  CopyList deferred;
  copyMap(from, to, 0, deferred);
  while (!deferred.empty()) {
    auto next = deferred.back();
    deferred.pop_back();
    copyMap(*next.first, *next.second, 0, deferred);
  }
}

void Value::releaseMap(ObjectValues* map, int depth, ReleaseList& deferred) {
  for (auto& entry : *map) {
    Value& child = entry.second;
    if ((child.type_ == arrayValue || child.type_ == objectValue) && child.value_.map_ != nullptr) {
      // Detached first, so that the child's own destructor has nothing left to do.
      ObjectValues* childMap = child.value_.map_;
      child.value_.map_ = nullptr;
      child.type_ = nullValue;
      if (depth < kRecursionLimit) {
        releaseMap(childMap, depth + 1, deferred);
      } else {
        deferred.push_back(childMap);
      }
    }
  }
  ObjectValues::Destroy(map);
}

void Value::releaseTree(ObjectValues* map) {
  ReleaseList deferred;
  releaseMap(map, 0, deferred);
  while (!deferred.empty()) {
    ObjectValues* next = deferred.back();
    deferred.pop_back();
    releaseMap(next, 0, deferred);
  }
}

Value::~Value() {
  switch (type_) {
    case nullValue:
    case intValue:
    case uintValue:
    case realValue:
    case booleanValue:
      break;
    case stringValue:
      if (allocated_) ValueAllocator::valueAllocator()->release(value_.string_);
      break;
    case arrayValue:
    case objectValue:
      if (value_.map_ != nullptr) releaseTree(value_.map_);
      break;
    default:
      JSON_REPORT("Value::~Value() unknown type\n");
      break;
  }
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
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

void Value::materialize() {
  if (!borrowed_) return;
  borrowed_ = 0;
  value_.string_ = CopyBytes(value_.string_, strlen(value_.string_));
  allocated_ = value_.string_ != nullptr;
}

void Value::exchange(Value& other) {
  std::swap(value_, other.value_);
  unsigned char type = type_;
  type_ = other.type_;
  other.type_ = type;
  unsigned char allocated = allocated_;
  allocated_ = other.allocated_;
  other.allocated_ = allocated;
  unsigned char borrowed = borrowed_;
  borrowed_ = other.borrowed_;
  other.borrowed_ = borrowed;
}

void Value::setType(ValueType type) {
  Value fresh(type);
  exchange(fresh);
}

void Value::adoptString(char* buffer) {
  Value fresh(stringValue);
  fresh.value_.string_ = buffer;
  fresh.allocated_ = buffer != nullptr;
  exchange(fresh);
}

void Value::borrowString(const char* text) {
  Value fresh(stringValue);
  fresh.value_.string_ = const_cast<char*>(text);
  fresh.borrowed_ = 1;
  exchange(fresh);
}

void Value::adoptMap(ValueType type, ObjectValues* map) {
  Value fresh;
  fresh.type_ = static_cast<unsigned char>(type);
  fresh.value_.map_ = map;
  exchange(fresh);
}

// ----- Conversions -----

Glib::ustring Value::asString() const {
  switch (type_) {
    case nullValue:
      return "";
    case stringValue:
      return value_.string_ != nullptr ? value_.string_ : "";
    case booleanValue:
      return value_.bool_ ? "true" : "false";
    case intValue:
    case uintValue:
    case realValue:
    case arrayValue:
    case objectValue:
      JSON_REPORT("Value::asString() Type is not convertible to string\n");
      return "";
    default:
      JSON_REPORT("Value::asString() unknown type\n");
      return "";
  }
}

const char* Value::asCString() const {
  if (type_ != stringValue) {
    JSON_REPORT("Value::asCString() value is not a string\n");
    return nullptr;
  }
  return value_.string_;
}

Value::Int Value::asInt() const {
  switch (type_) {
    case nullValue:
      return 0;
    case intValue:
      return value_.int_;
    case uintValue:
      if (value_.uint_ > 2147483647u) JSON_REPORT("Value::asInt() integer out of signed integer range");
      return static_cast<Int>(value_.uint_);
    case realValue: {
      double real = value_.real_;
      if (real >= -2147483648.0 && real <= 2147483647.0) return static_cast<Int>(real);
      JSON_REPORT("Value::asInt() Real out of signed integer range");
      if (std::isnan(real)) return 0;
      return real < 0 ? -2147483647 - 1 : 2147483647;
    }
    case booleanValue:
      return value_.bool_ ? 1 : 0;
    case stringValue:
    case arrayValue:
    case objectValue:
      JSON_REPORT("Value::asInt() Type is not convertible to int");
      return 0;
    default:
      JSON_REPORT("Value::asInt() unknown type\n");
      return 0;
  }
}

Value::UInt Value::asUInt() const {
  switch (type_) {
    case nullValue:
      return 0;
    case intValue:
      if (value_.int_ < 0) JSON_REPORT("Value::asUInt() Negative integer can not be converted to unsigned integer");
      return static_cast<UInt>(value_.int_);
    case uintValue:
      return value_.uint_;
    case realValue: {
      double real = value_.real_;
      if (real >= 0.0 && real <= 4294967295.0) return static_cast<UInt>(real);
      JSON_REPORT("Value::asUInt() Real out of unsigned integer range");
      return real > 0 ? 4294967295u : 0u;  // NaN gives 0
    }
    case booleanValue:
      return value_.bool_ ? 1u : 0u;
    case stringValue:
    case arrayValue:
    case objectValue:
      JSON_REPORT("Value::asUInt() Type is not convertible to uint");
      return 0;
    default:
      JSON_REPORT("Value::asUInt() unknown type\n");
      return 0;
  }
}

double Value::asDouble() const {
  switch (type_) {
    case nullValue:
      return 0.0;
    case intValue:
      return value_.int_;
    case uintValue:
      return value_.uint_;
    case realValue:
      return value_.real_;
    case booleanValue:
      return value_.bool_ ? 1.0 : 0.0;
    case stringValue:
    case arrayValue:
    case objectValue:
      JSON_REPORT("Value::asDouble() Type is not convertible to double");
      return 0.0;
    default:
      JSON_REPORT("Value::asDouble() unknown type\n");
      return 0.0;
  }
}

bool Value::asBool() const {
  switch (type_) {
    case nullValue:
      return false;
    case intValue:
      return value_.int_ != 0;
    case uintValue:
      return value_.uint_ != 0;
    case realValue:
      return value_.real_ != 0.0;
    case booleanValue:
      return value_.bool_ != 0;
    case stringValue:
      return value_.string_ != nullptr && value_.string_[0] != '\0';
    case arrayValue:
    case objectValue:
      return !value_.map_->empty();
    default:
      JSON_REPORT("Value::asBool() unknown type\n");
      return false;
  }
}

// ----- Containers -----

Value::ArrayIndex Value::size() const {
  switch (type_) {
    case nullValue:
    case intValue:
    case uintValue:
    case realValue:
    case stringValue:
    case booleanValue:
      return 0;
    case arrayValue: {
      if (value_.map_->empty()) return 0;
      int last = value_.map_->rbegin()->first.getIndex();
      // Negative indices sort first and are never counted.
      return last < 0 ? 0 : static_cast<ArrayIndex>(last) + 1u;
    }
    case objectValue:
      return static_cast<ArrayIndex>(value_.map_->size());
    default:
      JSON_REPORT("Value::size() unknown type\n");
      return 0;
  }
}

void Value::clear() {
  if (type_ == nullValue) return;
  if (type_ != arrayValue && type_ != objectValue) {
    JSON_REPORT("Value::clear() not a clearable value");
    return;
  }
  ObjectValues* old = new ObjectValues;
  std::swap(old, value_.map_);
  releaseTree(old);
}

Value& Value::operator[](ArrayIndex index) {
  if (type_ == nullValue) setType(arrayValue);
  if (type_ != arrayValue) {
    JSON_REPORT("Value::operator[] not an array");
    return Scratch();
  }
  return value_.map_->findOrInsert(CZString(static_cast<int>(index)));
}

Value& Value::operator[](int index) { return (*this)[static_cast<ArrayIndex>(index)]; }

const Value& Value::operator[](ArrayIndex index) const {
  if (type_ == nullValue) return null;
  if (type_ != arrayValue) {
    JSON_REPORT("const Value::operator[] not an array");
    return null;
  }
  auto it = value_.map_->find(CZString(static_cast<int>(index)));
  return it == value_.map_->end() ? null : it->second;
}

const Value& Value::operator[](int index) const { return (*this)[static_cast<ArrayIndex>(index)]; }

Value& Value::append(const Value& value) { return (*this)[size()] = value; }

Value& Value::resolveReference(const char* key) {
  if (type_ == nullValue) setType(objectValue);
  if (type_ != objectValue) {
    JSON_REPORT("Value::resolveReference not an object");
    return Scratch();
  }
  if (key == nullptr) key = "";
  return value_.map_->findOrInsert(CZString(key, CZString::ownNameOnCopy));
}

Value& Value::operator[](const char* key) { return resolveReference(key); }

Value& Value::operator[](const Glib::ustring& key) { return resolveReference(key.c_str()); }

const Value& Value::operator[](const char* key) const {
  if (type_ == nullValue) return null;
  if (type_ != objectValue) {
    JSON_REPORT("const Value::resolveReference not an object");
    return null;
  }
  auto it = value_.map_->find(CZString(key != nullptr ? key : "", CZString::borrowName));
  return it == value_.map_->end() ? null : it->second;
}

const Value& Value::operator[](const Glib::ustring& key) const { return (*this)[key.c_str()]; }

bool Value::isMember(const char* key) const { return &(*this)[key] != &null; }

bool Value::isMember(const Glib::ustring& key) const { return isMember(key.c_str()); }

bool Value::remove(const char* key) {
  if (type_ != objectValue || key == nullptr) return false;
  auto it = value_.map_->find(CZString(key, CZString::borrowName));
  if (it == value_.map_->end()) return false;
  value_.map_->erase(it);
  return true;
}

bool Value::remove(int index) {
  if (type_ != arrayValue) return false;
  auto it = value_.map_->find(CZString(index));
  if (it == value_.map_->end()) return false;
  value_.map_->erase(it);
  return true;
}

const Value::ObjectValues& Value::asMap() const {
  if (type_ != objectValue) {
    JSON_REPORT("Value::asMap() Type is not a map");
    return EmptyMap();
  }
  return *value_.map_;
}

}  // namespace OZM
