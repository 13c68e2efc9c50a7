// OZM::Value: the in-memory JSON value. Objects are an ordered map; arrays keep their elements
// by index, with holes (arrays are sparse); a wrong-type access is reported through
// BaseUtils::Assert and yields a neutral result.
#pragma once
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>
#include <cstdint>
#include <utility>
#include <vector>

namespace OZM {

class Reader;
struct ValueInternals;

// A fixed underlying type keeps every tag value representable, even a corrupted one.
enum ValueType : int {
  nullValue = 0,
  intValue,
  uintValue,
  realValue,
  stringValue,
  booleanValue,
  arrayValue,
  objectValue
};

// Releases the string buffers of values and keys. Buffers are malloc'd, so a replacement
// allocator must release malloc buffers.
class SPARVOJSON_API ValueAllocator {
 public:
  // A replacement set through valueAllocator stays the caller's.
  virtual ~ValueAllocator();
  // A malloc'd, NUL-terminated copy of `length` bytes (up to the NUL when length is -1).
  virtual char* duplicate(const char* text, int length = -1);
  virtual void release(char* buffer);

  // The process-wide allocator pointer.
  static ValueAllocator*& valueAllocator();
};

class SPARVOJSON_API Value {
  friend class Reader;
  friend struct ValueInternals;

 public:
  typedef int Int;
  typedef unsigned int UInt;
  typedef unsigned int ArrayIndex;

  // The member map: ordered by key, std::map-like for reading (JsonValueMap.h).
  class ObjectValues;

  // Key of the member map: a name (objects) or an index (arrays).
  class SPARVOJSON_API CZString {
   public:
    enum DuplicationPolicy { borrowName = 0, ownName, ownNameOnCopy };

    // An index key, or a name borrowed or copied by the policy; a copy follows the same rule.
    CZString(int index);
    CZString(const char* cstr, DuplicationPolicy allocate);
    CZString(const CZString& other);
    ~CZString();
    CZString& operator=(const CZString& other);
    // Indexes by number, names by byte order (strcmp).
    bool operator<(const CZString& other) const;
    bool operator==(const CZString& other) const;
    // The index, or the policy of a name; the name, null for an index key; whether it is borrowed.
    int getIndex() const {
      return static_cast<int>((mKey & kIndexKey) != 0 ? static_cast<uint32_t>(mKey) : mKey >> kPolicyShift & 3);
    }
    const char* c_str() const {
      return (mKey & kIndexKey) != 0 ? nullptr
                                     : reinterpret_cast<const char*>(static_cast<uintptr_t>(mKey & kTextBits));
    }
    bool isStaticString() const { return getIndex() == borrowName; }

   private:
    friend class ObjectValues;
    friend class OZM::Reader;
    struct MapText {};

   public:
    // A key owning text that its map keeps (ObjectValues releases it, not the key); only the
    // map can name the tag.
    CZString(const char* text, MapText) : mKey(Name(text, ownName)) {}
    // An index key, made inline by the map.
    CZString(int index, MapText) : mKey(Index(index)) {}

