// What loads cost in memory: a scene whose actor copies would pass their budget is refused
// before they are made, copies own their frames and animations, and a load that runs out of
// memory is refused whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <Sparvo2D/CSceneLoaderJson.h>
#include <Sparvo2D/CTextureManager.h>
#include "CountingNew.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "actor/ActorTestSupport.h"
#include "actor/ActorWriter.h"
#include "avatar/CostumeTestSupport.h"
#include "texture/TextureTestSupport.h"

using actortest::PeekActor;
using boost::dynamic_pointer_cast;
using dsettest::ActorDesc;
using dsettest::At;

namespace {

const std::string kDir = "/PX/Bulk/Memory/";

// An actor of `cels` frames with `ops` operations each, placed `places` times at the top level.
std::string PlacedActorScene(int cels, int ops, int places) {
  std::string scene = R"([{"ElementType": 3, "ID": 0, "Animation": [)";
  for (int c = 0; c < cels; ++c) {
    if (c) scene += ",";
    scene += R"({"ID": )" + std::to_string(c) + R"(, "Duration": 40)";
    if (c % 8 == 0) scene += R"(, "Label": "a)" + std::to_string(c) + "\"";
    scene += R"(, "Operations": [)";
    for (int o = 0; o < ops; ++o)
      scene += (o ? "," : "") + std::string(R"({"Opcode": 3, "Oparg": )") + std::to_string(o) + "}";
    scene += "]}";
  }
  scene += "]}";
  for (int p = 1; p < places; ++p)
    scene += R"(, {"ElementType": 3, "ID": 0, "Position": [)" + std::to_string(p) + ".0, 1.0]}";
  return scene + "]";
}

// A small scene of every kind that allocates: textures, a sprite, an actor and its copy.
const char* const kSmallScene = R"([
  {"ElementType": 0, "ID": 0, "URL": "red.png", "Position": [1.0, 2.0]},
  {"ElementType": 1, "ID": 0, "Children": [{"ElementType": 0, "ID": 0}, {"ElementType": 0, "ID": 1, "URL": "glass.png"}]},
  {"ElementType": 3, "ID": 0, "Animation": [
    {"ID": 0, "Label": "walk", "Duration": 100, "Operations": [{"Opcode": 3, "Oparg": 7}],
     "Children": [{"ElementType": 0, "ID": 0}]},
    {"ID": 1, "Duration": 100, "Children": [{"ElementType": 0, "ID": 1}]},
    {"ID": 2, "Label": "jump", "Duration": 50, "Operations": [{"Opcode": 1, "Oparg": 0}]}]},
  {"ElementType": 3, "ID": 0, "Position": [20.0, 0.0]},
  {"ElementType": 5, "ID": 0, "Component": "arm", "Variation": "left"}
])";

class SceneMemory : public testing::Test {
 protected:
  void SetUp() override {
    texturetest::InitContext();
    costumetest::WriteActorArt(kDir, costume);
  }
  std::string Write(const std::string& name, const std::string& text) {
    pxtest::WriteFile(kDir + name, text);
    return kDir + name;
  }
  // Fails from the n-th allocation of the load on when n is not negative.
  std::vector<boost::shared_ptr<CGraphicElement>> Parse(CSceneLoaderJson& loader, std::string path, long n = -1) {
    loader.setCostume(&costume);
    loader.setDefaultPath(kDir);
    if (n >= 0) alloctest::FailFrom(n);
    return loader.parseJsonFile(&path[0]);
  }
  // Bytes asked of operator new while the scene at path loads.
  size_t LoadBytes(const std::string& path) {
    CSceneLoaderJson loader;
    const size_t before = alloctest::ThreadBytes();
    const auto scene = Parse(loader, path);
    EXPECT_FALSE(scene.empty());
    return alloctest::ThreadBytes() - before;
  }
  // Runs load(n), which fails the n-th allocation and every later one of its library call
  // (alloctest::FailFrom), for n = 0, 1, ... until a load gets through; whole() checks each
  // outcome. True when one got through.
  static bool EachAllocationFailing(const std::function<void(long)>& load, const std::function<void(bool)>& whole) {
    for (long n = 0; n < 1000000; ++n) {
      SCOPED_TRACE("from allocation " + std::to_string(n));
      std::string threw;
      try {
        load(n);
      } catch (const std::exception& e) { threw = e.what(); } catch (...) {
        threw = "?";
      }
      const bool refused = alloctest::Lift() > 0;
      EXPECT_EQ("", threw);
      whole(refused);
      if (!threw.empty() || testing::Test::HasFailure()) return false;
      if (!refused) return true;
    }
    return false;
  }
  AvatarCostume costume;
};

}  // namespace

