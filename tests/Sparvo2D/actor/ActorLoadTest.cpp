// Actors loaded from JSON documents and from datasets of the same content: the same frames,
// labels and operations, the same pixels on Mesa; the file-name dispatch, damaged datasets,
// the dataset ID rule, and the XML dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CSceneLoaderDset.h>
#include <SparvoJSON/JsonFile.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "actor/ActorTestSupport.h"
#include "actor/ActorWriter.h"
#include "avatar/CostumeTestSupport.h"
#include "draw/DrawTestSupport.h"
#include "texture/TextureTestSupport.h"

using actortest::PeekActor;
using dsettest::ActorDesc;
using dsettest::At;

namespace {

const std::string kDir = "/PX/Bulk/Actor/";

// Three cels: "walk" at frame 0 with two red billboards, an unlabelled frame 1, and "jump" at
// frame 2 with a turned, scaled glass billboard and one costume element ("arm", "left").
ActorDesc SampleActor() {
  ActorDesc d;
  d.actor = At(10, 5);
  ActorDesc::Element turned = At(40, 20, 2);
  turned.rotation = 90;
  turned.scale[0] = 2;
  turned.reg[0] = 4;
  d.cels = {
      {"walk", 0, 100, {{3, 7}}, {{0, "red.png", At(0, 0)}, {1, "red.png", At(8, 0)}}, {}},
      {"", 1, 100, {{1, 0}}, {{0, "red.png", At(0, 0)}, {2, "glass.png", At(4, 4, 1)}}, {}},
      {"jump", 2, 50, {{5, 7}, {9, 1}, {4, 0}}, {{3, "glass.png", turned}}, {{0, "arm", "left", At(20, 10, 0.5)}}},
  };
  return d;
}

class ActorLoad : public testing::Test {
 protected:
  // Writes the actor's art into kDir through the fixture's costume before each test.
  void SetUp() override {
    texturetest::InitContext();
    costumetest::WriteActorArt(kDir, costume);
  }
  boost::shared_ptr<PeekActor> Load(const std::string& path) {
    boost::shared_ptr<PeekActor> actor(new PeekActor);
    // loadFile picks JSON or dataset loading from the file name, as FileNameChoosesTheForm checks.
    actor->loadFile(path, &costume, nullptr);
    return actor;
  }
  // Writes the same description twice, as stem.json and as a dataset, and returns the dataset's
  // path.
  std::string WriteBoth(const ActorDesc& d, const std::string& stem) {
    pxtest::WriteFile(kDir + stem + ".json", dsettest::ActorJson(d));
    return dsettest::ActorDset(d).Write(kDir + stem);
  }
  AvatarCostume costume;
};

// Each operation becomes "opcode:argument " with a trailing space, for example "5:0 4:0 ".
std::string OpList(const std::vector<operation>& ops) {
  std::ostringstream out;
  for (const operation& op : ops) out << op.opcode << ":" << op.argument << " ";
  return out.str();
}

// A frame as comparable text: its time, operations and sorted triangles.
std::string DescribeFrame(const tActor2DFrameStruct& frame) {
  return "duration " + std::to_string(frame.duration) + " enter " + OpList(frame.enterOperations) + "exit " +
         OpList(frame.exitOperations) + "\n" + actortest::Triangles(frame.chunks);
}

std::string DescribeActor(const PeekActor& actor) {
  std::ostringstream out;
  // The position is printed as raw fixed-point values, so any rounding difference between the two
  // loaders shows.
  out << "pos " << actor.getPos().x.raw() << "," << actor.getPos().y.raw() << "\n";
  for (const auto& a : actor.animations())
    out << "animation '" << a.first << "' " << a.second.start << "-" << a.second.end << " next '" << a.second.next
        << "'\n";
  for (const auto& f : actor.frames()) out << DescribeFrame(f);
  return out.str();
}

}  // namespace

TEST_F(ActorLoad, JsonAndDatasetGiveTheSameActor) {
  const std::string dset = WriteBoth(SampleActor(), "hero");
  auto fromJson = Load(kDir + "hero.json");
  auto fromDset = Load(dset);
  // The count is asserted before the comparison, so two empty actors cannot pass as equal.
  ASSERT_EQ(3u, fromJson->frameCount());
  EXPECT_EQ(DescribeActor(*fromJson), DescribeActor(*fromDset));
  // The opaque billboards of the first cel share one chunk; operations are sorted, opcode 5
  // loses its argument and opcode 9 is dropped.
  EXPECT_EQ(1u, fromDset->frames()[0].chunks.size());
  // The input {5,7}, {9,1}, {4,0} comes out as 5 with argument 0, then 4:0, and no 9.
  EXPECT_EQ("5:0 4:0 ", OpList(fromDset->frames()[2].enterOperations));
  EXPECT_EQ(0, fromDset->getAnimationStartOffset("walk"));
  // The unlabelled cel 1 continues "walk", so "walk" ends at offset 1 and "jump" starts at 2.
  EXPECT_EQ(1, fromDset->getAnimationEndOffset("walk"));
  EXPECT_EQ(2, fromDset->getAnimationStartOffset("jump"));
}

