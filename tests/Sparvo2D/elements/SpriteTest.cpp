// Sprites bake their children into merged chunks; cels sort operations into their lists;
// the actor manager updates its actors; actors take cels as frames.
#include <gtest/gtest.h>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CSprite.h>
#include "actor/ActorTestSupport.h"
#include "draw/DrawTestSupport.h"
#include "texture/TextureTestSupport.h"

using drawtest::Element;
using drawtest::QuadChunk;
using drawtest::SolidTexture;

namespace {

// SetUp runs texturetest::InitContext before every test body, so each test below starts with that
// context in place before it makes textures or draws.
class Sprite : public testing::Test {
 protected:
  void SetUp() override { texturetest::InitContext(); }
};

// Wraps one quad chunk spanning (x0, y0) to (x1, y1) at depth z in an element, so a test can build
// a child in one call; each quad adds four vertices, which the vertex counts below depend on.
boost::shared_ptr<CGraphicElement> Quad(boost::shared_ptr<CTexture> t, int x0, int y0, int x1, int y1, double z = 0) {
  return Element(QuadChunk(t, x0, y0, x1, y1, z));
}

}  // namespace

TEST_F(Sprite, AttachMergesWhereChunksAllow) {
  auto red = SolidTexture({255, 0, 0, 255}, false);
  auto green = SolidTexture({0, 255, 0, 255}, false);
  // Alpha 128 with the true flag makes this the translucent texture; its two quads at depths 1 and
  // 2 are expected to stay in separate chunks.
  auto glass = SolidTexture({0, 0, 255, 128}, true);
  // Each case gives the children to attach, the chunk count the sprite must end with, and the
  // vertex count of its first chunk: 8 means two quads merged, 4 means the first quad stayed
  // alone.
  struct Case {
    const char* name;
    std::vector<boost::shared_ptr<CGraphicElement>> children;
    size_t chunks;
    size_t firstVertices;
  } cases[] = {
      {"same opaque texture", {Quad(red, 0, 0, 8, 8), Quad(red, 8, 0, 16, 8)}, 1, 8},
      {"two textures", {Quad(red, 0, 0, 8, 8), Quad(green, 8, 0, 16, 8)}, 2, 4},
      {"alpha at two depths", {Quad(glass, 0, 0, 8, 8, 1), Quad(glass, 8, 0, 16, 8, 2)}, 2, 4},
      {"same child twice", {Quad(red, 0, 0, 8, 8), nullptr}, 1, 8},
  };
  // The second child is set after the array is built so that it is the very same pointer as the
  // first; the case expects one chunk of 8 vertices, so the shared child is baked in twice.
  cases[3].children[1] = cases[3].children[0];
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    boost::shared_ptr<CSprite> sprite(new CSprite);
    sprite->attach(c.children);
    // ASSERT rather than EXPECT, so the first-chunk read below never runs on an empty chunk list.
    ASSERT_EQ(c.chunks, sprite->getChunks().size());
    EXPECT_EQ(c.firstVertices, sprite->getChunks()[0]->mVertices.size());
  }
}

TEST_F(Sprite, BakesTheChildTransformAndDrawsAsOne) {
  auto red = SolidTexture({255, 0, 0, 255}, false);
  auto child = Quad(red, 0, 0, 8, 8);
  child->moveTo(tVect2{tFixed::FromInt(10), tFixed::FromInt(10)});
  boost::shared_ptr<CSprite> sprite(new CSprite);
  sprite->attach(child);
  const auto original = child->getChunks()[0]->mVertices;
  child->moveTo(tVect2{tFixed::FromInt(40), tFixed::FromInt(30)});  // not followed
  EXPECT_EQ(original[0].x, child->getChunks()[0]->mVertices[0].x);  // the child's own chunk is untouched
  CDrawManager::Instance()->add(sprite);
  // The baked quad covered 10 to 18 on both axes; moving the sprite 20 in x puts it at 30 to 38,
  // so (34, 14) is red while the old spot (14, 14) and the child's new spot (44, 34) show
  // background.
  sprite->moveBy(tVect2{tFixed::FromInt(20), tFixed()});
  gltest::Image frame = drawtest::DrawFrame();
  EXPECT_EQ((gltest::Rgba{255, 0, 0, 255}), frame.At(34, 14));
  EXPECT_EQ((gltest::Rgba{0, 0, 0, 254}), frame.At(14, 14));
  EXPECT_EQ((gltest::Rgba{0, 0, 0, 254}), frame.At(44, 34));

  // Attaching to a managed sprite swaps the merged chunk into the lists.
  sprite->attach(Quad(red, 0, 30, 8, 38));
  // The new quad uses the same opaque texture as the first, so it merges into the single chunk.
  EXPECT_EQ(1u, sprite->getChunks().size());
  // One filed entry means the draw lists hold the sprite once after the swap, not its old and new
  // chunks side by side.
  EXPECT_EQ(1, actortest::FiledFor(sprite).entries);
  frame = drawtest::DrawFrame();
  gltest::WritePNG(frame, gltest::ScreenPath("Sprite_attach"));
  // The new quad, 0 to 8 by 30 to 38, is drawn shifted by the sprite's earlier 20 in x, so (24,
  // 34) is red, while the first quad still shows at (34, 14).
  EXPECT_EQ((gltest::Rgba{255, 0, 0, 255}), frame.At(24, 34));
  EXPECT_EQ((gltest::Rgba{255, 0, 0, 255}), frame.At(34, 14));
}

