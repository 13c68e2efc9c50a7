// PX.JSON through the script host: files loaded into script objects and arrays, script values
// saved byte for byte in the data library's compact form, and the host's live values, texts
// and objects back where they were after every call.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DeviceRootEnvironment.h"
#include "PluginFixture.h"

namespace {
const std::string kFile = "/PX/Bulk/Data/doc.json";

class PluginJson : public PluginTest {
 protected:
  std::string Load(const std::string& path) {
    return CallAndDescribe("PX.JSON", "load", {host.String(path)}, CountsOf(host));
  }
  // Saves the object (the caller's reference, the only one, is handed over) to kFile; what the
  // call stored. The object and all it held are gone afterwards.
  std::string Save(void* object) {
    HostCounts before = CountsOf(host);
    void* value = host.ObjectValue(object);
    host.ReleaseObject(object);
    std::string stored =
        CallAndDescribe("PX.JSON", "save", {host.String(kFile), value}, {before.values, before.texts, 0});
    return stored;
  }
};

// What python3's json module makes of a device file: its canonical dump.
std::string PythonReads(const std::string& logical) {
  return RunPython("import json,sys; print(json.dumps(json.load(open(sys.argv[1])), sort_keys=True))",
                   pxtest::Host(logical));
}
}  // namespace

TEST_F(PluginJson, LoadBuildsMembersInKeyOrderAndArraysFromTheirElements) {
  pxtest::WriteFile(kFile, "{\"b\": 1, \"a\": [true, \"x\"]}");
  void* result = host.Call("PX.JSON", "load", {host.String(kFile)});
  void* object = host.ObjectOf(result);
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), host.PropertyNames(object));
  EXPECT_EQ("{\"a\":[true,\"x\"],\"b\":1}", host.Describe(result));
  // The result's value holds the only reference left.
  EXPECT_EQ(1, host.Refs(object));
  host.Release(result);
  EXPECT_EQ(0u, host.LiveObjects());
}

TEST_F(PluginJson, LoadCases) {
  struct Case {
    const char* content;  // null: no file
    const char* script;
  } cases[] = {
      {"{\"n\": null, \"e\": {}, \"l\": [], \"d\": 2.5, \"s\": \"t\"}",
       "{\"d\":2.5,\"e\":{},\"l\":[],\"n\":null,\"s\":\"t\"}"},
      // Read as an unsigned number, it reaches the script as the same 32 bits in an int.
      {"{\"u\": 3000000000}", "{\"u\":-1294967296}"},
      {"[1, [2, {\"k\": false}], \"s\"]", "[1,[2,{\"k\":false}],\"s\"]"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"5", "<bad-argument>"},
      {"\"text\"", "<bad-argument>"},
      {"{\"a\": ", "<bad-argument>"},
      {nullptr, "<bad-argument>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content != nullptr ? c.content : "(no file)");
    pxtest::RemoveAll(kFile);
    if (c.content != nullptr) pxtest::WriteFile(kFile, c.content);
    EXPECT_EQ(c.script, Load(kFile));
    EXPECT_EQ(c.content != nullptr, pxtest::Exists(kFile));  // a missing file is not made
  }
  EXPECT_EQ("<unset>", CallAndDescribe("PX.JSON", "load", {}, CountsOf(host)));
}

TEST_F(PluginJson, SaveWritesTheCompactFormThatPythonReads) {
  void* object = host.NewObject();
  auto set = [&](const char* name, void* value) {
    host.SetProperty(object, name, value);
    host.Release(value);
  };
  set("b", host.Int(1));
  void* list = host.NewArray({});
  void* elements[] = {host.Bool(true), host.String("x")};
  host.ReleaseObject(list);
  list = host.NewArray({elements[0], elements[1]});
  host.Release(elements[0]);
  host.Release(elements[1]);
  set("a", host.ObjectValue(list));
  host.ReleaseObject(list);
  void* empty = host.NewObject();
  set("e", host.ObjectValue(empty));
  host.ReleaseObject(empty);
  set("d", host.Double(0.25));
  set("__proto__", host.Int(7));
  set("__constructor__", host.Int(8));
  set("u", host.Undefined());
  set("n", host.Null());  // none of the five types: left out like undefined

  EXPECT_EQ("<unset>", Save(object));
  EXPECT_EQ("{\"a\": [true,\"x\"],\"b\": 1,\"d\": 0.25,\"e\": {}}\n\n", pxtest::ReadFile(kFile));
  EXPECT_EQ("{\"a\": [true, \"x\"], \"b\": 1, \"d\": 0.25, \"e\": {}}\n", PythonReads(kFile));
}

TEST_F(PluginJson, SaveOfAnArrayRootAndOfAnArrayWithOtherTypes) {
  void *ten = host.Int(10), *twenty = host.Int(20), *undefined = host.Undefined();
  void* array = host.NewArray({ten, undefined, twenty});  // the undefined element drops out
  for (void* v : {ten, twenty, undefined}) host.Release(v);
  Save(array);
  EXPECT_EQ("[10,20]\n\n", pxtest::ReadFile(kFile));  // the data library's two line feeds
}

TEST_F(PluginJson, SaveWithoutAValueWritesNothing) {
  HostCounts before = CountsOf(host);
  EXPECT_EQ("<unset>", CallAndDescribe("PX.JSON", "save", {host.String(kFile)}, before));
  EXPECT_EQ("<unset>", CallAndDescribe("PX.JSON", "save", {}, before));
  EXPECT_FALSE(pxtest::Exists(kFile));
}

TEST_F(PluginJson, SavedThenLoadedGivesTheSameScriptValue) {
  pxtest::WriteFile(kFile, "{\"list\": [1, 2.5, \"three\", [], {\"deep\": [true]}], \"name\": \"x\", \"o\": {}}");
  void* loaded = host.Call("PX.JSON", "load", {host.String(kFile)});
  std::string first = host.Describe(loaded);
  pxtest::RemoveAll(kFile);
  void* saved = host.Call("PX.JSON", "save", {host.String(kFile), loaded});  // releases `loaded`
  host.Release(saved);
  EXPECT_EQ(first, Load(kFile));
  EXPECT_EQ(0u, host.LiveObjects());
}