TEST_F(ActorLoad, JsonAndDatasetDrawTheSamePixels) {
  const std::string dset = WriteBoth(SampleActor(), "hero");
  auto fromJson = Load(kDir + "hero.json");
  auto fromDset = Load(dset);
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    // Each actor is drawn alone and removed afterwards, so the two images never mix.
    CDrawManager::Instance()->add(fromJson);
    fromJson->gotoAndStop(frame);
    const gltest::Image a = drawtest::DrawFrame();
    CDrawManager::Instance()->remove(fromJson);
    CDrawManager::Instance()->add(fromDset);
    fromDset->gotoAndStop(frame);
    const gltest::Image b = drawtest::DrawFrame();
    CDrawManager::Instance()->remove(fromDset);
    // The dataset's image is written out as a PNG for inspection, with one file per frame.
    gltest::WritePNG(b, gltest::ScreenPath("ActorLoad_frame" + std::to_string(frame)));
    EXPECT_TRUE(a.rgba == b.rgba);
    int drawn = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) drawn += a.At(x, y) != a.At(0, 0);
    EXPECT_GT(drawn, 60);
  }
}

TEST_F(ActorLoad, FileNameChoosesTheForm) {
  const struct {
    std::string path;
    const char* report;
  } cases[] = {
      {kDir + "missing.dsetBin", "CActor2D::loadDset could not load dataset file: /PX/Bulk/Actor/missing.dsetBin\n"},
      {".dsetBin", "CActor2D::loadJson(char *url) outermost container is not an object\n"},
      {kDir + "missing.dsetBin.json", "CActor2D::loadJson(char *url) outermost container is not an object\n"},
      {kDir + "missing.json", "CActor2D::loadJson(char *url) no member Animation\n"},
  };
  for (const auto& c : cases) {
    // Clearing the captured asserts lets each case's check see only its own report.
    Plovix::Tessel::Host::ClearCapturedAsserts();
    auto actor = Load(c.path);
    EXPECT_TRUE(texturetest::Asserted(c.report)) << c.path;
    EXPECT_EQ(0u, actor->frameCount());
  }
}

