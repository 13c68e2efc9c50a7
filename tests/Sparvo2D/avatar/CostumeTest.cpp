// Avatar costumes from JSON and from datasets of the same content, the level-of-detail
// rules, damaged datasets, and the two dumps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <Sparvo2D/AvatarCostume.h>
#include <Sparvo2D/CTextureManager.h>
#include <SparvoJSON/JsonFile.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "avatar/CostumeTestSupport.h"
#include "scene/DsetWriter.h"
#include "texture/TextureTestSupport.h"

using costumetest::Catalogue;
using dsettest::CostumeDesc;

namespace {

// Device path for every costume file these tests write.
const std::string kCostumeDir = "/PX/Bulk/Costume/";

// Three levels, 50, 100 and 200, with the same components, each naming its own picture; rectangle
// and registration values repeat, so only the scale and texture differ per level.
CostumeDesc Sample() {
  CostumeDesc d;
  d.audio = {{"cheer", "sounds/cheer.wav"}, {"boo", "sounds/boo.wav"}};
  for (int size : {50, 100, 200}) {
    CostumeDesc::Level level{size, "art/lod" + std::to_string(size) + ".png", {}};
    level.components = {{"hat", {{"red", {10, 20, 30, 40}, {20, 40}}, {"blue", {0, 0, 8, 8}, {4, 8}}}},
                        {"eyes", {{"round", {1, 2, 3, 4}, {2, 4}}}}};
    d.levels.push_back(level);
  }
  return d;
}

class Costume : public testing::Test {
 protected:
  // Each picture is size/2 square with red equal to its size, so the texture a level holds can be
  // told apart.
  void SetUp() override {
    texturetest::InitContext();
    for (int size : {50, 100, 200})
      costumetest::WritePicture(kCostumeDir + "art/lod" + std::to_string(size) + ".png", size / 2, size / 2,
                                [size](int, int) {
                                  return gltest::Rgba{static_cast<uint8_t>(size), 0, 0, 255};
                                });
  }
  std::string WriteJson(const CostumeDesc& d, const std::string& name = "costume.json") {
    pxtest::WriteFile(kCostumeDir + name, dsettest::CostumeJson(d));
    return kCostumeDir + name;
  }
  // The levels loaded for hat/red, in the container's order; every sample level has hat/red, so
  // these are the loaded sizes.
  static std::vector<unsigned> Sizes(AvatarCostume& c) {
    std::vector<unsigned> sizes;
    for (const auto& l : c.mComponents["hat"]["red"]) sizes.push_back(l.first);
    return sizes;
  }
};

}  // namespace

// Both readers must fill the same catalogue, texture addresses included. Rectangle values are
// 16.16 raw: 10 * 65536 = 655360, and 40 gives 2621440.
TEST_F(Costume, JsonAndDatasetGiveTheSameCatalogue) {
  AvatarCostume fromJson(WriteJson(Sample()));
  AvatarCostume fromDset;
  fromDset.addFromDset(dsettest::CostumeDset(Sample()).Write(kCostumeDir + "costume"));
  EXPECT_FALSE(fromJson.mComponents.empty());
  EXPECT_EQ(Catalogue(fromJson), Catalogue(fromDset));
  const tAvatarTexturePiece& red = fromDset.mComponents["hat"]["red"][100];
  EXPECT_EQ(655360, red.rect.x1.raw());
  EXPECT_EQ(1310720, red.rect.y1.raw());
  EXPECT_EQ(1966080, red.rect.x2.raw());
  EXPECT_EQ(2621440, red.rect.y2.raw());
  EXPECT_EQ("sounds/boo.wav", fromJson.mAudio["boo"].uri);

  // Adding the same file again changes nothing; clear keeps the level of detail.
  const std::string before = Catalogue(fromJson);
  fromJson.addFromJson(kCostumeDir + "costume.json", nullptr, 0);
  EXPECT_EQ(before, Catalogue(fromJson));
  fromJson.setLOD(70);
  fromJson.clear();
  EXPECT_TRUE(fromJson.mComponents.empty());
  EXPECT_TRUE(fromJson.mAudio.empty());
  EXPECT_EQ(70, fromJson.getLOD());
}

