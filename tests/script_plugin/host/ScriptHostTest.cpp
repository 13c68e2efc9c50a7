// The script host's own model, as far as the plug-in's tests lean on it: arrays enumerate three
// properties before their elements and are built from constructor arguments as elements;
// references and live counts; loud failures on foreign or second releases and on the slots
// the player never offers; the driver refuses a call of the wrong flag.
#include <gtest/gtest.h>

#include "PluginFixture.h"

using pxscript::Kind;
using pxscript::ScriptHost;

TEST(ScriptHostModel, ArraysFromConstructorArgumentsAndTheirEnumeration) {
  ScriptHost host;
  ExtensionInterface* ext = host.Interface();
  struct Case {
    std::vector<void*> args;
    const char* text;
  } cases[] = {
      {{}, "[]"},
      {{host.Int(5)}, "[5]"},  // one number is an element, not a length
      {{host.Bool(true), host.String("x"), host.Null()}, "[true,\"x\",null]"},
  };
  for (Case& c : cases) {
    CallRecord call{"Array", c.args.data(), static_cast<int32_t>(c.args.size()), 0};
    void* array = nullptr;
    ext->ConstructObject(ext, &call, &array);
    for (void* a : c.args) host.Release(a);
    EXPECT_EQ(c.text, host.DescribeObject(array));
    int count = -1, isArray = 0;
    ext->GetPropertyCount(ext, array, &count);
    ext->IsInstanceOf(ext, array, "Array", &isArray);
    EXPECT_EQ(static_cast<int>(3 + c.args.size()), count);
    EXPECT_EQ(1, isArray);
    void* scratch = nullptr;
    ext->NewValue(ext, &scratch, 0);
    const char* name = nullptr;
    ext->GetPropertyAt(ext, array, 0, scratch, &name);
    EXPECT_STREQ("length", name);
    EXPECT_EQ(static_cast<int>(c.args.size()), host.IntOf(scratch));
    if (!c.args.empty()) {
      ext->GetPropertyAt(ext, array, 3, scratch, &name);
      EXPECT_STREQ("0", name);
    }
    ext->ReleaseValue(ext, scratch);
    ext->ReleaseObject(ext, array);
  }
  EXPECT_EQ(0u, host.LiveObjects());
  EXPECT_EQ(0u, host.LiveValues());
}

TEST(ScriptHostModel, PropertiesKeepInsertionOrderAndValuesHoldReferences) {
  ScriptHost host;
  void* inner = host.NewObject();
  void* held = host.ObjectValue(inner);
  void* outer = host.NewObject({{"z", host.Int(1)}, {"a", held}});
  host.SetProperty(outer, "z", host.String("again"));  // replaces in place
  EXPECT_EQ((std::vector<std::string>{"z", "a"}), host.PropertyNames(outer));
  EXPECT_EQ(3, host.Refs(inner));  // the test's, its value's, the property's
  host.Release(held);
  host.ReleaseObject(inner);
  EXPECT_EQ(1, host.Refs(inner));
  host.ReleaseObject(outer);  // frees both
  EXPECT_EQ(0u, host.LiveObjects());
  EXPECT_EQ(2u, host.LiveValues());  // the two values made for the properties, still the test's
}

// Walking down with one value: the value held the object's last reference, and the property
// read into it must be copied before the object goes (ASan sees a late read).
TEST(ScriptHostModel, ReadingAPropertyIntoTheValueThatHeldItsObject) {
  ScriptHost host;
  ExtensionInterface* ext = host.Interface();
  void* text = host.String("kept");
  void* object = host.NewObject({{"a", text}});
  host.Release(text);
  void* walker = host.ObjectValue(object);
  host.ReleaseObject(object);  // the walker's reference is the last
  const char* name = nullptr;
  EXPECT_EQ(1, ext->GetPropertyAt(ext, object, 0, walker, &name));
  EXPECT_EQ("kept", host.StringOf(walker));
  EXPECT_EQ(0u, host.LiveObjects());
  host.Release(walker);

  void* inner = host.NewArray({});
  void* element = host.ObjectValue(inner);
  void* array = host.NewArray({element});
  host.Release(element);
  host.ReleaseObject(inner);
  walker = host.ObjectValue(array);
  host.ReleaseObject(array);
  EXPECT_EQ(1, ext->GetPropertyAt(ext, array, 3, walker, &name));
  EXPECT_TRUE(host.IsArray(host.ObjectOf(walker)));
  EXPECT_EQ(1u, host.LiveObjects());  // the inner array, held by the walker alone
  host.Release(walker);
  EXPECT_EQ(0u, host.LiveObjects());
}

