// The storage of arrays and objects (the member map and the array's slots): stable members,
// storage reuse, members as the reader loads them, large orders, and what a failed parse leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "json/JsonTestSupport.h"

using jsontest::Compact;
using jsontest::Parse;
using OZM::Value;

namespace {

std::string Name(int i) { return "m" + std::to_string(i); }

// A container of `count` members (objects: names m0.., arrays: indices 0..) holding their number.
Value Filled(OZM::ValueType type, int count) {
  Value v(type);
  for (int i = 0; i < count; ++i) {
    Value& slot = type == OZM::arrayValue ? v[i] : v[Name(i).c_str()];
    slot = Value(i);
  }
  return v;
}

Value& Member(Value& v, int i) { return v.isArray() ? v[i] : v[Name(i).c_str()]; }

bool Remove(Value& v, int i) { return v.isArray() ? v.remove(i) : v.remove(Name(i).c_str()); }

// The compact text of an array holding 0, 1, ... count - 1.
std::string Counting(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(i);
  return text + "]\n";
}

}  // namespace

TEST(JsonValueMap, ReferencesSurviveInsertionsAndRemovalsOfOthers) {
  for (OZM::ValueType type : {OZM::arrayValue, OZM::objectValue}) {
    SCOPED_TRACE(type);
    Value v = Filled(type, 5);
    std::vector<Value*> kept;
    for (int i : {0, 2, 4}) kept.push_back(&Member(v, i));
    // Enough members before, between and after them to grow the order and the storage many
    // times over, then most of them removed again.
    for (int i = 5; i < 3000; ++i) Member(v, i) = Value(i);
    for (int i = 2999; i >= 5; i -= 2) EXPECT_TRUE(Remove(v, i));
    EXPECT_TRUE(Remove(v, 1));
    EXPECT_TRUE(Remove(v, 3));
    for (size_t k = 0; k < kept.size(); ++k) {
      int i = static_cast<int>(k) * 2;
      EXPECT_EQ(kept[k], &Member(v, i));
      EXPECT_EQ(i, kept[k]->asInt());
    }
    // Writing through a kept reference changes the member itself.
    *kept[1] = Value("two");
    EXPECT_STREQ("two", Member(v, 2).asCString());
  }
  // Object members added out of name order: members before and after the kept one.
  Value o;
  Value& middle = o["m"];
  middle = Value(1);
  for (char c = 'a'; c <= 'z'; ++c) o[std::string(40, c).c_str()] = Value(c);
  EXPECT_EQ(&middle, &o["m"]);
  EXPECT_EQ(1, o["m"].asInt());
}

TEST(JsonValueMap, EraseThenAddReusesStorage) {
  // Array indices this high live in the map of far indices, where storage is reused as in an
  // object's map; low ones have a slot each (below).
  for (OZM::ValueType type : {OZM::arrayValue, OZM::objectValue}) {
    SCOPED_TRACE(type);
    const int base = type == OZM::arrayValue ? 1 << 20 : 0;
    Value v(type);
    for (int i = 0; i < 100; ++i) Member(v, base + i) = Value(i);
    std::set<const Value*> storage;
    for (int i = 0; i < 100; ++i) storage.insert(&Member(v, base + i));
    // A member removed and another added lands where the removed one was.
    const Value* freed = &Member(v, base + 40);
    ASSERT_TRUE(Remove(v, base + 40));
    EXPECT_EQ(freed, &Member(v, base + 1000));
    // Many rounds of removing and adding never take storage beyond the first members'.
    std::mt19937 random(3);
    std::vector<int> present;
    for (int i = 0; i < 100; ++i) present.push_back(base + (i == 40 ? 1000 : i));
    for (int round = 0; round < 5000; ++round) {
      size_t at = random() % present.size();
      ASSERT_TRUE(Remove(v, present[at]));
      present[at] = base + 2000 + round;
      Value& added = Member(v, present[at]);
      added = Value(round);
      ASSERT_EQ(1u, storage.count(&added)) << "round " << round;
    }
    // Exactly the members present remain: each can be removed, and the map is empty then.
    for (int key : present) EXPECT_TRUE(Remove(v, key)) << key;
    EXPECT_EQ(Value(type).asBool(), v.asBool());  // empty again
  }
  // Low indices: an element removed and added again takes its old slot.
  Value a = Filled(OZM::arrayValue, 100);
  const Value* slot = &a[40];
  for (int round = 0; round < 100; ++round) {
    ASSERT_TRUE(a.remove(40));
    ASSERT_EQ(slot, &a[40]);
  }
}