// An empty list loads every level. A request takes the smallest level not below it, or the largest
// when all are smaller: 120 gives 200, 300 gives 200 and -5 gives 50. Each mapping is logged once.
TEST_F(Costume, RequestedSizesChooseLevels) {
  const std::string path = WriteJson(Sample());
  const struct {
    std::vector<int> requested;
    std::vector<unsigned> loaded;
    const char* line;
  } cases[] = {
      {{}, {50, 100, 200}, nullptr},
      {{120}, {200}, "Requested LOD of 120 has been mapped to 200.\n"},
      {{300}, {200}, "Requested LOD of 300 has been mapped to 200.\n"},
      {{50, 100}, {50, 100}, "Requested LOD of 50 has been mapped to 50.\n"},
      {{-5}, {50}, "Requested LOD of -5 has been mapped to 50.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loaded.size());
    Plovix::Tessel::Host::ClearCapturedDebug();
    AvatarCostume costume;
    std::vector<int> requested = c.requested;
    costume.addFromJson(path, requested.data(), static_cast<int>(requested.size()));
    EXPECT_EQ(c.loaded, Sizes(costume));
    if (c.line) { EXPECT_EQ(1, texturetest::Logged(c.line)); }
  }

  // 31 requests, one over the maximum of 30, must assert, yet level 100 still loads.
  std::vector<int> many(31, 100);
  AvatarCostume costume;
  costume.addFromJson(path, many.data(), 31);
  EXPECT_TRUE(texturetest::Asserted("AvatarCostume::addFromJson - received a list size of 31, but the max is 30."));
  EXPECT_EQ(std::vector<unsigned>{100}, Sizes(costume));
  // isInList with a count of 0 finds nothing.
  EXPECT_FALSE(isInList(3, many.data(), 0));
}

// Scale is 100 over the level size: 50 gives 0x20000 (2.0), 100 gives 0x10000 and 200 gives 0x8000
// (0.5).
TEST_F(Costume, ScalesAndLevelOfDetail) {
  AvatarCostume costume(WriteJson(Sample()));
  EXPECT_EQ(0x20000, costume.mComponents["hat"]["red"][50].scale.raw());
  EXPECT_EQ(0x10000, costume.mComponents["hat"]["red"][100].scale.raw());
  EXPECT_EQ(0x8000, costume.mComponents["hat"]["red"][200].scale.raw());
  const struct {
    int lod;
    int scale;
  } cases[] = {{0, 0x20000}, {50, 0x20000}, {60, 0x10000}, {250, 0x8000}, {-1, 0x8000}};
  for (const auto& c : cases) {
    costume.setLOD(c.lod);
    EXPECT_EQ(c.scale, costume.getAvatarTexturePiece("hat", "red").scale.raw()) << c.lod;
  }
  // A missing variation falls back on the first by name; a missing component has no piece.
  costume.setLOD(100);
  // Rectangle x1 of 0 identifies "blue", the first variation by name, standing in for the missing
  // "green".
  EXPECT_EQ(0, costume.getAvatarTexturePiece("hat", "green").rect.x1.raw());  // "blue"
  const tAvatarTexturePiece none = costume.getAvatarTexturePiece("shoes", "red");
  EXPECT_EQ(0, none.scale.raw());
  EXPECT_FALSE(none.texture);
  EXPECT_EQ(1, texturetest::Logged("CAvatarCostume::getAvatarTexturePiece - Could not find component shoes.\n"));
}

// Both readers are expected to skip a level of size 0 with their own assertion and keep 100 and
// 200.
TEST_F(Costume, LevelOfSizeZeroIsLeftOut) {
  CostumeDesc d = Sample();
  d.levels[0].size = 0;
  AvatarCostume fromJson(WriteJson(d));
  EXPECT_EQ((std::vector<unsigned>{100, 200}), Sizes(fromJson));
  EXPECT_TRUE(texturetest::Asserted("AvatarCostume::addFromJson - skipped LOD of size 0"));
  AvatarCostume fromDset;
  fromDset.addFromDset(dsettest::CostumeDset(d).Write(kCostumeDir + "zero"));
  EXPECT_EQ((std::vector<unsigned>{100, 200}), Sizes(fromDset));
  EXPECT_TRUE(texturetest::Asserted("AvatarCostume::addFromDset - skipped LOD of size 0"));
  // A level without "Size" reads 0 as well.
  pxtest::WriteFile(kCostumeDir + "nosize.json",
                    "{\"LODList\": [{\"TextureURI\": \"art/lod50.png\", \"ComponentList\": "
                    "[{\"Name\": \"hat\", \"Variation\": [{\"Name\": \"red\"}]}]}]}");
  // That costume's only level reads size 0 and is skipped, so nothing is added.
  AvatarCostume noSize(kCostumeDir + "nosize.json");
  EXPECT_TRUE(noSize.mComponents.empty());
}

// Only a name with a stem before ".dsetBin" goes to the dataset reader; a bare ".dsetBin" and a
// ".dsetBin.json" go to the JSON reader, as the logged line shows.
TEST_F(Costume, FileNameChoosesTheReader) {
  dsettest::CostumeDset(Sample()).Write(kCostumeDir + "x");
  pxtest::WriteFile(kCostumeDir + ".dsetBin", dsettest::CostumeJson(Sample()));
  pxtest::WriteFile(kCostumeDir + "x.dsetBin.json", dsettest::CostumeJson(Sample()));
  const struct {
    std::string path;
    const char* reader;
  } cases[] = {{kCostumeDir + "x.dsetBin", "dataset"}, {".dsetBin", "JSON"}, {kCostumeDir + "x.dsetBin.json", "JSON"}};
  for (const auto& c : cases) {
    Plovix::Tessel::Host::ClearCapturedDebug();
    AvatarCostume costume;
    costume.addFromFile(c.path, nullptr, 0);
    EXPECT_EQ(1, texturetest::Logged("creating Avatar from " + std::string(c.reader) + " file [" + c.path + "]...\n"))
        << c.path;
  }
}

// Each case damages a fresh copy of the sample dataset in one way; every one must load nothing at
// all, neither components nor audio, and assert with the file path.
TEST_F(Costume, DamagedDatasetAddsNothing) {
  struct Case {
    const char* name;
    void (*damage)(dsettest::DsetWriter&);
  } cases[] = {
      {"level count too large", [](dsettest::DsetWriter& w) { w.U32(12, 0x10000000); }},
      {"level array outside the blob",
       [](dsettest::DsetWriter& w) { w.U32(16, static_cast<uint32_t>(w.bytes.size()) - 8); }},
      {"string without its NUL", [](dsettest::DsetWriter& w) { w.bytes.pop_back(); }},
      {"name link not relocated", [](dsettest::DsetWriter& w) { w.links.pop_back(); }},
      {"audio count too large", [](dsettest::DsetWriter& w) { w.U32(20, 0xFFFFFFFF); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assertions are cleared per case so each Asserted check sees only that case's load.
    Plovix::Tessel::Host::ClearCapturedAsserts();
    dsettest::DsetWriter w = dsettest::CostumeDset(Sample());
    c.damage(w);
    const std::string path = w.Write(kCostumeDir + "bad");
    AvatarCostume costume;
    costume.addFromDset(path);
    EXPECT_TRUE(costume.mComponents.empty());
    EXPECT_TRUE(costume.mAudio.empty());
    EXPECT_TRUE(texturetest::Asserted("AvatarCostume::addFromDset could not load dataset file: " + path));
  }
}

// Every dump line is expected at debug level 1; rectangles print as reals with six decimals.
TEST_F(Costume, DebugDumpLines) {
  CostumeDesc d;
  d.audio = {{"cheer", "c.wav"}};
  d.levels = {{100, "art/lod100.png", {{"hat", {{"red", {10, 20, 30, 40}, {20, 40}}}}}}};
  AvatarCostume costume(WriteJson(d));
  Plovix::Tessel::Host::ClearCapturedDebug();
  costume.debugDump();
  std::string text;
  for (const auto& line : Plovix::Tessel::Host::CapturedDebug()) {
    EXPECT_EQ(1, line.level);
    text += line.text;
  }
  EXPECT_EQ(
      "Current contents of avatar costume object:\n"
      "--------------------------------------------------\n"
      "\n"
      "Audio:\n"
      "  cheer: [c.wav]\n"
      "\n"
      "componentList:\n"
      "   component name:hat\n"
      "      variation name:red\n"
      "         LOD:100\n"
      "         Rect:(10.000000, 20.000000) - (30.000000, 40.000000)\n"
      "         RegPoint:(20.000000, 40.000000)\n"
      "\n",
      text);
}

// The dataset dump of a JSON file is matched against a golden file and then checked as XML.
TEST_F(Costume, DatasetDumpIsTheGoldenXml) {
  CostumeDesc d;
  d.audio = {{"cheer", "sounds/cheer.wav"}};
  d.levels = {{100, "art/lod100.png", {{"hat", {{"red", {10, 20, 30, 40}, {20, 40}}, {"blue", {0, 0, 8, 8}, {4, 8}}}}}},
              {200, "art/lod200.png", {}}};
  OZM::CJSonFile file(WriteJson(d, "dump.json"), 0);
  file.Load();
  costumetest::ExpectDumpMatches([&] { dsetDump("hat.dsetBin", file); }, "costume_dump.txt");
}

// Without a GL context nothing is cached, so only the cache's memory of the failure keeps a
// damaged picture named by every level from being decoded once per level.
TEST(CostumeWithoutContext, DamagedPictureOfEveryLevelIsDecodedOnce) {
  // Cleanup leaves no GL context, so no texture gets cached.
  CGraphics2D::Instance()->cleanup();
  ASSERT_TRUE(texturetest::MakePNGs({{"cut.png", 6, 8, 64, 64, 0, 0, false, "truncate"}}));
  CostumeDesc d;
  // Forty levels, sizes 1 to 40, all naming the same truncated picture.
  for (int size = 1; size <= 40; ++size)
    d.levels.push_back({size, "cut.png", {{"hat", {{"red", {0, 0, 8, 8}, {0, 0}}}}}});
  pxtest::WriteFile(texturetest::Folder() + "costume.json", dsettest::CostumeJson(d));
  Plovix::Tessel::Host::ClearCapturedAsserts();
  AvatarCostume costume(texturetest::Folder() + "costume.json");
  // Each level is still catalogued with no texture, and each asserts its own missing texture, but
  // the read problem is reported once.
  EXPECT_EQ(40u, costume.mComponents["hat"]["red"].size());
  EXPECT_EQ(40, texturetest::AssertCount("AvatarCostume::addFromJson could not find texture cut.png"));
  EXPECT_EQ(1, texturetest::AssertCount("unexpected problem reading"));
  // Destroyed so later tests do not meet this manager's remembered failure.
  CTextureManager::Destroy();
}
