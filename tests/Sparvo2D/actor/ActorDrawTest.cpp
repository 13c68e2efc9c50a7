// The actor in the draw lists and on Mesa: only the current frame is filed and drawn,
// copies and assignments leave each current-frame chunk filed once, and the bounding boxes.
#include <gtest/gtest.h>

#include <cmath>

#include <Sparvo2D/CDrawManager.h>
#include "actor/ActorTestSupport.h"
#include "draw/DrawTestSupport.h"
#include "texture/TextureTestSupport.h"

using actortest::Build;
using actortest::FiledFor;

namespace {

const tColor kActorRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// Each test begins with texturetest::InitContext.
class ActorDraw : public testing::Test {
 protected:
  void SetUp() override { texturetest::InitContext(); }
  // Exactly the current frame's chunks are filed, each once.
  static void ExpectCurrentFrameFiled(const boost::shared_ptr<actortest::PeekActor>& actor) {
    // The chunk pointers are compared in order. The size is asserted first so the index loop stays
    // inside both vectors.
    const actortest::Filed filed = FiledFor(actor);
    const auto& chunks = actor->getChunks();
    ASSERT_EQ(chunks.size(), filed.chunks.size());
    for (size_t i = 0; i < chunks.size(); ++i) EXPECT_EQ(chunks[i], filed.chunks[i]);
  }
  // (4, 4) lies inside the 8 x 8 quad that Build places at (0, 0).
  static gltest::Rgba Centre() { return drawtest::DrawFrame().At(4, 4); }
};

}  // namespace

TEST_F(ActorDraw, OnlyTheCurrentFrameIsFiledAndDrawn) {
  // Each frame lasts 100. The want list below runs green, blue, red, green, so playback returns to
  // frame 0 after frame 2.
  auto actor = Build({{"a", 100, {}, kActorRed}, {nullptr, 100, {}, kGreen}, {nullptr, 100, {{1, 0}}, kBlue}});
  CDrawManager::Instance()->add(actor);
  ExpectCurrentFrameFiled(actor);
  EXPECT_EQ(drawtest::Rgba(kActorRed), Centre());
  const gltest::Rgba want[] = {drawtest::Rgba(kGreen), drawtest::Rgba(kBlue), drawtest::Rgba(kActorRed),
                               drawtest::Rgba(kGreen)};
  for (const gltest::Rgba& colour : want) {
    // Stepping by exactly one frame's duration moves exactly one frame.
    actor->update(100);
    ExpectCurrentFrameFiled(actor);
    EXPECT_EQ(colour, Centre());
  }
  // Frame 2 is the blue one, and gotoAndStop refiles it at once.
  actor->gotoAndStop(2);
  ExpectCurrentFrameFiled(actor);
  EXPECT_EQ(drawtest::Rgba(kBlue), Centre());
}

TEST_F(ActorDraw, HiddenActorStaysHiddenWhilePlaying) {
  auto actor = Build({{"a", 100, {}, kActorRed}, {nullptr, 100, {}, kGreen}});
  CDrawManager::Instance()->add(actor);
  actor->setVisibility(false);
  actor->update(100);
  const actortest::Filed filed = FiledFor(actor);
  // The hidden actor stays filed, with a single entry flagged as hidden rather than removed.
  EXPECT_EQ(1, filed.entries);
  EXPECT_EQ(1, filed.hidden);
  // No quad is drawn, so the centre shows the value a frame with nothing drawn reads back.
  EXPECT_EQ((gltest::Rgba{0, 0, 0, 254}), Centre());
}

TEST_F(ActorDraw, AssignmentFilesEachCurrentChunkOnce) {
  auto source = Build({{"a", 100, {}, kActorRed}, {nullptr, 100, {}, kGreen}, {nullptr, 100, {}, kBlue}});
  source->gotoAndStop(1);  // its element chunks are now frame 1's
  // The target's frames are all blue, so a green centre after the assignment proves that the
  // source's frame 1 chunk is the one drawn.
  auto target = Build({{"b", 100, {}, kBlue}, {nullptr, 100, {}, kBlue}, {nullptr, 100, {}, kBlue}});
  CDrawManager::Instance()->add(target);
  *target = *source;
  ExpectCurrentFrameFiled(target);
  EXPECT_EQ(0, FiledFor(source).entries);  // the source is not draw-managed
  EXPECT_EQ(drawtest::Rgba(kGreen), Centre());
  // After the next frame change nothing of frame 1 is left behind.
  target->play();
  // After play, one update of 100 moves to frame 2 (blue), and frame 1's chunk must leave the
  // lists.
  target->update(100);
  ExpectCurrentFrameFiled(target);
  EXPECT_EQ(drawtest::Rgba(kBlue), Centre());

  *target = *target;
  // Self-assignment must neither drop the filed chunk nor file it twice.
  ExpectCurrentFrameFiled(target);
}