   private:
    // One word, as a map holds a key per member: an index with the top bit set, or the text's
    // address with the policy in the two bits below (addresses of this process's memory leave
    // the top bits clear).
    static const uint64_t kIndexKey = uint64_t(1) << 63;
    static const int kPolicyShift = 61;
    static const uint64_t kTextBits = (uint64_t(1) << kPolicyShift) - 1;
    // Whether the word can hold the text's address beside the flags.
    static bool Holds(const char* text) {
      return (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)) & ~kTextBits) == 0;
    }
    // An address with any of the top bits set (a tagged pointer) would read back as another
    // key or policy: it gives a key without text instead, which matches no name and which
    // the maps refuse to take.
    static uint64_t Name(const char* text, int policy) {
      if (!Holds(text)) return 0;
      return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)) | static_cast<uint64_t>(policy) << kPolicyShift;
    }
    // A key owning a copy of `text`; without text when memory runs out or the copy's address
    // cannot be held.
    static uint64_t OwnedCopy(const char* text);
    static uint64_t Index(int index) { return kIndexKey | static_cast<uint32_t>(index); }
    void swap(CZString& other);
    uint64_t mKey;
  };

  // The shared null value returned by const accessors for absent elements and members.
  static const Value null;

  Value(ValueType type = nullValue);
  Value(int value);
  Value(unsigned int value);
  Value(double value);
  Value(bool value);
  Value(const char* value);
  Value(const Glib::ustring& value);
  Value(const Value& other);
  ~Value();

  Value& operator=(const Value& other);
  void swap(Value& other);

  ValueType type() const { return static_cast<ValueType>(mType); }
  bool isBool() const { return mType == booleanValue; }
  bool isInt() const { return mType == intValue; }
  bool isUInt() const { return mType == uintValue; }
  bool isDouble() const { return mType == realValue; }
  bool isString() const { return mType == stringValue; }
  bool isArray() const { return mType == arrayValue; }
  bool isObject() const { return mType == objectValue; }

  Glib::ustring asString() const;
  const char* asCString() const;
  Int asInt() const;
  UInt asUInt() const;
  double asDouble() const;
  bool asBool() const;

  // Arrays: highest index + 1 (holes count); objects: member count; others 0.
  ArrayIndex size() const;
  void clear();

  Value& operator[](ArrayIndex index);
  Value& operator[](int index);
  const Value& operator[](ArrayIndex index) const;
  const Value& operator[](int index) const;
  Value& append(const Value& value);

  Value& operator[](const char* key);
  const Value& operator[](const char* key) const;
  Value& operator[](const Glib::ustring& key);
  const Value& operator[](const Glib::ustring& key) const;
  bool isMember(const char* key) const;
  bool isMember(const Glib::ustring& key) const;

  bool remove(const char* key);
  bool remove(int index);

  const ObjectValues& asMap() const;

 private:
  // The elements of an array (internal to the library, JsonArray.h).
  class ArrayValues;
  Value& resolveReference(const char* key);
  // Reader fast paths: adopt a malloc'd buffer; take a text kept by the document's arena;
  // take an object's map or an array's elements.
  void adoptString(char* buffer);
  void borrowString(const char* text);
  void adoptMap(ObjectValues* map);
  void adoptArray(ArrayValues* array);
  bool isContainer() const { return mType == arrayValue || mType == objectValue; }
  // Something for the destructor to do: an owned text, a container (or a corrupted tag).
  bool ownsPayload() const { return (mType == stringValue && mAllocated) || mType >= arrayValue; }
  // Payload copy of scalars and strings; containers get an empty container of their own.
  void copyShallow(const Value& other);
  union ValueHolder;
  typedef std::vector<std::pair<const Value*, Value*>> CopyList;
  typedef std::vector<std::pair<unsigned char, ValueHolder>> ReleaseList;
  static void copyTree(const ObjectValues& from, ObjectValues& to);
  static void copyEntries(const ObjectValues& from, ObjectValues& to, int depth, CopyList& deferred);
  static void copyChildren(const Value& from, Value& to, int depth, CopyList& deferred);
  static void copyChild(const Value& from, Value& to, int depth, CopyList& deferred);
  static void drain(CopyList& deferred);
  static void releaseTree(unsigned char type, ValueHolder payload);
  static void releaseContainer(unsigned char type, ValueHolder payload, int depth, ReleaseList& deferred);
  void setType(ValueType type);
  // swap() without giving a borrowed text a buffer of its own: for a partner that is destroyed
  // before the text's map.
  void exchange(Value& other);
  // A borrowed text becomes an owned copy.
  void materialize();

  union ValueHolder {
    Int mInt;
    UInt mUint;
    double mReal;
    int mBool;
    char* mString;
    ObjectValues* mMap;
    ArrayValues* mArray;
  } mValue;
  unsigned char mType;
  unsigned char mAllocated : 1;
  // A text without the ownership bit kept by the arena of the document holding the value.
  unsigned char mBorrowed : 1;
  // An array's slot that holds no element (a hole, or room to grow into); a null value. It
  // belongs to the slot: swaps and assignments leave it alone.
  unsigned char mHole : 1;
  // The rest of the byte, named so that a fresh value can write the whole byte rather than
  // read it first: a member's place in a large object's waiting list is memory not yet read.
  unsigned char mSpare : 5;

  struct Fresh {};

 public:
  // A null value made inline by the map; only the map can name the tag.
  explicit Value(Fresh) : mType(nullValue), mAllocated(0), mBorrowed(0), mHole(0), mSpare(0) { mValue.mMap = nullptr; }

 private:
  static ValueHolder EmptyPayload() {
    ValueHolder payload;
    payload.mMap = nullptr;  // all eight bytes, whatever part the scalar uses
    return payload;
  }
  // Reader fast path: a scalar written over a value that holds nothing to release (null or
  // another scalar, as freshly added members are); other values are replaced by a swap.
  void storeScalar(ValueType type, ValueHolder payload) {
    if (mType <= realValue || mType == booleanValue) {
      mValue = payload;
      mType = static_cast<unsigned char>(type);
      mAllocated = 0;
      mBorrowed = 0;
    } else {
      Value scalar;
      scalar.mValue = payload;
      scalar.mType = static_cast<unsigned char>(type);
      exchange(scalar);
    }
  }
};

}  // namespace OZM

#include <SparvoJSON/JsonValueMap.h>