namespace {

// An object read from members with these names, numbered in reading order, against an
// ordered map of the same: of a repeated name the last, in key order; lookups, insertions and
// removals work on the read map.
void ExpectReadLikeAMap(const std::vector<std::string>& names) {
  std::map<std::string, int> expected;
  std::string text = "{";
  for (size_t i = 0; i < names.size(); ++i) {
    text += (i ? ",\"" : "\"") + names[i] + "\": " + std::to_string(i);
    expected[names[i]] = static_cast<int>(i);
  }
  text += "}";
  Value v = Parse(text);
  std::string want = "{";
  for (const auto& member : expected) {
    want += (want.size() > 1 ? ",\"" : "\"") + member.first + "\": " + std::to_string(member.second);
  }
  ASSERT_EQ(want + "}\n", Compact(v)) << text.substr(0, 2000);
  EXPECT_EQ(expected.size(), v.size());
  for (const auto& member : expected) ASSERT_EQ(member.second, v[member.first.c_str()].asInt());
  v["K"] = Value(-1);
  EXPECT_TRUE(v.remove(expected.begin()->first.c_str()));
  EXPECT_EQ(-1, v["K"].asInt());
  EXPECT_EQ(expected.size(), v.size());
}

}  // namespace

// Members read from text are appended as they come and put in order when the object ends;
// below and above the size where the small sort gives way to the general one, with names
// repeated next to each other and far apart, a few names many times each in small and in very
// large objects (of an even and an odd count).
TEST(JsonValueMap, ReadObjectsKeepTheLaterDuplicateInKeyOrder) {
  const int sizes[][2] = {{2, 1}, {3, 2}, {24, 16}, {25, 16}, {26, 17}, {300, 200}, {300, 3}, {40000, 5}, {40001, 7}};
  for (const auto& size : sizes) {
    int count = size[0];
    int distinct = size[1];
    SCOPED_TRACE(count);
    std::mt19937 random(count);
    std::vector<std::string> names;
    std::string name;
    for (int i = 0; i < count; ++i) {
      // Upper case sorts before lower case; some names come twice in a row, others far apart.
      if (i == 0 || random() % 5 != 0) name = (random() % 2 ? "K" : "k") + std::to_string(random() % distinct);
      names.push_back(name);
    }
    ExpectReadLikeAMap(names);
  }
}

// Names of several shapes, each in an object large enough for the general sort: digits only,
// of one to six, where a byte takes few values; lower-case letters, where it takes many; bytes
// of two- and three-byte UTF-8 characters; each with names repeated.
TEST(JsonValueMap, ReadObjectsOfManyNameShapes) {
  const int count = 3000;
  for (int shape = 0; shape < 3; ++shape) {
    SCOPED_TRACE(shape);
    std::mt19937 random(shape);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      std::string name;
      if (shape == 0) {
        name = std::to_string(random() % 1000000 / (1 + random() % 1000));
      } else if (shape == 1) {
        for (int k = 1 + random() % 12; k > 0; --k) name += static_cast<char>('a' + random() % 26);
      } else {
        for (int k = 1 + random() % 4; k > 0; --k) name += k % 2 ? "\u00e9" : (random() % 2 ? "\u4e2d" : "z");
      }
      names.push_back(i % 7 == 6 ? names[random() % names.size()] : name);
    }
    ExpectReadLikeAMap(names);
  }
}

