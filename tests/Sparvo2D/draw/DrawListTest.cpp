// Textured draw lists on Mesa, counted with the GL call counter: what the first chunk fixes,
// uploads touching only what changed, hidden entries, shrinking, and the alpha protocol.
#include <gtest/gtest.h>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CTexturedDrawList.h>
#include "draw/DrawTestSupport.h"
#include "texture/TextureTestSupport.h"

using drawtest::Element;
using drawtest::QuadChunk;
using drawtest::SolidTexture;
using gltest::Rgba;

namespace {

const Rgba kListBlack{0, 0, 0, 254};
const Rgba kRed{255, 0, 0, 255};

class DrawList : public testing::Test {
 protected:
  void SetUp() override {
    texturetest::InitContext();
    red = SolidTexture({255, 0, 0, 255}, false);
  }
  // Three 8 x 8 quads side by side at depths 1, 2, 3, managed.
  void AddThree() {
    for (int i = 0; i < 3; ++i) {
      elements.push_back(Element(QuadChunk(red, 8 + 16 * i, 8, 16 + 16 * i, 16, 1 + i)));
      CDrawManager::Instance()->add(elements.back());
    }
  }
  boost::shared_ptr<CTexturedDrawList> List() {
    return boost::dynamic_pointer_cast<CTexturedDrawList>(CDrawManager::Instance()->mOpaqueLists.at(0));
  }
  boost::shared_ptr<CTexture> red;
  std::vector<boost::shared_ptr<drawtest::ChunkElement>> elements;
};

}  // namespace

TEST_F(DrawList, FirstChunkFixesTextureAndPass) {
  boost::shared_ptr<CDrawList> list = QuadChunk(red, 0, 0, 1, 1)->createDrawList();
  auto alpha = QuadChunk(red, 0, 0, 1, 1);
  alpha->mHasAlpha = true;
  EXPECT_TRUE(list->add(Element(QuadChunk(red, 0, 0, 1, 1)), QuadChunk(red, 0, 0, 1, 1)));
  EXPECT_FALSE(list->mHasAlpha);
  EXPECT_TRUE(list->add(Element(alpha), alpha));  // same texture name, other alpha flag
  EXPECT_FALSE(list->mHasAlpha);
  auto green = QuadChunk(SolidTexture({0, 255, 0, 255}, false), 0, 0, 1, 1);
  EXPECT_FALSE(list->add(Element(green), green));
  EXPECT_EQ(8, list->mVertexCount);
  EXPECT_EQ(alpha->mOwnerList.lock(), list);
  EXPECT_TRUE(green->mOwnerList.expired());
}

TEST_F(DrawList, UploadsTouchOnlyWhatChanged) {
  AddThree();
  gltest::GLCalls first = drawtest::CountFrame();
  EXPECT_EQ(3, first.bufferData);  // positions, texture coordinates, indices
  EXPECT_EQ(0, first.bufferSubData);
  EXPECT_EQ(1, first.drawElements);

  gltest::GLCalls still = drawtest::CountFrame();
  EXPECT_EQ(0, still.bufferUploads());
  EXPECT_EQ(1, still.drawElements);

  // A move re-sends that element's vertices only.
  elements[1]->moveBy(tVect2{tFixed(), tFixed::FromInt(20)});
  gltest::GLCalls moved = drawtest::CountFrame();
  EXPECT_EQ(0, moved.bufferData);
  EXPECT_EQ(1, moved.bufferSubData);
  // Changed ranges close together go in one call.
  elements[0]->moveBy(tVect2{tFixed(), tFixed()});
  elements[2]->moveBy(tVect2{tFixed(), tFixed()});
  EXPECT_EQ(1, drawtest::CountFrame().bufferSubData);
  const gltest::Image frame = drawtest::DrawFrame();
  EXPECT_EQ(kRed, frame.At(28, 32));
  EXPECT_EQ(kListBlack, frame.At(28, 12));
  EXPECT_EQ(kRed, frame.At(44, 12));
}

TEST_F(DrawList, RemovingTheFirstEntryPlacesTheOthersAgain) {
  AddThree();
  drawtest::CountFrame();
  ASSERT_TRUE(CDrawManager::Instance()->remove(elements[0]));
  EXPECT_EQ(8, List()->mVertexCount);
  gltest::GLCalls after = drawtest::CountFrame();
  // Two entries moved down: their positions, texture coordinates and indices, each pair of
  // neighbouring ranges in one call.
  EXPECT_EQ(0, after.bufferData);
  EXPECT_EQ(3, after.bufferSubData);
  const gltest::Image frame = drawtest::DrawFrame();
  EXPECT_EQ(kListBlack, frame.At(12, 12));
  EXPECT_EQ(kRed, frame.At(28, 12));
  EXPECT_EQ(kRed, frame.At(44, 12));

  // Shrinking re-specifies every buffer at the current size.
  CDrawManager::Instance()->shrinkAll();
  gltest::GLCalls shrunk = drawtest::CountFrame();
  EXPECT_EQ(3, shrunk.bufferData);
  EXPECT_EQ(8, List()->mBufferedVertexCount);
  EXPECT_EQ(12, List()->mBufferedIndexCount);
}

