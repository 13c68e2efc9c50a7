// Both directions of the conversion on their own: the wrappers over a caller's slot, the
// unsigned-to-int rule, and walks that must end (cycles) or whose files must read back (depth).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/JsonReader.h>
#include <SparvoJSON/JsonWriter.h>
#include "Plovix/Tessel/Host/CoreControl.h"
#include "PluginFixture.h"
#include "values/BaseValue.h"
#include "values/FillJson.h"

namespace {
class PluginValues : public ::testing::Test {
 protected:
  // The script value a JSON value becomes, built into a slot this test owns.
  std::string Script(OZM::Value json) {
    void* slot = host.Undefined();
    if (json.isArray()) {
      delete new ArrayValue(ext, &slot, json, false);
    } else {
      delete new ObjectValue(ext, &slot, json, false);
    }
    std::string text = host.Describe(slot);
    void* object = host.ObjectOf(slot);
    EXPECT_EQ(1, host.Refs(object));  // the slot's own reference, nothing else
    host.Release(slot);
    EXPECT_EQ(0u, host.LiveObjects());
    EXPECT_EQ(0u, host.LiveValues());
    return text;
  }

  // Written by the data library and read back: the root's member count, or "<unreadable>".
  static std::string SavedAndReadBack(const OZM::Value& v) {
    OZM::CJSonFile file("/tmp/compact.json", 1);
    file.mRoot = v;
    file.Save();
    OZM::CJSonFile back("/tmp/compact.json", 0);
    if (back.Load() != 0) return "<unreadable>";
    OZM::Value copy = back.mRoot;
    return std::to_string(copy.size());
  }

  // The text PX.JSON.save writes straight from the walk: the compact text of the tree.
  std::string DirectText(void* object) {
    return host.IsArray(object) ? JsonTextOfArray(ext, object) : JsonTextOfObject(ext, object);
  }
  std::string TreeText(void* object) {
    return OZM::FastWriter()
        .write(host.IsArray(object) ? FillJsonArray(ext, object) : FillJsonObject(ext, object))
        .raw();
  }

  static int Warnings() {
    int n = 0;
    for (const auto& line : Plovix::Tessel::Host::CapturedDebug()) n += line.module == 0x200 && line.level == 2;
    return n;
  }

  void Set(void* object, const char* name, void* value) {
    host.SetProperty(object, name, value);
    host.Release(value);
  }

  pxscript::ScriptHost host;
  ExtensionInterface* ext = host.Interface();
};
}  // namespace

TEST_F(PluginValues, JsonToScript) {
  OZM::Value object(OZM::objectValue);
  object["max"] = OZM::Value(4294967295u);  // the same 32 bits: -1
  object["big"] = OZM::Value(2147483648u);
  object["n"] = OZM::Value();
  object["list"][3] = OZM::Value(1);  // holes are nulls
  EXPECT_EQ("{\"big\":-2147483648,\"list\":[null,null,null,1],\"max\":-1,\"n\":null}", Script(object));
  EXPECT_EQ("[]", Script(OZM::Value(OZM::arrayValue)));
  EXPECT_EQ("{}", Script(OZM::Value(OZM::objectValue)));
}

