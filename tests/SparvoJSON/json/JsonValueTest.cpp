// OZM::Value: constructors, conversions with their reports, sparse arrays, key order, copies.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "../../common/CountingNew.h"
#include "json/JsonTestSupport.h"

using jsontest::Compact;
using jsontest::Parse;
using jsontest::TakeReports;
using OZM::Value;
typedef std::vector<std::string> Reports;

TEST(JsonValue, ConstructorsAndTypeQueries) {
  TakeReports();
  EXPECT_EQ(OZM::nullValue, Value().type());
  EXPECT_EQ(OZM::intValue, Value(-3).type());
  EXPECT_EQ(OZM::uintValue, Value(3u).type());
  EXPECT_EQ(OZM::realValue, Value(2.5).type());
  EXPECT_EQ(OZM::booleanValue, Value(true).type());
  EXPECT_EQ(OZM::stringValue, Value("x").type());
  EXPECT_EQ(OZM::arrayValue, Value(OZM::arrayValue).type());
  EXPECT_EQ(OZM::objectValue, Value(OZM::objectValue).type());
  // Each query tests one tag: a uint is not an int, an int is not a real.
  EXPECT_FALSE(Value(3u).isInt());
  EXPECT_FALSE(Value(3).isDouble());
  EXPECT_TRUE(Value(3u).isUInt());
  // Defaults of Value(ValueType): a string without text reads as "".
  Value noText(OZM::stringValue);
  EXPECT_EQ(nullptr, noText.asCString());
  EXPECT_EQ("", noText.asString());
  Value copy(noText);
  EXPECT_EQ(nullptr, copy.asCString());
  EXPECT_EQ(0, Value(OZM::intValue).asInt());
  EXPECT_FALSE(Value(OZM::booleanValue).asBool());
  // A ustring with an embedded NUL keeps the text before it.
  EXPECT_EQ("ab", Value(Glib::ustring(std::string("ab\0cd", 5))).asString());
  EXPECT_EQ(Reports{}, TakeReports());
}