// Objects large enough for their names' first nine bytes to be sorted at once, seven bits a
// byte: names that share eight bytes and differ at the ninth (at the edges of seven bits, or
// ending there) or later, repeated; one name with a byte seven bits cannot hold, at the ninth
// or the first byte, sends the whole object back to eight bytes.
TEST(JsonValueMap, LargeObjectsOrderNamesThatShareEightBytes) {
  struct Case {
    const char* label;
    int wide;  // the index of a name with a byte of 0x80 or more, or -1
    const char* wideName;
  };
  const Case cases[] = {
      {"seven-bit names", -1, ""},
      {"a wide ninth byte", 39990, "abababaa\u00e9x"},
      {"a wide first byte", 20000, "\u00e9bababab"},
      {"the first name wide", 0, "bbbbbbbb\u00e9"},
  };
  const char* ninths[] = {"", " ", "~", "\x7f", "A", "0"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (int i = 0; i < 40000; ++i) {
      std::string name;
      for (int k = 0; k < 8; ++k) name += random() % 2 ? 'a' : 'b';
      name += ninths[random() % 6];
      if (random() % 2) name += std::to_string(random() % 50);
      names.push_back(i == c.wide ? c.wideName : i % 7 == 6 ? names[random() % names.size()] : name);
    }
    ExpectReadLikeAMap(names);
  }
}

// Large objects where few names share their first nine bytes with another, so that the pass
// that places the records last also finds where they follow an equal one: groups that differ
// after the ninth byte (one longer than an insertion sort takes), names read again, and names
// that differ in their lowest eleven bits alone, which take a single pass.
TEST(JsonValueMap, LargeObjectsOrderTheFewNamesThatShareNineBytes) {
  for (bool onePass : {false, true}) {
    SCOPED_TRACE(onePass ? "one pass" : "several passes");
    std::mt19937 random(11);
    std::vector<std::string> names;
    for (int i = 0; i < 40000; ++i) {
      std::string name;
      if (onePass) {
        // Seven bytes in common are not left out; a digit's low bits, then any byte up to '['.
        name = std::string(7, 'q') + static_cast<char>('0' + random() % 10) + static_cast<char>('#' + random() % 57);
        if (random() % 4 != 0) name += std::to_string(random() % 1000);
      } else if (i % 400 == 0) {
        // A group: nine bytes in common, then 2 to 40 tails, in no order, some repeated.
        std::string start = "group" + std::to_string(1000 + i / 400);
        int members = 2 + static_cast<int>(random() % 39);
        for (int k = 0; k < members; ++k) names.push_back(start + "#" + std::to_string(random() % 30));
        name = start;
      } else {
        for (int k = 0; k < 12; ++k) name += static_cast<char>('a' + random() % 26);
      }
      names.push_back(i % 997 == 996 ? names[random() % names.size()] : name);
    }
    ExpectReadLikeAMap(names);
  }
}

// Documents repeat the shapes of their small objects, and a shape read before is ordered the
// way it was: objects of a few names from a small set, in every order, the same shape many
// times, names repeated inside an object, shapes that agree in their count and first name
// only, and the same texts and their copies read again by one reader in the next document.
TEST(JsonValueMap, SmallObjectsOfRepeatedShapesReadLikeMaps) {
  const char* pool[] = {"Name", "X", "Alpha", "Visible", "Tags", "x", "alpha", "Alpha2", "Z", "", "Name "};
  OZM::Reader reader;
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::vector<std::vector<int>> shapes;
    for (int s = 0; s < 12; ++s) {
      std::vector<int> shape;
      int count = 2 + static_cast<int>(random() % (s < 6 ? 6 : 23));
      for (int k = 0; k < count; ++k) shape.push_back(static_cast<int>(random() % 11));
      shapes.push_back(shape);
    }
    std::string text = "[";
    std::string want = "[";
    for (int o = 0; o < 600; ++o) {
      std::vector<int> shape = shapes[random() % shapes.size()];
      if (random() % 4 == 0) std::shuffle(shape.begin() + 1, shape.end(), random);
      std::map<std::string, int> expected;
      text += o ? ",{" : "{";
      for (size_t k = 0; k < shape.size(); ++k) {
        text +=
            (k ? ",\"" : "\"") + std::string(pool[shape[k]]) + "\":" + std::to_string(o * 100 + static_cast<int>(k));
        expected[pool[shape[k]]] = o * 100 + static_cast<int>(k);
      }
      text += "}";
      want += o ? ",{" : "{";
      bool first = true;
      for (const auto& member : expected) {
        want += (first ? "\"" : ",\"") + member.first + "\": " + std::to_string(member.second);
        first = false;
      }
      want += "}";
    }
    text += "]";
    Value root;
    ASSERT_TRUE(reader.parse(text.data(), text.data() + text.size(), root));
    ASSERT_EQ(want + "]\n", Compact(root));
  }
  // An object that dropped repeated names, then one of what it kept, in the same places.
  Value root;
  std::string text = R"([{"a":1,"b":2,"a":3,"b":4,"a":5,"b":6},{"a":7,"b":8},{"a":9,"b":0}])";
  ASSERT_TRUE(reader.parse(text.data(), text.data() + text.size(), root));
  EXPECT_EQ("[{\"a\": 5,\"b\": 6},{\"a\": 7,\"b\": 8},{\"a\": 9,\"b\": 0}]\n", Compact(root));
}