TEST_F(Sprite, CelSortsOperations) {
  // Each row gives an opcode and how many operations must land in the enter and exit lists: 3, 4
  // and 5 go to enter, 1 and 2 go to exit, and 0, 6 and -1 go to neither.
  const struct {
    int opcode;
    size_t enter, exit;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}, {6, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    CSpriteCel cel;
    // The argument 7 is arbitrary; only which list the operation lands in is checked.
    cel.pushBackOperation(c.opcode, 7);
    CSpriteCel::iterator b, e;
    cel.getEnterOpcodeIterators(b, e);
    EXPECT_EQ(c.enter, static_cast<size_t>(e - b)) << c.opcode;
    cel.getExitOpcodeIterators(b, e);
    EXPECT_EQ(c.exit, static_cast<size_t>(e - b)) << c.opcode;
  }
}

TEST_F(Sprite, ActorTakesACelAsAFrame) {
  boost::shared_ptr<CSpriteCel> cel(new CSpriteCel);
  cel->attach(Quad(SolidTexture({0, 255, 0, 255}, false), 0, 0, 8, 8));
  cel->moveTo(tVect2{tFixed::FromInt(5), tFixed()});
  cel->duration = 250;
  // By the table in CelSortsOperations, opcode 3 with 4 goes to the enter list and opcode 1 with 0
  // to the exit list; the exit one is the jump back to frame 0 noted below.
  cel->pushBackOperation(3, 4);
  cel->pushBackOperation(1, 0);
  boost::shared_ptr<actortest::PeekActor> actor(new actortest::PeekActor);
  actor->appendSpriteCelStart(cel, "idle");
  ASSERT_EQ(1u, actor->frameCount());
  ASSERT_EQ(1u, actor->getChunks().size());
  // The actor holds its own chunk rather than the cel's pointer, and that chunk carries the cel's
  // move: the quad's left edge at 0 becomes 5.
  EXPECT_NE(cel->getChunks()[0], actor->getChunks()[0]);
  EXPECT_EQ(5.0, actor->getChunks()[0]->mVertices[0].x.toReal());
  // The trigger lambda captures nothing, so the value it sets must have static storage; it is
  // reset here so that each run starts from 0.
  static int triggered;
  triggered = 0;
  actor->setTriggerFunction([](CBaseActor*, int argument) { triggered = argument; });
  // This is 249 of the cel's 250 duration: the frame has not ended, so no trigger has fired.
  actor->update(249);
  EXPECT_EQ(0, triggered);
  actor->update(1);  // the exit jump back to frame 0 runs its enter trigger
  EXPECT_EQ(4, triggered);
}

TEST_F(Sprite, ActorManagerWalksItsList) {
  // Static for the same reason as in ActorTakesACelAsAFrame: the captureless update hook must
  // reach it.
  static int updates;
  updates = 0;
  auto a = actortest::Build({{"a", 100, {}}});
  a->setUpdateFunction([](CBaseActor*, int) { ++updates; });
  CActorManager manager;
  EXPECT_TRUE(manager.add(a));
  // Adding the same actor twice succeeds both times and keeps two entries, which is why one update
  // counts 2; a null actor is refused.
  EXPECT_TRUE(manager.add(a));
  EXPECT_FALSE(manager.add(boost::shared_ptr<CBaseActor>()));
  manager.update(10);
  EXPECT_EQ(2, updates);
  // Each remove takes out one of the two entries, so both succeed and the next update counts
  // nothing.
  EXPECT_TRUE(manager.remove(a));
  EXPECT_TRUE(manager.remove(a));
  manager.update(10);
  EXPECT_EQ(2, updates);

  // A hook that empties the manager during the walk.
  static CActorManager* current;
  current = &manager;
  static boost::shared_ptr<CBaseActor> held;
  held = a;
  // Each call removes one entry while the manager is walking its list; the expected 4 means both
  // entries still ran once in that walk.
  a->setUpdateFunction([](CBaseActor*, int) {
    ++updates;
    current->remove(held);
  });
  manager.add(a);
  manager.add(a);
  manager.update(10);
  EXPECT_EQ(4, updates);
  // Releases the static copy so that it does not keep the actor alive after the test.
  held.reset();
}