// Past a few properties an object finds a name through an index: a name set again replaces
// its value in place, the order stays the order of first setting, an emptied object starts
// over, and a name handed out by the enumeration stays valid while the object grows.
TEST(ScriptHostModel, LargeObjectsReplaceInPlaceAndNamesStayPut) {
  ScriptHost host;
  ExtensionInterface* ext = host.Interface();
  void* object = host.NewObject();
  std::vector<std::string> expected;
  auto set = [&](const std::string& name, void* value) {
    host.SetProperty(object, name, value);
    host.Release(value);
  };
  set("p0", host.Int(0));
  void* scratch = host.Undefined();
  const char* first = nullptr;
  ext->GetPropertyAt(ext, object, 0, scratch, &first);
  for (int i = 1; i < 40; ++i) set("p" + std::to_string(i), host.Int(i));
  set("p33", host.String("again"));
  set("p3", host.String("and again"));
  set(std::string("p\0x", 3), host.Int(-1));  // differs from "p" only after a NUL
  set("p", host.Int(-2));
  EXPECT_STREQ("p0", first);
  for (int i = 0; i < 40; ++i) expected.push_back("p" + std::to_string(i));
  expected.push_back(std::string("p\0x", 3));
  expected.push_back("p");
  EXPECT_EQ(expected, host.PropertyNames(object));
  ext->GetPropertyAt(ext, object, 33, scratch, &first);
  EXPECT_EQ("again", host.StringOf(scratch));
  ext->GetPropertyAt(ext, object, 3, scratch, &first);
  EXPECT_EQ("and again", host.StringOf(scratch));
  ext->GetPropertyAt(ext, object, 41, scratch, &first);
  EXPECT_EQ(-2, host.IntOf(scratch));

  host.Empty(object);
  set("p39", host.Int(1));
  set("p39", host.Int(2));
  EXPECT_EQ("{\"p39\":2}", host.DescribeObject(object));
  host.Release(scratch);
  host.ReleaseObject(object);
  EXPECT_EQ(0u, host.LiveObjects());
  EXPECT_EQ(0u, host.LiveValues());
}

// Values and objects are reused records; a freed one stays poisoned, so a late use through a
// host that trusts its handles is still caught.
#if defined(__SANITIZE_ADDRESS__)
TEST(ScriptHostModelDeathTest, AReleasedRecordIsPoisoned) {
  ScriptHost host(ScriptHost::Checking::Unchecked);
  ExtensionInterface* ext = host.Interface();
  void* object = host.NewObject();
  host.ReleaseObject(object);
  int count = 0;
  EXPECT_DEATH(ext->GetPropertyCount(ext, object, &count), "use-after-poison");
  void* value = host.Int(1);
  host.Release(value);
  EXPECT_DEATH(ext->GetInt(ext, value, &count), "use-after-poison");
}
#endif

TEST(ScriptHostModel, TypeCodesAndConversions) {
  ScriptHost host;
  ExtensionInterface* ext = host.Interface();
  void* values[] = {host.Int(-3), host.Double(2.5), host.String("7"), host.Bool(true), host.Null(), host.Undefined()};
  const int codes[] = {0, 1, 4, 18, pxscript::kTypeNull, pxscript::kTypeUndefined};
  const int ints[] = {-3, 2, 7, 1, 0, 0};
  for (int i = 0; i < 6; ++i) {
    int code = -1, n = -1;
    ext->GetType(ext, values[i], &code);
    ext->GetInt(ext, values[i], &n);
    EXPECT_EQ(codes[i], code) << i;
    EXPECT_EQ(ints[i], n) << i;
    host.Release(values[i]);
  }
}

TEST(ScriptHostModelDeathTest, ForeignAndSecondReleasesFailLoudly) {
  ScriptHost host;
  ExtensionInterface* ext = host.Interface();
  void* v = host.Int(1);
  host.Release(v);
  EXPECT_DEATH(ext->ReleaseValue(ext, v), "not a live value");
  char foreign[] = "x";
  EXPECT_DEATH(ext->FreeString(ext, foreign), "not a text of GetString");
  EXPECT_DEATH(ext->FreeString(ext, nullptr), "not a text of GetString");
  void* o = host.NewObject();
  ext->ReleaseObject(ext, o);
  EXPECT_DEATH(ext->ReleaseObject(ext, o), "not a live object");
  EXPECT_DEATH(ext->mUnused4(), "does not offer");
  EXPECT_DEATH(ext->mUnused26(), "does not offer");
}

TEST_F(PluginTest, DriverRefusesACallOfTheWrongFlag) {
  HostCounts before = CountsOf(host);
  EXPECT_EQ(nullptr, host.Call("PX.File", "readline"));
  EXPECT_EQ("PX.File.readline is an instance method", host.LastRefusal());
  void* file = host.Construct("PX.File");
  EXPECT_EQ(nullptr, host.Invoke(file, "exists", {host.String("/")}));
  EXPECT_EQ("PX.File.exists is a class function", host.LastRefusal());
  EXPECT_EQ(nullptr, host.Call("PX.Nothing", "x"));
  host.Destroy(file);
  EXPECT_EQ(before, CountsOf(host));
}