// Names that all begin alike are ordered by what follows: a start shorter and longer than eight
// bytes, a name that is the start itself or ends inside it, and one odd name that only a few
// members, far from the first, lack the start of.
TEST(JsonValueMap, ReadObjectsWhoseNamesBeginAlike) {
  struct Case {
    const char* label;
    std::string start;
    int count;
    int odd;              // the index of a name given instead, or -1
    const char* oddName;  // that name
  };
  const Case cases[] = {
      {"eight bytes", "abcdefgh", 3000, -1, ""},
      {"the start itself", "abcdefgh", 500, 137, "abcdefgh"},
      {"ends inside the start", "abcdefgh", 500, 311, "abcdefg"},
      {"an empty name", "abcdefgh_", 200, 101, ""},
      {"long start", "configuration.value.", 40000, -1, ""},
      {"a long start cut short", "configuration.value.", 3000, 2222, "configuration.val"},
      {"a very long start", std::string(70, 'z') + ".", 300, -1, ""},
      {"short start, many members", "item_", 140000, -1, ""},
      {"another start among many", "item_", 140000, 139990, "itel"},
      {"a short start cut short among many", "item_", 140000, 70001, "item"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::mt19937 random(c.count);
    std::vector<std::string> names;
    for (int i = 0; i < c.count; ++i) {
      // Repeats near and far; suffixes of several lengths.
      names.push_back(i == c.odd ? c.oddName : c.start + std::to_string(random() % (c.count / 2 + 1)));
    }
    names.push_back(names[3]);
    ExpectReadLikeAMap(names);
  }
}

// Arrays against an ordered map of the same indices: writes at and past the end, far past it
// and at negative indices, removals (the last one shrinks the size over the holes before it),
// appends, on a built and on a read array; references, copies and the written text follow the
// model throughout.
TEST(JsonValueMap, ArraysMatchAnOrderedMapOfTheirIndices) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Value v = seed % 2 ? Value(OZM::arrayValue) : Parse(Counting(static_cast<int>(random() % 40)));
    std::map<int, int> model;
    for (unsigned i = 0; i < v.size(); ++i) model[static_cast<int>(i)] = static_cast<int>(i);
    std::map<int, const Value*> where;
    for (const auto& element : model) where[element.first] = &v[element.first];
    auto size = [&] {
      auto last = model.empty() ? model.end() : std::prev(model.end());
      return last == model.end() || last->first < 0 ? 0u : static_cast<unsigned>(last->first) + 1u;
    };
    for (int step = 0; step < 3000; ++step) {
      int index;
      switch (random() % 8) {
        case 0:
        case 1:
          index = static_cast<int>(random() % (size() + 3));  // within or just past the end
          break;
        case 2:
          index = static_cast<int>(size() + 20 + random() % 400);  // far past it
          break;
        case 3: index = -1 - static_cast<int>(random() % 3); break;
        case 4: {
          int at = static_cast<int>(size());
          Value& appended = v.append(Value(step));
          ASSERT_EQ(&appended, &v[at]);
          model[at] = step;
          where[at] = &appended;
          continue;
        }
        default: {  // remove: an element (often the last) or an absent index
          int last = model.empty() ? 0 : std::prev(model.end())->first;
          index = random() % 2 ? last : static_cast<int>(random() % (size() + 2));
          bool present = model.erase(index) != 0;
          where.erase(index);
          ASSERT_EQ(present, v.remove(index)) << index;
          ASSERT_EQ(size(), v.size());
          continue;
        }
      }
      Value& element = v[index];
      element = Value(step);
      if (where.count(index)) { ASSERT_EQ(where[index], &element) << index; }
      model[index] = step;
      where[index] = &element;
      ASSERT_EQ(size(), v.size());
      if (step % 300 != 299) continue;
      std::string text = "[";
      for (unsigned i = 0; i < size(); ++i) {
        auto found = model.find(static_cast<int>(i));
        text += std::string(i ? "," : "") + (found == model.end() ? "null" : std::to_string(found->second));
      }
      text += "]\n";
      ASSERT_EQ(text, Compact(v));
      Value copy = v;
      ASSERT_EQ(text, Compact(copy));
      const Value& constant = copy;
      for (const auto& element : model) {
        ASSERT_EQ(element.second, constant[element.first].asInt()) << element.first;
        ASSERT_EQ(where[element.first], &v[element.first]) << element.first;
      }
      ASSERT_EQ(&Value::null, &constant[size()]);
    }
  }
}