TEST_F(ActorLoad, DamagedDatasetLeavesTheActorUnchanged) {
  struct Case {
    const char* name;
    void (*damage)(dsettest::DsetWriter&);
  } cases[] = {
      {"cel count too large", [](dsettest::DsetWriter& w) { w.U32(12 + 36, 0x7FFFFFFF); }},
      {"cel array outside the blob",
       [](dsettest::DsetWriter& w) { w.U32(12 + 40, static_cast<uint32_t>(w.bytes.size()) - 4); }},
      {"string without its NUL", [](dsettest::DsetWriter& w) { w.bytes.pop_back(); }},
      {"name link not relocated", [](dsettest::DsetWriter& w) { w.links.pop_back(); }},
      {"label link not relocated", [](dsettest::DsetWriter& w) { w.links.erase(w.links.begin() + 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dsettest::DsetWriter w = dsettest::ActorDset(SampleActor());
    c.damage(w);
    const std::string path = w.Write(kDir + "bad");
    // The load of the missing JSON file gives a frameless actor, and it is then moved to x = 3.
    auto actor = Load(kDir + "missing.json");  // reports, no frames
    actor->moveTo(tVect2{tFixed::FromInt(3), tFixed()});
    actor->loadDset(path, &costume, nullptr);
    EXPECT_TRUE(texturetest::Asserted("CActor2D::loadDset could not load dataset file: " + path));
    EXPECT_EQ(0u, actor->frameCount());
    // The failed dataset load leaves the frame count at 0 and x at 3, so nothing was half-applied.
    EXPECT_EQ(3.0, actor->getX().toReal());
  }
}

TEST_F(ActorLoad, DatasetIdsNumberObjectsInOrder) {
  ActorDesc d;
  // The first cel lists IDs 0, 1, 3, 3. The first 3 arrives where 2 is due and is reported, yet
  // every billboard still loads.
  d.cels = {{"a",
             0,
             10,
             {},
             {{0, "red.png", At(0, 0)},
              {1, "red.png", At(8, 0)},
              {3, "glass.png", At(0, 8, 1)},
              {3, "glass.png", At(8, 8, 2)}},
             {}},
            {"", 1, 10, {}, {{1, "broken.png", At(30, 30)}}, {}}};
  auto actor = Load(dsettest::ActorDset(d).Write(kDir + "ids"));
  EXPECT_EQ(1, texturetest::Logged("CSceneLoaderDset::parseBillboardChunk ID number is wrong, got 3, expected 2\n"));
  ASSERT_EQ(2u, actor->frameCount());
  // The glass billboards are objects 2 and 3; billboard 1 in the second cel is the first's.
  size_t vertices = 0;
  bool farCorner = false;  // (16, 16) belongs to the billboard at (8, 8) only
  for (const auto& chunk : actor->frames()[0].chunks) {
    vertices += chunk->mVertices.size();
    for (const tVect3& v : chunk->mVertices) farCorner |= v.x.toReal() == 16 && v.y.toReal() == 16;
  }
  // Sixteen vertices means four corners for each of the four billboards.
  EXPECT_EQ(16u, vertices);
  EXPECT_TRUE(farCorner);
  ASSERT_EQ(1u, actor->frames()[1].chunks.size());
  // The x of 8 is billboard 1's position from the first cel, not the (30, 30) given in the second.
  EXPECT_EQ(8.0, actor->frames()[1].chunks[0]->mVertices[0].x.toReal());
}

TEST_F(ActorLoad, DatasetFrameSkipsBillboardsThatDidNotLoad) {
  // Without a GL context no texture loads (with one, even a missing file gives the
  // missing-asset art); billboard 1 is listed by both frames.
  ActorDesc d;
  d.actor = At(10, 5);
  d.cels = {{"a", 0, 10, {}, {{0, "red.png", At(0, 0)}, {1, "glass.png", At(8, 0)}}, {}},
            {"", 1, 10, {}, {{1, "glass.png", At(8, 0)}, {2, "red.png", At(16, 8)}}, {}}};
  const std::string path = dsettest::ActorDset(d).Write(kDir + "holed");
  // Dropping the context here makes every texture load fail.
  CGraphics2D::Instance()->cleanup();
  Plovix::Tessel::Host::ClearCapturedAsserts();
  auto actor = Load(path);
  EXPECT_TRUE(texturetest::Asserted("CSceneLoaderDset::parseBillboard texture " + kDir + "red.png did not load"));
  // The empty entries keep their IDs' places: the IDs stay in order.
  EXPECT_EQ(0, texturetest::Logged("CSceneLoaderDset::parseBillboardChunk ID number is wrong, got 1, expected 0\n"));
  EXPECT_EQ(0, texturetest::Logged("CSceneLoaderDset::parseBillboardChunk ID number is wrong, got 2, expected 1\n"));
  ASSERT_EQ(2u, actor->frameCount());
  // Both frames are left with no chunks.
  for (const auto& frame : actor->frames()) EXPECT_TRUE(frame.chunks.empty());

  // Drawn in a new context: nothing, where the same dataset loaded now draws.
  texturetest::InitContext();
  CDrawManager::Instance()->add(actor);
  for (int frame = 0; frame < 2; ++frame) {
    actor->gotoAndStop(frame);
    const gltest::Image a = drawtest::DrawFrame();
    int drawn = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) drawn += a.At(x, y) != a.At(0, 0);
    // Zero differing pixels: an actor loaded without a context stays empty even once a context
    // exists.
    EXPECT_EQ(0, drawn) << frame;
  }
  CDrawManager::Instance()->remove(actor);
  // The same file loaded with a context does give chunks.
  EXPECT_FALSE(Load(path)->frames()[0].chunks.empty());
}

TEST_F(ActorLoad, DumpIsTheGoldenXml) {
  // Mixed forms: an Oparg array and an Oparg number, a 300 colour component, a three-value
  // Position and an ElementType 1 child.
  pxtest::WriteFile(
      kDir + "dump.json",
      "{\"Scale\": [2.0, 0.5], \"Animation\": [{\"ID\": 0, \"Label\": \"walk\", \"Duration\": 70000, "
      "\"Operations\": [{\"Opcode\": 5, \"Oparg\": [\"step.wav\", \"loud\"]}, {\"Opcode\": 1, \"Oparg\": 2}], "
      "\"Children\": [{\"ElementType\": 0, \"ID\": 0, \"URL\": \"red.png\", \"Position\": [1.5, -2.25], "
      "\"Color\": [255, 128, 0, 300]}, {\"ElementType\": 5, \"ID\": 0, \"Component\": \"arm\", "
      "\"Variation\": \"left\", \"Position\": [1.0, 2.0, 3.0]}, {\"ElementType\": 1, \"ID\": 0}]}]}");
  OZM::CJSonFile file(kDir + "dump.json", 0);
  file.Load();
  // The output of actorDsetDump for "hero.dsetBin" must match the golden actor_dump.txt.
  costumetest::ExpectDumpMatches([&] { actorDsetDump("hero.dsetBin", file); }, "actor_dump.txt");
}