TEST_F(SceneMemory, PlacingALongActorOftenIsRefusedWithinItsBudget) {
  // One 2,000-cel actor placed 20,000 times: a few MB of file asking for gigabytes of copies.
  const std::string hostile = PlacedActorScene(2000, 36, 20000);
  ASSERT_GT(hostile.size(), 3000000u);
  const std::string path = Write("hostile.json", hostile);
  Plovix::Tessel::Host::ClearCapturedDebug();
  CSceneLoaderJson loader;
  const size_t before = alloctest::ThreadBytes();
  auto scene = Parse(loader, path);
  const size_t bytes = alloctest::ThreadBytes() - before;
  RecordProperty("hostile_scene_bytes", static_cast<int>(bytes >> 10));
  EXPECT_TRUE(scene.empty());
  EXPECT_LT(bytes, size_t{512} << 20);
  EXPECT_NE(std::string::npos, Plovix::Tessel::Host::CapturedDebugText().find(
                                   "CSceneLoaderJson::parseJsonFile copies of actor 0 would take more than 67108864 "
                                   "bytes, load of " +
                                   path + " refused"));
  // The refused load made nothing that a later ID would find: the next scene starts again at 0.
  scene = Parse(loader, Write("few.json", PlacedActorScene(200, 10, 3)));
  ASSERT_EQ(3u, scene.size());
  auto first = dynamic_pointer_cast<CActor2D>(scene[0]);
  auto third = dynamic_pointer_cast<CActor2D>(scene[2]);
  ASSERT_TRUE(first && third);
  EXPECT_NE(first, third);
  EXPECT_EQ(2.0, third->getX().toReal());
  EXPECT_EQ(199, third->getAnimationEndOffset("a192"));
  third->stop();
  EXPECT_TRUE(first->isPlaying());
}

namespace {
// A title's own actor class, built on the fields the actor gives its subclasses.
class TitleActor : public CActor2D {
 public:
  explicit TitleActor(const CActor2D& actor) : CActor2D(actor) {}
  size_t cels() const { return mFrames.size(); }
  bool has(const Glib::ustring& name) const { return mAnimationMap.count(name.collate_key()) != 0; }
  // Drops the last animation and its frames.
  void dropJump() {
    mFrames.pop_back();
    mAnimationMap.erase(Glib::ustring("jump").collate_key());
  }
};
}  // namespace

TEST_F(SceneMemory, CopiesAndAssignmentsOwnTheirFramesAndAnimations) {
  const boost::shared_ptr<PeekActor> source =
      actortest::Build({{"walk", 100, {}}, {nullptr, 100, {}}, {"jump", 50, {}}});
  PeekActor copy(*source);
  PeekActor assigned;
  assigned = *source;
  ASSERT_EQ(1u, source->getChunks().size());

  copy.getChunks().push_back(copy.getChunks()[0]);
  EXPECT_EQ(2u, copy.getChunks().size());
  EXPECT_EQ(1u, source->getChunks().size());
  EXPECT_EQ(1u, assigned.getChunks().size());
  assigned.getChunks().clear();
  EXPECT_EQ(1u, source->getChunks().size());
  EXPECT_EQ(2u, copy.getChunks().size());

  TitleActor title(*source);
  EXPECT_EQ(3u, title.cels());
  EXPECT_TRUE(title.has("jump"));
  title.dropJump();
  EXPECT_EQ(2u, title.cels());
  EXPECT_EQ(3u, source->frameCount());
  EXPECT_EQ(2, source->getAnimationStartOffset("jump"));
  static_cast<CActor2D&>(title) = *source;
  EXPECT_EQ(3u, title.cels());
  title.dropJump();
  EXPECT_TRUE(copy.animations().count(Glib::ustring("jump").collate_key()));
}

TEST_F(SceneMemory, CopiesBuiltFurtherStayApart) {
  const boost::shared_ptr<PeekActor> source =
      actortest::Build({{"walk", 100, {{3, 1}}}, {nullptr, 100, {}}, {"jump", 50, {{1, 0}}}});
  PeekActor copy(*source);
  PeekActor assigned;
  assigned = *source;

  copy.pushBackOperation(0, 3, 9);
  EXPECT_EQ(2u, copy.frames()[0].enterOperations.size());
  EXPECT_EQ(1u, source->frames()[0].enterOperations.size());
  EXPECT_EQ(1u, assigned.frames()[0].enterOperations.size());

  tActor2DFrameStruct frame;
  frame.duration = 30;
  source->appendFrameStart(frame, "land");
  EXPECT_EQ(4u, source->frameCount());
  EXPECT_EQ(3u, copy.frameCount());
  EXPECT_EQ(0u, copy.animations().count(Glib::ustring("land").collate_key()));
  assigned.appendFrame(frame);
  EXPECT_EQ(3, assigned.getAnimationEndOffset("jump"));
  EXPECT_EQ(2, source->getAnimationEndOffset("jump"));
  EXPECT_EQ(2, copy.getAnimationEndOffset("jump"));

  // Each one's animations are found in its own map: playback runs on in all three.
  source->gotoAndPlay("land");
  EXPECT_EQ(3, source->frame());
  copy.gotoAndPlay("jump");
  copy.update(50);
  EXPECT_EQ(0, copy.frame());  // jump's exit operation loops to frame 0
  assigned.gotoAndPlay(3);
  EXPECT_EQ(3, assigned.frame());
  EXPECT_EQ(Glib::ustring("jump").collate_key(), assigned.current());
}