TEST(JsonValue, ConversionTable) {
  struct Case {
    Value value;
    int asInt;
    unsigned asUInt;
    double asDouble;
    bool asBool;
    const char* asString;
    Reports reports;  // asInt, asUInt, asDouble, asBool, asString, in that order
  };
  const char* kStr = "Value::asString() Type is not convertible to string\n";
  const char* kInt = "Value::asInt() Type is not convertible to int";
  const char* kUInt = "Value::asUInt() Type is not convertible to uint";
  const char* kDbl = "Value::asDouble() Type is not convertible to double";
  Value array(OZM::arrayValue);
  array.append(Value(1));
  Case cases[] = {
      {Value(), 0, 0, 0.0, false, "", {}},
      {Value(7), 7, 7, 7.0, true, "", {kStr}},
      {Value(-1),
       -1,
       4294967295u,
       -1.0,
       true,
       "",
       {"Value::asUInt() Negative integer can not be converted to unsigned integer", kStr}},
      {Value(2147483647u), 2147483647, 2147483647u, 2147483647.0, true, "", {kStr}},
      {Value(2147483648u),
       -2147483647 - 1,
       2147483648u,
       2147483648.0,
       true,
       "",
       {"Value::asInt() integer out of signed integer range", kStr}},
      {Value(3.9), 3, 3, 3.9, true, "", {kStr}},
      {Value(-3.9), -3, 0, -3.9, true, "", {"Value::asUInt() Real out of unsigned integer range", kStr}},
      {Value(1e10),
       2147483647,
       4294967295u,
       1e10,
       true,
       "",
       {"Value::asInt() Real out of signed integer range", "Value::asUInt() Real out of unsigned integer range", kStr}},
      {Value(-5.0), -5, 0, -5.0, true, "", {"Value::asUInt() Real out of unsigned integer range", kStr}},
      {Value(0.0), 0, 0, 0.0, false, "", {kStr}},
      {Value(true), 1, 1, 1.0, true, "true", {}},
      {Value(false), 0, 0, 0.0, false, "false", {}},
      {Value("0"), 0, 0, 0.0, true, "0", {kInt, kUInt, kDbl}},
      {Value(""), 0, 0, 0.0, false, "", {kInt, kUInt, kDbl}},
      {array, 0, 0, 0.0, true, "", {kInt, kUInt, kDbl, kStr}},
      {Value(OZM::objectValue), 0, 0, 0.0, false, "", {kInt, kUInt, kDbl, kStr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Compact(c.value));
    TakeReports();
    EXPECT_EQ(c.asInt, c.value.asInt());
    EXPECT_EQ(c.asUInt, c.value.asUInt());
    EXPECT_EQ(c.asDouble, c.value.asDouble());
    EXPECT_EQ(c.asBool, c.value.asBool());
    EXPECT_EQ(c.asString, c.value.asString());
    EXPECT_EQ(c.reports, TakeReports());
  }
}

TEST(JsonValue, RealsOutsideIntegerRangesGiveTheNearestLimit) {
  TakeReports();
  EXPECT_EQ(-2147483647 - 1, Value(-1e12).asInt());
  EXPECT_EQ(-2147483647 - 1, Value(-2147483648.0).asInt());  // inside the range: no report
  EXPECT_EQ(4294967295u, Value(4294967295.0).asUInt());
  EXPECT_EQ(Reports{"Value::asInt() Real out of signed integer range"}, TakeReports());
  // NaN has no nearest limit; it is reported and gives 0 rather than undefined behaviour.
  EXPECT_EQ(0, Value(std::nan("")).asInt());
  EXPECT_EQ(0u, Value(std::nan("")).asUInt());
  EXPECT_EQ(2u, TakeReports().size());
}

TEST(JsonValue, AsCStringOnlyForStrings) {
  TakeReports();
  EXPECT_STREQ("abc", Value("abc").asCString());
  EXPECT_EQ(nullptr, Value(1).asCString());
  EXPECT_EQ(nullptr, Value().asCString());
  EXPECT_EQ(Reports(2, "Value::asCString() value is not a string\n"), TakeReports());
}

TEST(JsonValue, SparseArrays) {
  TakeReports();
  Value v;
  v[5] = Value(1);
  EXPECT_TRUE(v.isArray());
  EXPECT_EQ(6u, v.size());
  const Value& cv = v;
  EXPECT_EQ(&Value::null, &cv[2]);
  EXPECT_EQ(6u, v.size());  // the const access inserted nothing
  EXPECT_EQ("[null,null,null,null,null,1]\n", Compact(v));

  Value three;
  for (int i = 0; i < 3; ++i) three[i] = Value(i);
  Value holed = three;
  EXPECT_TRUE(holed.remove(1));
  EXPECT_EQ(3u, holed.size());
  EXPECT_EQ(OZM::nullValue, static_cast<const Value&>(holed)[1].type());
  EXPECT_EQ("[0,null,2]\n", Compact(holed));
  Value shorter = three;
  EXPECT_TRUE(shorter.remove(2));
  EXPECT_EQ(2u, shorter.size());
  EXPECT_FALSE(shorter.remove(7));
  EXPECT_FALSE(shorter.remove("a"));  // a name on an array: false, no report

  Value gap;
  gap[0] = Value(0);
  gap[5] = Value(5);
  gap.append(Value("x"));
  EXPECT_STREQ("x", static_cast<const Value&>(gap)[6].asCString());
  EXPECT_EQ(7u, gap.size());
  EXPECT_EQ(Reports{}, TakeReports());
}

TEST(JsonValue, NegativeIndicesAreNeverCounted) {
  Value v;
  v[-5] = Value(1);
  EXPECT_EQ(0u, v.size());  // not 2^32 - 4: the element sorts before index 0
  EXPECT_EQ(1, static_cast<const Value&>(v)[-5].asInt());
  v[1] = Value(2);
  EXPECT_EQ(2u, v.size());
  EXPECT_EQ("[null,2]\n", Compact(v));
  v.append(Value(3));
  EXPECT_EQ("[null,2,3]\n", Compact(v));
  // Texts of their own under a negative and a far index are released once, with the array.
  v[-7] = Value("a text under a negative index");
  v[1000000] = Value("a text under a far index");
  EXPECT_EQ(1000001u, v.size());
}

TEST(JsonValue, ObjectsMembersAndKeyOrder) {
  TakeReports();
  Value o;
  o["b"] = Value(1);
  o["a"] = Value(2);
  o[Glib::ustring("B")] = Value(3);
  o["n"];  // inserted as null
  EXPECT_TRUE(o.isObject());
  EXPECT_EQ(4u, o.size());
  std::string names;
  for (const auto& entry : o.asMap()) {
    names += entry.first.c_str();
    EXPECT_FALSE(entry.first.isStaticString());  // stored keys own their text
  }
  EXPECT_EQ("Babn", names);
  EXPECT_TRUE(o.isMember("n"));
  EXPECT_TRUE(o.isMember(Glib::ustring("a")));
  EXPECT_FALSE(o.isMember("z"));
  const Value& co = o;
  EXPECT_EQ("", co["missing"]["deeper"].asString());
  EXPECT_EQ(4u, o.size());
  EXPECT_TRUE(o.remove("a"));
  EXPECT_FALSE(o.remove("a"));
  EXPECT_FALSE(o.remove(0));  // an index on an object: false, no report
  EXPECT_EQ(Reports{}, TakeReports());

  // null reads as an absent object or array without reports.
  const Value nothing;
  EXPECT_FALSE(nothing.isMember("a"));
  EXPECT_EQ(&Value::null, &nothing[0]);
  EXPECT_EQ(0u, nothing.size());
  EXPECT_EQ(Reports{}, TakeReports());
}

TEST(JsonValue, WrongTypeAccessIsReportedAndHarmless) {
  TakeReports();
  Value number(5);
  const Value& c = number;
  EXPECT_EQ(&Value::null, &c["a"]);
  EXPECT_EQ(&Value::null, &c[0]);
  EXPECT_FALSE(c.isMember("a"));
  EXPECT_TRUE(c.asMap().empty());
  EXPECT_EQ((Reports{"const Value::resolveReference not an object", "const Value::operator[] not an array",
                     "const Value::resolveReference not an object", "Value::asMap() Type is not a map"}),
            TakeReports());

  // Writes through a wrong-type accessor change neither the value nor the shared null.
  number["a"] = Value(1);
  number[3] = Value(2);
  number.append(Value(3));
  Value array(OZM::arrayValue);
  array["name"]["deeper"] = Value(4);
  EXPECT_EQ((Reports{"Value::resolveReference not an object", "Value::operator[] not an array",
                     "Value::operator[] not an array", "Value::resolveReference not an object"}),
            TakeReports());
  EXPECT_EQ(5, number.asInt());
  EXPECT_EQ(0u, array.size());
  EXPECT_EQ(OZM::nullValue, Value::null.type());

  Value text("t");
  text.clear();
  EXPECT_EQ(Reports{"Value::clear() not a clearable value"}, TakeReports());
  EXPECT_EQ("t", text.asString());
  Value list;
  list.clear();  // null stays null
  EXPECT_EQ(OZM::nullValue, list.type());
  list[3] = Value(1);
  list.clear();
  EXPECT_TRUE(list.isArray());
  EXPECT_EQ(0u, list.size());
  EXPECT_EQ(Reports{}, TakeReports());
}

// A document whose root has the wrong type, used as `a["x"]["y"] = b["p"]["q"]` does: the
// right side is taken first, and the left side's own wrong-type access must not free it.
TEST(JsonValue, WrongTypeResultsOutliveTheNextWrongTypeAccess) {
  Value root(OZM::arrayValue);
  Value& source = root["defaults"]["level"];
  source = Value(5);
  Value& target = root["save"]["level"];
  target = source;
  EXPECT_EQ(5, source.asInt());
  EXPECT_EQ(5, target.asInt());
  root["save"]["level"] = root["defaults"]["level"];
  EXPECT_EQ(0u, root.size());
  TakeReports();
}

TEST(JsonValue, UnknownTypeTagIsReported) {
  TakeReports();
  {
    Value odd(static_cast<OZM::ValueType>(9));
    EXPECT_EQ(9, odd.type());
    EXPECT_EQ("", odd.asString());
    EXPECT_EQ(0, odd.asInt());
    EXPECT_EQ(0u, odd.asUInt());
    EXPECT_EQ(0.0, odd.asDouble());
    EXPECT_FALSE(odd.asBool());
    EXPECT_EQ(0u, odd.size());
    EXPECT_EQ("null\n", Compact(odd));
    Value copy(odd);
  }
  EXPECT_EQ((Reports{"Value::Value( ValueType type ) unknown type\n", "Value::asString() unknown type\n",
                     "Value::asInt() unknown type\n", "Value::asUInt() unknown type\n",
                     "Value::asDouble() unknown type\n", "Value::asBool() unknown type\n",
                     "Value::size() unknown type\n", "Value::Value( const Value &other ) unknown type\n",
                     "Value::~Value() unknown type\n", "Value::~Value() unknown type\n"}),
            TakeReports());
}

TEST(JsonValue, CopyAssignSwapAreDeep) {
  Value doc;
  doc["list"][0] = Value("a");
  doc["list"][2] = Value(2.5);
  doc["flag"] = Value(true);
  Value copy(doc);
  doc["list"][0] = Value("changed");
  EXPECT_EQ("{\"flag\": true,\"list\": [\"a\",null,2.5]}\n", Compact(copy));

  Value assigned;
  assigned = copy;
  assigned = assigned;  // self-assignment changes nothing
  EXPECT_EQ(Compact(copy), Compact(assigned));

  // Assigning a member to its own parent keeps the member's content.
  Value& parent = assigned;
  parent = static_cast<const Value&>(parent)["list"];
  EXPECT_EQ("[\"a\",null,2.5]\n", Compact(parent));

  Value x(1), y("y");
  x.swap(y);
  EXPECT_EQ("y", x.asString());
  EXPECT_EQ(1, y.asInt());
}

TEST(JsonValue, ACopyThatRunsOutOfMemoryGivesBackWhatItTook) {
  // Members, array slots and a far index, texts, a read document's maps, and nesting deeper
  // than the copy walks by recursion. The far index is far enough to go to the array's map; a
  // higher one writes a longer text each time the copy is compared, and reaches nothing more.
  Value doc = Parse("{\"read\": {\"b\": [1, {\"c\": \"text\"}], \"a\": null}}");
  doc["list"][0] = Value("a");
  doc["list"][1000] = Value(2.5);
  Value* node = &doc["deep"];
  for (int i = 0; i < 100; ++i) node = &(i % 2 ? (*node)["k"] : (*node)[0]);
  *node = Value("end");
  const std::string expected = Compact(doc);
  for (long n = 0;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    const long live = alloctest::LiveBlocks();
    std::optional<Value> copy;
    alloctest::FailAt(n);
    try {
      copy.emplace(doc);
    } catch (const std::bad_alloc&) {}
    const long refused = alloctest::Lift();
    if (copy) {
      EXPECT_EQ(expected, Compact(*copy));
      copy.reset();
    }
    EXPECT_EQ(live, alloctest::LiveBlocks());
    if (refused == 0 || HasFailure()) break;
  }
}

TEST(JsonValue, KeyCopyRules) {
  char text[] = "name";
  Value::CZString borrowed(text, Value::CZString::borrowName);
  Value::CZString owned(text, Value::CZString::ownName);
  Value::CZString onCopy(text, Value::CZString::ownNameOnCopy);
  EXPECT_EQ(text, borrowed.c_str());
  EXPECT_TRUE(borrowed.isStaticString());
  EXPECT_NE(text, owned.c_str());
  EXPECT_EQ(text, onCopy.c_str());
  Value::CZString copyOfBorrowed(borrowed), copyOfOnCopy(onCopy);
  EXPECT_EQ(text, copyOfBorrowed.c_str());
  EXPECT_NE(text, copyOfOnCopy.c_str());
  EXPECT_EQ(Value::CZString::ownName, copyOfOnCopy.getIndex());
  EXPECT_TRUE(borrowed == owned);
  EXPECT_TRUE(Value::CZString("B", Value::CZString::borrowName) < Value::CZString("a", Value::CZString::borrowName));
  EXPECT_TRUE(Value::CZString(-1) < Value::CZString(0));
  EXPECT_EQ(nullptr, Value::CZString(4).c_str());
  EXPECT_EQ(4, Value::CZString(4).getIndex());
  // Index keys keep every signed index and order by it, whatever the key holds beside it.
  const int indices[] = {INT_MIN, -2, -1, 0, 1, 2, INT_MAX};
  for (size_t i = 0; i < sizeof(indices) / sizeof(indices[0]); ++i) {
    Value::CZString key(indices[i]), copy(key);
    EXPECT_EQ(indices[i], copy.getIndex());
    EXPECT_EQ(nullptr, copy.c_str());
    if (i > 0) { EXPECT_TRUE(Value::CZString(indices[i - 1]) < key) << indices[i]; }
  }
}

// A key keeps a name's address with its index flag and policy in the top three bits. An
// address that uses them (a tagged pointer) must not come back as an index or another policy:
// the key is made without text and the address is never read, nor freed.
TEST(JsonValue, KeysRefuseAddressesUsingTheirFlagBits) {
  if (sizeof(uintptr_t) < sizeof(uint64_t)) GTEST_SKIP() << "32-bit addresses leave the flag bits clear";
  static const char kText[] = "name";
  for (int bit : {61, 62, 63}) {
    SCOPED_TRACE(bit);
    const char* tagged = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(kText) | uint64_t(1) << bit);
    for (auto policy : {Value::CZString::borrowName, Value::CZString::ownName, Value::CZString::ownNameOnCopy}) {
      Value::CZString key(tagged, policy);
      Value::CZString copy(key);
      EXPECT_EQ(nullptr, key.c_str()) << policy;
      EXPECT_EQ(nullptr, copy.c_str()) << policy;
      EXPECT_FALSE(key == Value::CZString(kText, Value::CZString::borrowName)) << policy;
    }
    TakeReports();
    Value object(OZM::objectValue);
    object["name"] = Value(1);
    const Value& constObject = object;
    EXPECT_EQ(&Value::null, &constObject[tagged]);
    EXPECT_FALSE(object.isMember(tagged));
    EXPECT_FALSE(object.remove(tagged));
    object[tagged] = Value(2);
    EXPECT_EQ(Reports{"Value::resolveReference name at an address a key cannot hold"}, TakeReports());
    EXPECT_EQ(1u, object.size());
    EXPECT_EQ(1, constObject["name"].asInt());
    for (const auto& member : object.asMap()) EXPECT_STREQ("name", member.first.c_str());
  }
}