// Large arrays and objects: past 16K entries the order of entries lives in pages of its own.
TEST(JsonValueMap, LargeContainersCopyAssignClearAndWrite) {
  for (int count : {16383, 16384, 16385, 70000}) {
    SCOPED_TRACE(count);
    std::string text = Counting(count);
    Value built;
    for (int i = 0; i < count; ++i) built.append(Value(i));  // grows one at a time
    Value read = Parse(text);
    EXPECT_EQ(text, Compact(built));
    EXPECT_EQ(text, Compact(read));

    Value copy(read);
    EXPECT_EQ(text, Compact(copy));
    Value small = Filled(OZM::arrayValue, 3);
    Value large = Filled(OZM::arrayValue, 20000);
    small = built;  // small to large
    EXPECT_EQ(text, Compact(small));
    large = Filled(OZM::arrayValue, 3);  // large to small
    EXPECT_EQ(Counting(3), Compact(large));
    large = read;
    EXPECT_EQ(text, Compact(large));

    // Removing from the middle keeps the indices; the hole is written as null.
    EXPECT_TRUE(copy.remove(count / 2));
    std::string holed = text;
    std::string middle = "," + std::to_string(count / 2) + ",";
    holed.replace(holed.find(middle), middle.size(), ",null,");
    EXPECT_EQ(holed, Compact(copy));
    EXPECT_EQ(text, Compact(read));  // the copy shares nothing

    read.clear();
    EXPECT_EQ("[]\n", Compact(read));
    EXPECT_EQ(0u, read.size());
    for (int i = 0; i < count; ++i) read[i] = Value(i);
    EXPECT_EQ(text, Compact(read));
  }
  // An object with that many members, read from text in reverse name order.
  std::string text = "{";
  for (int i = 19999; i >= 0; --i) text += "\"" + Name(100000 + i) + "\": " + std::to_string(i) + (i ? "," : "}");
  Value o = Parse(text);
  ASSERT_EQ(20000u, o.size());
  Value copy = o;
  int expected = 0;
  for (const auto& member : copy.asMap()) {
    ASSERT_EQ(Name(100000 + expected), member.first.c_str());
    ASSERT_EQ(expected++, member.second.asInt());
  }
  o.clear();
  EXPECT_EQ("{}\n", Compact(o));
}

