// Dataset pairs: the path rules of LoadDset, the root link, and the bounds-checked reads
// that refuse damaged records (run under ASan in CI: a wild read would be caught there).
#include <gtest/gtest.h>

#include <cstring>

#include <Sparvo2D/CSceneLoaderDset.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "scene/DsetReader.h"
#include "scene/DsetWriter.h"
#include "texture/TextureTestSupport.h"

using dsettest::DsetWriter;

namespace {

// Directory that the dataset pairs are written to and loaded from.
const std::string kDsetDir = "/PX/Bulk/Dset/";

// A root record: a count, a link to that many u32 values, a link to a string.
DsetWriter SampleDset(uint32_t count = 3, const std::string& text = "hello") {
  DsetWriter w;
  // The 12-byte header comes first, so the root record lands at offset 12, which
  // RootIsTheRecordTheHeaderLinks checks as blob + 12.
  const uint32_t root = w.Record(12);
  w.Root(root);
  const uint32_t values = w.Record(4 * count);
  // Values are 100, 101 and 102 by default, so the third one read back is 102.
  for (uint32_t i = 0; i < count; ++i) w.U32(values + 4 * i, 100 + i);
  w.U32(root, count);
  w.Link(root + 4, values);
  w.LinkString(root + 8, text);
  return w;
}

}  // namespace

TEST(DatasetFile, RootIsTheRecordTheHeaderLinks) {
  const std::string path = SampleDset().Write(kDsetDir + "sample");
  // Preset to a non-null value so the check below proves that LoadDset wrote the root pointer.
  void* root = reinterpret_cast<void*>(1);
  boost::shared_array<unsigned char> blob = CSceneLoaderDset::LoadDset(path, root);
  ASSERT_TRUE(blob);
  ASSERT_EQ(blob.get() + 12, root);
  uint32_t count = 0;
  std::memcpy(&count, root, 4);
  EXPECT_EQ(3u, count);
  EXPECT_EQ(".dsetBin", CSceneLoaderDset::dsetExtension);

  tDsetFile file;
  ASSERT_TRUE(LoadDsetFile(path, file));
  uint32_t first = 0, value = 0;
  // Resolves the link at root + 4 to an array of 3 four-byte elements, giving the offset of the
  // first.
  ASSERT_TRUE(file.reader.Array(file.root + 4, 3, 4, first));
  ASSERT_TRUE(file.reader.U32(first + 8, value));
  EXPECT_EQ(102u, value);
  Glib::ustring text;
  ASSERT_TRUE(file.reader.String(file.root + 8, text));
  EXPECT_EQ("hello", text);
}

TEST(DatasetFile, PathRules) {
  SampleDset().Write(kDsetDir + "a");
  pxtest::WriteFile(kDsetDir + "a.dsetBin.old", pxtest::ReadFile(kDsetDir + "a.dsetBin"));
  // A blob that would load, paired with an empty relocation file.
  pxtest::WriteFile(kDsetDir + "empty.dsetBin", pxtest::ReadFile(kDsetDir + "a.dsetBin"));
  pxtest::WriteFile(kDsetDir + "empty.relinkBin", "");
  const struct {
    std::string path;
    bool loads;
    const char* report;
  } cases[] = {
      {kDsetDir + "a.dsetBin", true, nullptr},
      {kDsetDir + "a.json", false,
       "CSceneLoaderDset::LoadDataset file name \"/PX/Bulk/Dset/a.json\" doesn't have \".dsetBin\" extension."},
      {kDsetDir + "a.dsetBin.old", false, nullptr},  // relocation a.relinkBin; the blob's extension is "old"
      {kDsetDir + "empty.dsetBin", false, nullptr},  // empty relocation list
      {kDsetDir + "missing.dsetBin", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared per case so that each case sees only the reports its own load made.
    Plovix::Tessel::Host::ClearCapturedAsserts();
    void* root = nullptr;
    boost::shared_array<unsigned char> blob = CSceneLoaderDset::LoadDset(c.path, root);
    EXPECT_EQ(c.loads, static_cast<bool>(blob));
    EXPECT_EQ(c.loads, root != nullptr);
    if (c.report) {
      EXPECT_TRUE(texturetest::Asserted(c.report));
    } else if (!c.loads) {
      EXPECT_TRUE(Plovix::Tessel::Host::CapturedAsserts().empty());
    }
  }
}

TEST(DatasetFile, DamagedHeaderFailsTheLoad) {
  struct Case {
    const char* name;
    void (*damage)(DsetWriter&);
  } cases[] = {
      {"root not relocated", [](DsetWriter& w) { w.links.erase(w.links.begin()); }},
      {"root at the blob's end", [](DsetWriter& w) { w.U32(8, static_cast<uint32_t>(w.bytes.size())); }},
      {"blob shorter than its header",
       [](DsetWriter& w) {
         // Ten bytes is shorter than the 12-byte header; the single link at 4 keeps the relocation
         // list from being empty.
         w.bytes.resize(10);
         w.links = {4};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DsetWriter w = SampleDset();
    c.damage(w);
    void* root = nullptr;
    EXPECT_FALSE(CSceneLoaderDset::LoadDset(w.Write(kDsetDir + "bad"), root));
    EXPECT_EQ(nullptr, root);
  }
}

TEST(DatasetFile, DamagedRecordsAreRefusedByTheReader) {
  struct Case {
    const char* name;
    void (*damage)(DsetWriter&);
    bool arrayOk, stringOk;
  } cases[] = {
      {"intact", [](DsetWriter&) {}, true, true},
      {"count too large", [](DsetWriter& w) { w.U32(12, 0x40000001); }, false, true},
      {"array link past the end", [](DsetWriter& w) { w.U32(16, static_cast<uint32_t>(w.bytes.size()) - 4); }, false,
       true},
      {"array link not relocated",
       [](DsetWriter& w) {
         // Drops the last two link entries and adds back only the one at offset 20, the string
         // link, so the array link at 16 keeps its value but is no longer relocated.
         w.links.pop_back();
         w.links.pop_back();
         w.Link(20, 36);
       },
       false, true},
      {"string without its NUL",
       [](DsetWriter& w) {
         // Drops the last two bytes, which end the string record.
         w.bytes.pop_back();
         w.bytes.pop_back();
       },
       true, false},
      {"string link outside the blob", [](DsetWriter& w) { w.U32(20, 0xFFFFFFF0); }, true, false},
      {"string not UTF-8", [](DsetWriter& w) { w.bytes[w.bytes.size() - 3] = 0xFF; }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DsetWriter w = SampleDset(3, "hi");
    c.damage(w);
    tDsetFile file;
    // Some damage is caught at load time; that outcome is accepted only for a case that expects at
    // least one read to fail.
    if (!LoadDsetFile(w.Write(kDsetDir + "rec"), file)) {
      // The data library refuses a relocated link that leaves the blob.
      EXPECT_FALSE(c.arrayOk && c.stringOk);
      continue;
    }
    uint32_t count = 0, first = 0;
    // The count is read back as stored, so the too-large case feeds its damaged count to Array.
    ASSERT_TRUE(file.reader.U32(file.root, count));
    EXPECT_EQ(c.arrayOk, file.reader.Array(file.root + 4, count, 4, first));
    Glib::ustring text;
    EXPECT_EQ(c.stringOk, file.reader.String(file.root + 8, text));
  }
}