TEST_F(ActorDraw, CopySharesChunksButPlaysOnItsOwn) {
  auto source = Build({{"a", 100, {}, kActorRed}, {"b", 100, {}, kGreen}});
  CDrawManager::Instance()->add(source);
  // The copy is never added to the draw manager, so it has no entries of its own.
  boost::shared_ptr<actortest::PeekActor> copy(new actortest::PeekActor(*source));
  // The copy holds the same chunk object, not a duplicate of it.
  EXPECT_EQ(source->getChunks()[0], copy->getChunks()[0]);
  EXPECT_EQ(0, FiledFor(copy).entries);
  copy->stop();
  EXPECT_TRUE(source->isPlaying());
  copy->play();
  copy->update(100);
  // Stopping and playing the copy moved only the copy: it reached frame 1 ("b") while the source
  // stayed at frame 0 ("a").
  EXPECT_EQ(1, copy->frame());
  EXPECT_EQ("b", copy->current());
  EXPECT_EQ(0, source->frame());
  EXPECT_EQ("a", source->current());
  ExpectCurrentFrameFiled(source);
}

namespace {

// One frame whose quad is cut to the right triangle (0,0), (10,0), (0,10), followed by an empty
// frame labelled "empty".
boost::shared_ptr<actortest::PeekActor> TriangleActor() {
  boost::shared_ptr<actortest::PeekActor> actor(new actortest::PeekActor);
  auto chunk = drawtest::QuadChunk(drawtest::SolidTexture(kActorRed, false), 0, 0, 10, 10);
  chunk->mVertices = {{tFixed(), tFixed(), tFixed()},
                      {tFixed::FromInt(10), tFixed(), tFixed()},
                      {tFixed(), tFixed::FromInt(10), tFixed()}};
  chunk->mIndices = {0, 1, 2};
  // There is one texture coordinate for each of the three vertices, so indexing by vertex stays in
  // range.
  chunk->mTexCoords.resize(3);
  tActor2DFrameStruct frame;
  frame.chunks.push_back(chunk);
  actor->appendFrame(frame);
  tActor2DFrameStruct empty;
  actor->appendFrameStart(empty, "empty");
  return actor;
}

// The 1e-3 tolerance absorbs fixed-point rounding.
void ExpectBox(double x1, double y1, double x2, double y2, const tRect2& box) {
  EXPECT_NEAR(x1, box.x1.toReal(), 1e-3);
  EXPECT_NEAR(y1, box.y1.toReal(), 1e-3);
  EXPECT_NEAR(x2, box.x2.toReal(), 1e-3);
  EXPECT_NEAR(y2, box.y2.toReal(), 1e-3);
}

}  // namespace

TEST_F(ActorDraw, BoundingBoxes) {
  auto actor = TriangleActor();
  actor->moveTo(tVect2{tFixed::FromInt(100), tFixed::FromInt(50)});
  // Unrotated, both boxes are the local 0..10 square moved by (100, 50).
  ExpectBox(100, 50, 110, 60, actor->getBoundingBox());
  ExpectBox(100, 50, 110, 60, actor->getBoundingBoxAccurate());

  // Rotated by 45 degrees: the accurate box holds the triangle, the other the rotated
  // box of the local bounds (whose corner (10, 10) the triangle lacks).
  actor->rotateTo(tFixed::FromInt(45));
  // h is about 7.071. At 45 degrees, (10,0) goes to (h,h), (0,10) to (-h,h) and the box corner
  // (10,10) to (0,2h), which gives the two y extents below.
  const double h = 10 * std::sqrt(0.5);
  ExpectBox(100 - h, 50, 100 + h, 50 + h, actor->getBoundingBoxAccurate());
  ExpectBox(100 - h, 50, 100 + h, 50 + 2 * h, actor->getBoundingBox());

  actor->gotoAndStop("empty");
  // A frame with no geometry gives an inverted box for both methods: MAX_X as the low corner and
  // MIN_X as the high one.
  for (const tRect2& box : {actor->getBoundingBox(), actor->getBoundingBoxAccurate()}) {
    EXPECT_EQ(MAX_X, box.x1);
    EXPECT_EQ(MAX_X, box.y1);
    EXPECT_EQ(MIN_X, box.x2);
    EXPECT_EQ(MIN_X, box.y2);
  }
}
