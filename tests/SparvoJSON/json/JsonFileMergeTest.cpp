// OZM::CJSonFile: two documents on one file, each saved after the other, keep each other's
// changes; what stands at the name when a loaded document saves.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <SparvoJSON/JsonFile.h>
#include "../../common/FileKinds.h"
#include "DeviceRootEnvironment.h"

using OZM::CJSonFile;
using OZM::Value;

namespace {
const char* kSharedPath = "/PX/Bulk/Data/shared.json";
const uint32_t kSaveRefused = 0x10001005u;

// The file as Save writes a document: its compact text and two line feeds.
std::string Saved(const std::string& compact) { return compact + "\n\n"; }
}  // namespace

TEST(JsonFileMerge, TwoDocumentsSavedOneAfterTheOtherKeepBothChanges) {
  const struct {
    const char* name;
    const char* file;
    std::function<void(Value&)> first;
    std::function<void(Value&)> second;
    const char* expected;
  } cases[] = {
      {"different members", "{\"k\": 0}", [](Value& r) { r["a"] = Value(1); }, [](Value& r) { r["b"] = Value(2); },
       "{\"a\": 1,\"b\": 2,\"k\": 0}"},
      {"nested members", "{\"o\": {\"x\": 0, \"y\": 0}, \"z\": 1}", [](Value& r) { r["o"]["x"] = Value(1); },
       [](Value& r) { r["o"]["y"] = Value("two"); }, "{\"o\": {\"x\": 1,\"y\": \"two\"},\"z\": 1}"},
      {"members both added to a new object", "{}", [](Value& r) { r["o"]["a"] = Value(1); },
       [](Value& r) { r["o"]["b"] = Value(2); }, "{\"o\": {\"a\": 1,\"b\": 2}}"},
      {"removed by the first, left alone by the second", "{\"gone\": [1], \"k\": 0}",
       [](Value& r) { r.remove("gone"); }, [](Value& r) { r["k"] = Value(1); }, "{\"k\": 1}"},
      {"removed by the second, after the first saved", "{\"gone\": [1], \"k\": 0}", [](Value& r) { r["k"] = Value(1); },
       [](Value& r) { r.remove("gone"); }, "{\"k\": 1}"},
      {"array elements keep their places", "{\"ItemList\": [{\"Status\": 0, \"Tries\": 4}, {\"Status\": 0}]}",
       [](Value& r) { r["ItemList"][0]["Status"] = Value(1); }, [](Value& r) { r["ItemList"][2]["Status"] = Value(2); },
       "{\"ItemList\": [{\"Status\": 1,\"Tries\": 4},{\"Status\": 0},{\"Status\": 2}]}"},
      {"one member changed by both: the later save's value", "{\"k\": 0, \"o\": {\"a\": 1}}",
       [](Value& r) { r["k"] = Value(1); }, [](Value& r) { r["k"] = Value(2.5); }, "{\"k\": 2.5,\"o\": {\"a\": 1}}"},
      {"a value the second made a number replaces the object", "{\"v\": {\"a\": 1}}",
       [](Value& r) { r["v"]["b"] = Value(2); }, [](Value& r) { r["v"] = Value(5); }, "{\"v\": 5}"},
      {"an array the second shortened is taken whole", "{\"l\": [1, 2, 3]}", [](Value& r) { r["l"][0] = Value(9); },
       [](Value& r) { r["l"].remove(2); }, "{\"l\": [1,2]}"},
  };
  for (const auto& c : cases) {
    pxtest::WriteFile(kSharedPath, c.file);
    CJSonFile first(kSharedPath, 0);
    CJSonFile second(kSharedPath, 0);
    ASSERT_EQ(0u, first.Load()) << c.name;
    ASSERT_EQ(0u, second.Load()) << c.name;
    c.first(first.mRoot);
    ASSERT_EQ(0u, first.Save()) << c.name;
    c.second(second.mRoot);
    ASSERT_EQ(0u, second.Save()) << c.name;
    EXPECT_EQ(Saved(c.expected), pxtest::ReadFile(kSharedPath)) << c.name;
  }
}