TEST_F(PluginValues, CyclesLoseTheMemberThatClosesThemWithAWarning) {
  void* o = host.NewObject();
  void* shared = host.NewObject();
  Set(shared, "k", host.Int(1));
  Set(o, "x", host.Int(1));
  Set(o, "self", host.ObjectValue(o));
  Set(o, "a", host.ObjectValue(shared));
  Set(o, "b", host.ObjectValue(shared));  // shared twice is no cycle
  void* inner = host.NewArray({});
  void* back = host.ObjectValue(o);
  host.ReleaseObject(inner);
  inner = host.NewArray({back});  // o.list = [o]
  host.Release(back);
  Set(o, "list", host.ObjectValue(inner));
  Plovix::Tessel::Host::ClearCapturedDebug();

  OZM::Value json = FillJsonObject(ext, o);
  EXPECT_EQ(2, Warnings());
  EXPECT_FALSE(json.isMember("self"));
  EXPECT_EQ(1, json["x"].asInt());
  EXPECT_EQ(1, json["a"]["k"].asInt());
  EXPECT_EQ(1, json["b"]["k"].asInt());
  EXPECT_TRUE(json["list"].isArray());
  EXPECT_EQ(0u, json["list"].size());
  OZM::Value array = FillJsonArray(ext, inner);  // the cycle seen from the array
  EXPECT_EQ(1u, array.size());
  EXPECT_FALSE(array[0].isMember("list"));
  Plovix::Tessel::Host::ClearCapturedDebug();
  EXPECT_EQ(TreeText(o), DirectText(o));
  EXPECT_EQ(TreeText(inner), DirectText(inner));
  EXPECT_EQ(8, Warnings());  // two for each walk, either way
  EXPECT_EQ(0u, host.LiveTexts());

  // The host's cycles are broken by hand before the objects go.
  Set(o, "self", host.Undefined());
  Set(o, "list", host.Undefined());
  host.ReleaseObject(inner);
  host.ReleaseObject(shared);
  host.ReleaseObject(o);
  EXPECT_EQ(0u, host.LiveObjects());
}

TEST_F(PluginValues, NestingStopsWhereTheReaderStops) {
  // A chain of objects one level deeper than the reader takes: the last level is left out and
  // what is written reads back.
  const int reader = OZM::Reader::kMaxNesting;
  const int levels = reader + 1;
  void* root = host.NewObject();
  void* at = root;
  for (int i = 1; i < levels; ++i) {
    void* next = host.NewObject();
    Set(at, "d", host.ObjectValue(next));
    host.ReleaseObject(next);
    at = next;
  }
  Plovix::Tessel::Host::ClearCapturedDebug();
  OZM::Value json = FillJsonObject(ext, root);
  EXPECT_EQ(1, Warnings());
  int depth = 1;
  for (const OZM::Value* v = &json; v->isMember("d"); v = &(*v)["d"]) ++depth;
  EXPECT_EQ(reader, depth);
  EXPECT_EQ("1", SavedAndReadBack(json));
  EXPECT_EQ(OZM::FastWriter().write(json).raw(), DirectText(root));
  host.ReleaseObject(root);
  EXPECT_EQ(0u, host.LiveObjects());
}

// Members in name byte order whatever order they were set in, numbers, escapes, the members
// that are never written (the prototype names, undefined values), empty containers.
TEST_F(PluginValues, DirectTextIsTheTreesText) {
  void* o = host.NewObject();
  Set(o, "b", host.Double(0.1));
  Set(o, "a", host.Int(-7));
  Set(o, "B", host.String("q\"\\\n\r\t\x01"));
  Set(o, "__proto__", host.Int(1));
  Set(o, "__constructor__", host.Int(1));
  Set(o, "u", host.Undefined());
  Set(o, "big", host.Double(1e300));
  Set(o, "t", host.Bool(true));
  void* empty = host.NewObject();
  Set(o, "e", host.ObjectValue(empty));
  std::vector<void*> elements = {host.Int(1), host.Undefined(), host.String(""), host.Bool(false)};
  void* list = host.NewArray(elements);
  for (void* element : elements) host.Release(element);
  Set(o, "list", host.ObjectValue(list));

  const std::string text = DirectText(o);
  EXPECT_EQ(TreeText(o), text);
  EXPECT_EQ(0u, text.find("{\"B\": \"q\\\"\\\\\\n\\r\\t\x01\",\"a\": -7,\"b\": 0.1,\"big\": 1000")) << text;
  EXPECT_EQ(TreeText(list), DirectText(list));
  EXPECT_EQ("{}\n", DirectText(nullptr));
  EXPECT_EQ(0u, host.LiveTexts());
  host.ReleaseObject(list);
  host.ReleaseObject(empty);
  host.ReleaseObject(o);
  EXPECT_EQ(0u, host.LiveObjects());
}
