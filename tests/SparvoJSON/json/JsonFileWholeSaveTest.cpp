// OZM::CJSonFile: Save writes the caller's root whole, whatever another writer saved at the
// name since; what stands at the name when a document saves.
#include <gtest/gtest.h>

#include <cmath>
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

const char* kProgress = "{\"ItemList\": [{\"Id\": \"a\", \"Status\": 0}, {\"Id\": \"b\", \"Status\": 0}]}";
}  // namespace

// Another document on the file saves first; the caller's save then holds exactly its own root.
TEST(JsonFileWholeSave, ASaveWritesTheCallersRootWhateverAnotherWriterSavedSince) {
  const struct {
    const char* name;
    const char* file;  // "" for no file at the load
    std::function<void(Value&)> other;
    std::function<void(Value&)> mine;
    std::string expected;
  } cases[] = {
      {"the other reordered the items", kProgress,
       [](Value& r) {
         Value first = r["ItemList"][0];
         r["ItemList"][0] = r["ItemList"][1];
         r["ItemList"][1] = first;
       },
       [](Value& r) { r["ItemList"][1]["Status"] = Value(1); },
       "{\"ItemList\": [{\"Id\": \"a\",\"Status\": 0},{\"Id\": \"b\",\"Status\": 1}]}"},
      {"the other inserted an item at the front", kProgress,
       [](Value& r) {
         Value list(OZM::arrayValue);
         list.append(Value(OZM::objectValue))["Id"] = Value("new");
         for (unsigned i = 0; i < 2; ++i) list.append(r["ItemList"][i]);
         r["ItemList"] = list;
       },
       [](Value& r) { r["ItemList"][1]["Status"] = Value(1); },
       "{\"ItemList\": [{\"Id\": \"a\",\"Status\": 0},{\"Id\": \"b\",\"Status\": 1}]}"},
      {"reset to an empty object", "{\"k\": 0}", [](Value& r) { r["Added"] = Value(true); },
       [](Value& r) { r = Value(OZM::objectValue); }, "{}"},
      {"reset to an empty object after a load that found no file", "",
       [](Value& r) { r["Foreign"]["whole"] = Value(1); }, [](Value& r) { r = Value(OZM::objectValue); }, "{}"},
      {"a number changed in its 17th significant digit", "{\"n\": 100000000000000000000, \"k\": 0}",
       [](Value& r) { r["k"] = Value(1); }, [](Value& r) { r["n"] = Value(std::nextafter(1e20, 2e20)); },
       "{\"k\": 0,\"n\": 100000000000000020000}"},
      {"an array the other shortened", "{\"l\": [1, 2, 3]}",
       [](Value& r) {
         r["l"] = Value(OZM::arrayValue);
         r["l"].append(Value(1));
       },
       [](Value& r) { r["l"][3] = Value(4); }, "{\"l\": [1,2,3,4]}"},
  };
  for (const auto& c : cases) {
    pxtest::RemoveAll(kSharedPath);
    if (*c.file != '\0') pxtest::WriteFile(kSharedPath, c.file);
    CJSonFile mine(kSharedPath, 0);
    CJSonFile other(kSharedPath, 0);
    const uint32_t loaded = *c.file != '\0' ? 0u : 1u;
    ASSERT_EQ(loaded, mine.Load()) << c.name;
    ASSERT_EQ(loaded, other.Load()) << c.name;
    c.other(other.mRoot);
    ASSERT_EQ(0u, other.Save()) << c.name;
    c.mine(mine.mRoot);
    ASSERT_EQ(0u, mine.Save()) << c.name;
    EXPECT_EQ(Saved(c.expected), pxtest::ReadFile(kSharedPath)) << c.name;
  }
}

// The bytes one writer saves, as the earlier whole-file save wrote them for this document.
TEST(JsonFileWholeSave, ASingleWritersBytesArePinned) {
  pxtest::WriteFile(
      kSharedPath,
      "{\"z\": [1, -2, 3000000000, 0.5, 100000000000000000000, 123456.78125, true, null, \"t\\u00e9\\n\\\"q\\\"\"],\n"
      " \"a\": {\"y\": {}, \"x\": [], \"m\": [[1], {\"b\": 2, \"a\": 1}]}, \"r\": 0.1}");
  CJSonFile doc(kSharedPath, 0);
  ASSERT_EQ(0u, doc.Load());
  doc.mRoot["a"]["m"][3] = Value(-0.25);
  doc.mRoot["s"] = Value("tab\there");
  for (int round = 0; round < 2; ++round) {  // a second save writes the same bytes again
    ASSERT_EQ(0u, doc.Save());
    EXPECT_EQ(
        "{\"a\": {\"m\": [[1],{\"a\": 1,\"b\": 2},null,-0.25],\"x\": [],\"y\": {}},\"r\": 0.1,\"s\": \"tab\\there\","
        "\"z\": [1,-2,3000000000,0.5,100000000000000000000,123456.78125,true,null,\"t\xc3\xa9\\n\\\"q\\\"\"]}\n\n",
        pxtest::ReadFile(kSharedPath));
  }
}

TEST(JsonFileWholeSave, WhatStandsAtTheNameWhenADocumentSaves) {
  // Something that is not a regular file holds no document: it is left as it is.
  for (pxtest::FileKind kind : {pxtest::FileKind::kFifo, pxtest::FileKind::kZeroLink, pxtest::FileKind::kFolder}) {
    ASSERT_TRUE(pxtest::PlaceKind(kSharedPath, pxtest::FileKind::kRegular, "{\"a\": 1}"));
    CJSonFile doc(kSharedPath, 0);
    ASSERT_EQ(0u, doc.Load());
    doc.mRoot["b"] = Value(2);
    ASSERT_TRUE(pxtest::PlaceKind(kSharedPath, kind)) << pxtest::NameOf(kind);
    EXPECT_EQ(kSaveRefused, doc.Save()) << pxtest::NameOf(kind);
    EXPECT_TRUE(pxtest::StillKind(kSharedPath, kind)) << pxtest::NameOf(kind);
  }
  // A file no reader can parse, a missing one, or a document never loaded: the root is written.
  for (const char* now : {"[1,", "", "never loaded"}) {
    ASSERT_TRUE(pxtest::PlaceKind(kSharedPath, pxtest::FileKind::kRegular, "{\"a\": 1}"));
    CJSonFile doc(kSharedPath, 0);
    if (std::string(now) == "never loaded") {
      doc.mRoot["a"] = Value(1);
    } else {
      ASSERT_EQ(0u, doc.Load());
      if (*now != '\0') {
        pxtest::WriteFile(kSharedPath, now);
      } else {
        pxtest::RemoveAll(kSharedPath);
      }
    }
    doc.mRoot["b"] = Value(2);
    EXPECT_EQ(0u, doc.Save()) << now;
    EXPECT_EQ(Saved("{\"a\": 1,\"b\": 2}"), pxtest::ReadFile(kSharedPath)) << now;
  }
}