TEST_F(SceneMemory, SceneLoadOutOfMemoryIsRefusedWhole) {
  const std::string path = Write("small.json", kSmallScene);
  // One loader through all attempts: what a refused load made must not answer later IDs.
  CSceneLoaderJson loader;
  std::vector<boost::shared_ptr<CGraphicElement>> scene;
  EXPECT_TRUE(EachAllocationFailing([&](long n) { scene = Parse(loader, path, n); },
                                    [&](bool) {
                                      ASSERT_TRUE(scene.empty() || scene.size() == 5u) << scene.size();
                                      if (scene.empty()) return;
                                      for (const auto& element : scene) EXPECT_TRUE(element);
                                      auto actor = dynamic_pointer_cast<CActor2D>(scene[2]);
                                      auto copy = dynamic_pointer_cast<CActor2D>(scene[3]);
                                      ASSERT_TRUE(actor && copy);
                                      EXPECT_EQ(2, actor->getAnimationStartOffset("jump"));
                                      EXPECT_EQ(2, copy->getAnimationEndOffset("jump"));
                                      EXPECT_EQ(20.0, copy->getX().toReal());
                                    }));
}

TEST_F(SceneMemory, ActorLoadOutOfMemoryIsRefusedWhole) {
  ActorDesc d;
  d.cels = {{"walk", 0, 100, {{3, 7}}, {{0, "red.png", At(0, 0)}, {1, "glass.png", At(8, 0)}}, {}},
            {"", 1, 100, {{1, 0}}, {{0, "red.png", At(0, 0)}}, {{0, "arm", "left", At(20, 10, 0.5)}}},
            {"jump", 2, 50, {{4, 0}}, {{1, "glass.png", At(4, 4, 1)}}, {}}};
  const std::string json = Write("hero.json", dsettest::ActorJson(d));
  const std::string dset = dsettest::ActorDset(d).Write(kDir + "hero");
  for (const std::string& path : {json, dset}) {
    SCOPED_TRACE(path);
    // Frames loaded before keep the actor's animations; a refused load leaves them as they were.
    PeekActor actor;
    tActor2DFrameStruct before;
    before.duration = 10;
    actor.appendFrameStart(before, "idle");
    EXPECT_TRUE(EachAllocationFailing(
        [&](long n) {
          Glib::ustring name(path);
          alloctest::FailFrom(n);
          actor.loadFile(std::move(name), &costume, nullptr);
        },
        [&](bool) {
          if (actor.frameCount() == 1) {
            EXPECT_EQ(0, actor.getAnimationEndOffset("idle"));
            EXPECT_EQ(1u, actor.animations().size());
            return;
          }
          ASSERT_EQ(4u, actor.frameCount());
          EXPECT_EQ(1, actor.getAnimationStartOffset("walk"));
          EXPECT_EQ(2, actor.getAnimationEndOffset("walk"));
          EXPECT_EQ(3, actor.getAnimationStartOffset("jump"));
        }));
  }
}

TEST_F(SceneMemory, CostumeAndPictureOutOfMemoryAreRefusedWhole) {
  dsettest::CostumeDesc d;
  d.audio = {{"hello", "hello.wav"}};
  d.levels = {{100, "piece.png", {{"leg", {{"right", {0, 0, 8, 8}, {4, 8}}, {"left", {8, 0, 16, 8}, {12, 8}}}}}},
              {50, "red.png", {{"leg", {{"right", {0, 0, 4, 4}, {2, 4}}}}}}};
  const std::string json = Write("more.json", dsettest::CostumeJson(d));
  const std::string dset = dsettest::CostumeDset(d).Write(kDir + "more");
  const std::string before = costumetest::Catalogue(costume);
  for (const std::string& path : {json, dset}) {
    SCOPED_TRACE(path);
    AvatarCostume added;
    costumetest::WriteActorArt(kDir, added);
    EXPECT_TRUE(EachAllocationFailing(
        [&](long n) {
          const Glib::ustring name(path);
          alloctest::FailFrom(n);
          added.addFromFile(name, nullptr, 0);
        },
        [&](bool) {
          const std::string now = costumetest::Catalogue(added);
          if (now == before) return;
          EXPECT_NE(std::string::npos, now.find("audio hello hello hello.wav")) << now;
          EXPECT_NE(std::string::npos, now.find("leg/left/100")) << now;
          EXPECT_NE(std::string::npos, now.find("leg/right/50")) << now;
        }));
  }

  // A picture not yet in the cache: no texture, or the whole one.
  const std::string picture = kDir + "green.png";
  costumetest::WritePicture(picture, 8, 8, [](int, int) { return gltest::Rgba{0, 255, 0, 255}; });
  boost::shared_ptr<CTexture> texture;
  EXPECT_TRUE(EachAllocationFailing(
      [&](long n) {
        Glib::ustring name(picture);
        alloctest::FailFrom(n);
        texture = CTextureManager::Instance()->load(name, true, true, false);
      },
      [&](bool) {
        if (texture) EXPECT_EQ(8, texture->mInfo.width);
        if (texture) EXPECT_TRUE(texture->mInRAM);
        texture.reset();
      }));
}