TEST(JsonFileMerge, ASecondSaveAppliesOnlyTheChangesMadeSinceTheFirst) {
  pxtest::WriteFile(kSharedPath, "{\"n\": 0, \"r\": 0}");
  CJSonFile mine(kSharedPath, 0);
  CJSonFile other(kSharedPath, 0);
  ASSERT_EQ(0u, mine.Load());
  ASSERT_EQ(0u, other.Load());
  // 0.30000000000000004 is saved as 0.3: read back, it is another double.
  mine.mRoot["r"] = Value(0.1 + 0.2);
  ASSERT_EQ(0u, mine.Save());
  EXPECT_EQ(Saved("{\"n\": 0,\"r\": 0.3}"), pxtest::ReadFile(kSharedPath));

  other.mRoot["r"] = Value(5);
  other.mRoot["b"] = Value(true);
  ASSERT_EQ(0u, other.Save());
  mine.mRoot["n"] = Value(1);
  ASSERT_EQ(0u, mine.Save());
  EXPECT_EQ(Saved("{\"b\": true,\"n\": 1,\"r\": 5}"), pxtest::ReadFile(kSharedPath));
  // The root stays as its caller left it: references into it stay valid.
  EXPECT_FALSE(mine.mRoot.isMember("b"));
  EXPECT_EQ(0.1 + 0.2, mine.mRoot["r"].asDouble());

  // Saving with no change since keeps everything; a removal is the only change.
  ASSERT_EQ(0u, mine.Save());
  EXPECT_EQ(Saved("{\"b\": true,\"n\": 1,\"r\": 5}"), pxtest::ReadFile(kSharedPath));
  mine.mRoot.remove("n");
  ASSERT_EQ(0u, mine.Save());
  EXPECT_EQ(Saved("{\"b\": true,\"r\": 5}"), pxtest::ReadFile(kSharedPath));

  // The other document never saw n: its old n is no change of its own.
  other.mRoot["b"] = Value(false);
  ASSERT_EQ(0u, other.Save());
  EXPECT_EQ(Saved("{\"b\": false,\"r\": 5}"), pxtest::ReadFile(kSharedPath));
}

TEST(JsonFileMerge, ADocumentThatFoundNoFileKeepsWhatAnotherSavedSince) {
  CJSonFile first(kSharedPath, 0);
  CJSonFile second(kSharedPath, 0);
  EXPECT_EQ(1u, first.Load());
  EXPECT_EQ(1u, second.Load());
  first.mRoot["a"]["x"] = Value(1);
  second.mRoot["a"]["y"] = Value(2);
  ASSERT_EQ(0u, first.Save());
  ASSERT_EQ(0u, second.Save());
  EXPECT_EQ(Saved("{\"a\": {\"x\": 1,\"y\": 2}}"), pxtest::ReadFile(kSharedPath));

  // A document never loaded replaces the file whole, as it always did.
  CJSonFile fresh(kSharedPath, 0);
  fresh.mRoot["c"] = Value(3);
  ASSERT_EQ(0u, fresh.Save());
  EXPECT_EQ(Saved("{\"c\": 3}"), pxtest::ReadFile(kSharedPath));
}

TEST(JsonFileMerge, WhatStandsAtTheNameWhenALoadedDocumentSaves) {
  // Something that is not a regular file may hold no document, or one that cannot be read: it
  // is left as it is.
  for (pxtest::FileKind kind : {pxtest::FileKind::kFifo, pxtest::FileKind::kZeroLink, pxtest::FileKind::kFolder}) {
    ASSERT_TRUE(pxtest::PlaceKind(kSharedPath, pxtest::FileKind::kRegular, "{\"a\": 1}"));
    CJSonFile doc(kSharedPath, 0);
    ASSERT_EQ(0u, doc.Load());
    doc.mRoot["b"] = Value(2);
    ASSERT_TRUE(pxtest::PlaceKind(kSharedPath, kind)) << pxtest::NameOf(kind);
    EXPECT_EQ(kSaveRefused, doc.Save()) << pxtest::NameOf(kind);
    EXPECT_TRUE(pxtest::StillKind(kSharedPath, kind)) << pxtest::NameOf(kind);
  }
  // A file no reader can parse holds no document to keep, and a missing one none at all: the
  // root is written as it is.
  for (const char* now : {"[1,", ""}) {
    ASSERT_TRUE(pxtest::PlaceKind(kSharedPath, pxtest::FileKind::kRegular, "{\"a\": 1}"));
    CJSonFile doc(kSharedPath, 0);
    ASSERT_EQ(0u, doc.Load());
    doc.mRoot["b"] = Value(2);
    if (*now != '\0') {
      pxtest::WriteFile(kSharedPath, now);
    } else {
      pxtest::RemoveAll(kSharedPath);
    }
    EXPECT_EQ(0u, doc.Save()) << now;
    EXPECT_EQ(Saved("{\"a\": 1,\"b\": 2}"), pxtest::ReadFile(kSharedPath)) << now;
  }
}