TEST_F(DrawList, HiddenEntriesAreUploadedButNotDrawn) {
  auto hidden = Element(QuadChunk(red, 8, 8, 16, 16, 1));
  hidden->setVisibility(false);
  CDrawManager::Instance()->add(hidden);
  gltest::GLCalls calls = drawtest::CountFrame();
  EXPECT_EQ(2, calls.bufferData);  // vertices only: no visible index
  EXPECT_EQ(0, calls.drawElements);

  hidden->setVisibility(true);
  const gltest::Image frame = drawtest::DrawFrame();
  EXPECT_EQ(kRed, frame.At(12, 12));
  EXPECT_EQ(6, List()->mVisibleIndexCount);
  EXPECT_EQ(0, List()->mHiddenIndexCount);
}

TEST_F(DrawList, SamePairTwiceIsTwoEntries) {
  auto chunk = QuadChunk(red, 8, 8, 16, 16, 1);
  auto e = Element(chunk);
  CDrawManager::Instance()->add(e, chunk);
  CDrawManager::Instance()->add(e, chunk);
  EXPECT_EQ(2u, List()->mEntries.size());
  EXPECT_EQ(12, List()->mVisibleIndexCount);
  EXPECT_TRUE(CDrawManager::Instance()->remove(e, chunk));
  EXPECT_EQ(1u, List()->mEntries.size());
}

// Removed pairs are kept for reuse: they must hold no element, be found no more, and a pair
// added in their place must be the one drawn.
TEST_F(DrawList, RemovedPairLeavesNothingBehind) {
  AddThree();
  drawtest::CountFrame();
  const long held = elements[0].use_count();
  ASSERT_TRUE(CDrawManager::Instance()->remove(elements[0]));
  EXPECT_EQ(held - 1, elements[0].use_count());
  EXPECT_FALSE(List()->remove(elements[0], elements[0]->getChunks()[0]));
  EXPECT_FALSE(List()->markDirtyVertices(elements[0], elements[0]->getChunks()[0]));

  auto other = Element(QuadChunk(red, 8, 40, 16, 48, 1));
  CDrawManager::Instance()->add(other);
  EXPECT_EQ(3u, List()->mEntries.size());
  other->setVisibility(false);
  other->setVisibility(true);
  other->moveBy(tVect2{tFixed::FromInt(16), tFixed()});
  gltest::Image frame = drawtest::DrawFrame();
  EXPECT_EQ(kListBlack, frame.At(12, 12));
  EXPECT_EQ(kListBlack, frame.At(12, 44));
  EXPECT_EQ(kRed, frame.At(28, 44));
  EXPECT_EQ(kRed, frame.At(28, 12));

  // The removed element comes back in the same list; shrinking frees the spares.
  CDrawManager::Instance()->add(elements[0]);
  CDrawManager::Instance()->shrinkAll();
  frame = drawtest::DrawFrame();
  EXPECT_EQ(kRed, frame.At(12, 12));
  EXPECT_EQ(4u, List()->mEntries.size());
  EXPECT_EQ(24, List()->mVisibleIndexCount);
}

TEST_F(DrawList, AlphaRunsEndAtTheLimitTiesIncluded) {
  auto blended = SolidTexture({0, 0, 255, 128}, true);
  auto list = boost::dynamic_pointer_cast<CTexturedDrawList>(QuadChunk(blended, 0, 0, 1, 1)->createDrawList());
  for (double z : {5.0, 2.0, 1.0, 2.0}) {
    auto chunk = QuadChunk(blended, 0, 0, 4, 4, z);
    ASSERT_TRUE(list->add(Element(chunk), chunk));
  }
  gltest::ResetCalls();
  EXPECT_EQ(ONE_X.raw(), list->prepareAlphaDraw());
  EXPECT_EQ(tFixed::FromInt(5).raw(), list->drawZDepth(tFixed::FromInt(2).raw()));
  EXPECT_EQ(1, gltest::Calls().drawElements);
  EXPECT_EQ(0x7FFFFFFF, list->drawZDepth(0x7FFFFFFF));
  EXPECT_EQ(2, gltest::Calls().drawElements);
  EXPECT_EQ(0x7FFFFFFF, list->drawZDepth(0x7FFFFFFF));
  EXPECT_EQ(2, gltest::Calls().drawElements);
}