TEST(JsonValue, AllocatorReleasesStringsAndDuplicates) {
  OZM::ValueAllocator* allocator = OZM::ValueAllocator::valueAllocator();
  ASSERT_NE(nullptr, allocator);
  char* copy = allocator->duplicate("abcdef", 3);
  EXPECT_STREQ("abc", copy);
  allocator->release(copy);
  copy = allocator->duplicate("xyz");
  EXPECT_STREQ("xyz", copy);
  allocator->release(copy);
  allocator->release(nullptr);

  struct Counting : OZM::ValueAllocator {
    int released = 0;
    void release(char* buffer) override {
      if (buffer != nullptr) ++released;
      OZM::ValueAllocator::release(buffer);
    }
  } counting;
  OZM::ValueAllocator::valueAllocator() = &counting;
  {
    Value doc;
    doc["k"] = Value("v");
  }
  OZM::ValueAllocator::valueAllocator() = allocator;
  EXPECT_GE(counting.released, 2);  // the member's text and the stored key
}

// Trees far deeper than any stack frame budget: built, copied, written and destroyed
// without recursion.
TEST(JsonValue, VeryDeepTreesDoNotOverflowTheStack) {
  const int depth = 200000;
  Value root;
  Value* node = &root;
  for (int i = 0; i < depth; ++i) node = &(i % 2 ? (*node)["k"] : (*node)[0]);
  *node = Value(1);
  Value copy(root);
  std::string text = Compact(copy);
  EXPECT_EQ(static_cast<size_t>(depth / 2 * (1 + 6 + 1 + 1)) + 2, text.size());
  EXPECT_EQ("[{\"k\": [{\"k\": ", text.substr(0, 14));
  std::string styled = OZM::StyledWriter().write(root).raw();
  EXPECT_EQ("[\n{\n\"k\": [", styled.substr(0, 10));
  copy = Value();
  root.clear();
}