// A parse that fails leaves the members read so far in key order, at every level, and the
// root works as a map afterwards.
TEST(JsonValueMap, FailedParseLeavesMembersSorted) {
  struct Case {
    const char* text;
    const char* left;
  } cases[] = {
      {"{\"b\": 1, \"a\": 2, \"c\": [1, }", "{\"a\": 2,\"b\": 1,\"c\": [1,null]}\n"},
      {"{\"z\": {\"y\": 1, \"x\": 2, \"w\": }, \"a\": 0}", "{\"z\": {\"w\": null,\"x\": 2,\"y\": 1}}\n"},
      {"{\"b\": 1, \"a\": 2, \"b\": 3, \"c\" 4}", "{\"a\": 2,\"b\": 3}\n"},
      {"{\"b\": 1, \"a\": 2 \"c\": 3}", "{\"a\": 2,\"b\": 1}\n"},
  };
  for (const Case& c : cases) {
    OZM::Reader reader;
    Value root;
    EXPECT_FALSE(reader.parse(std::string(c.text), root)) << c.text;
    EXPECT_EQ(c.left, Compact(root)) << c.text;
  }
  // Past the small sort: thirty members in reverse order, then a bad value.
  std::string text = "{";
  for (int i = 29; i >= 0; --i) text += "\"" + Name(10 + i) + "\": " + std::to_string(i) + ",";
  text += "\"m00\": x}";
  OZM::Reader reader;
  Value root;
  ASSERT_FALSE(reader.parse(text, root));
  std::string previous;
  for (const auto& member : root.asMap()) {
    EXPECT_LT(previous, member.first.c_str());
    previous = member.first.c_str();
  }
  EXPECT_EQ(31u, root.size());  // m00 was added, as null, before its value failed
  EXPECT_TRUE(root.isMember("m00"));
  for (int i = 0; i < 30; ++i) EXPECT_EQ(i, root[Name(10 + i).c_str()].asInt());
  root["m25"] = Value("new");
  EXPECT_EQ(31u, root.size());
}

// A read document keeps its maps and texts in memory of its own: parts swapped or copied out
// of it, and members added to or removed from it, must outlive the document (the address
// checker sees any use of its memory after it is gone).
TEST(JsonValueMap, PartsOfAReadDocumentOutliveIt) {
  Value text, object, copy, grown;
  {
    Value doc = Parse("{\"s\": \"text\",\"o\": {\"k\": \"v\",\"list\": [\"a\",{\"x\": \"y\"}]},\"n\": [1,\"two\"]}");
    text.swap(doc["s"]);
    object.swap(doc["o"]);
    copy = doc["n"];
    Value& n = doc["n"];
    n.append(Value("three"));
    n.remove(0);
    doc["added"] = Value("new");
    EXPECT_TRUE(doc.remove("added"));
    grown.swap(doc);
    grown["later"] = grown["n"][1];
  }
  EXPECT_STREQ("text", text.asCString());
  EXPECT_EQ("{\"k\": \"v\",\"list\": [\"a\",{\"x\": \"y\"}]}\n", Compact(object));
  EXPECT_EQ("[1,\"two\"]\n", Compact(copy));
  EXPECT_EQ("{\"later\": \"two\",\"n\": [null,\"two\",\"three\"],\"o\": null,\"s\": null}\n", Compact(grown));
  // A member moved out of the document and the document dropped first, then the member.
  Value member;
  {
    Value doc = Parse("[{\"deep\": [\"kept\"]}]");
    member.swap(doc[0]);
  }
  EXPECT_STREQ("kept", member["deep"][0].asCString());
}

// A read object keeps its members side by side until it first changes; references taken before
// that change stay valid through it and through later ones, for objects of every size class.
TEST(JsonValueMap, ReferencesIntoAReadObjectSurviveItsFirstChange) {
  for (int count : {1, 4, 5, 24, 25, 2000}) {
    for (bool removeFirst : {false, true}) {
      SCOPED_TRACE(testing::Message() << count << " members, remove first: " << removeFirst);
      std::string text = "{";
      for (int i = count - 1; i >= 0; --i) {
        text += (i != count - 1 ? ",\"" : "\"") + Name(i) + "\": [" + std::to_string(i) + "]";
      }
      Value v = Parse(text + "}");
      std::vector<Value*> kept;
      for (int i = 0; i < count; i += 3) kept.push_back(&v[Name(i).c_str()]);
      // The first change: a member removed, or one added before all others; then many added.
      if (removeFirst) {
        EXPECT_EQ(count > 1, v.remove(Name(1).c_str()));
      } else {
        v["a"] = Value("added");
      }
      for (int i = count; i < count + 50; ++i) v[Name(i).c_str()] = Value(i);
      EXPECT_EQ(count + 50 - (removeFirst && count > 1 ? 1 : 0) + (removeFirst ? 0 : 1), static_cast<int>(v.size()));
      for (size_t k = 0; k < kept.size(); ++k) {
        int i = static_cast<int>(k) * 3;
        ASSERT_EQ(kept[k], &v[Name(i).c_str()]) << i;
        EXPECT_EQ(i, (*kept[k])[0].asInt());
      }
    }
  }
}
