// The draw manager on Mesa: frames read back (depth order of opaque and blended elements
// across textures, visibility and moves), draw calls per frame against the batching minimum,
// and how lists are found, dropped and cleared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CTexturedDrawList.h>
#include "draw/DrawTestSupport.h"
#include "texture/TextureTestSupport.h"

using drawtest::Element;
using drawtest::QuadChunk;
using drawtest::SolidTexture;
using gltest::Rgba;

namespace {

const Rgba kBlack{0, 0, 0, 254};

class DrawManager : public testing::Test {
 protected:
  void SetUp() override { texturetest::InitContext(); }
  boost::shared_ptr<drawtest::ChunkElement> Add(boost::shared_ptr<CTexture> texture, int x0, int y0, int x1, int y1,
                                                double z) {
    auto e = Element(QuadChunk(texture, x0, y0, x1, y1, z));
    CDrawManager::Instance()->add(e);
    return e;
  }
  CDrawManager* manager() { return CDrawManager::Instance(); }
};

// Within 2 of each channel: blending rounds.
::testing::AssertionResult Near(Rgba want, Rgba got) {
  if (std::abs(want.r - got.r) <= 2 && std::abs(want.g - got.g) <= 2 && std::abs(want.b - got.b) <= 2)
    return ::testing::AssertionSuccess();
  std::ostringstream text;
  text << "want " << want << ", got " << got;
  return ::testing::AssertionFailure() << text.str();
}

}  // namespace

TEST_F(DrawManager, DepthDecidesOverlapForOpaqueAndBlendedAcrossTextures) {
  auto red = SolidTexture({255, 0, 0, 255}, false);
  auto green = SolidTexture({0, 255, 0, 255}, false);
  auto halfBlue = SolidTexture({0, 0, 255, 128}, true);
  auto halfWhite = SolidTexture({255, 255, 255, 128}, true);
  // Added nearest first, so that only depth can give the right picture.
  Add(halfWhite, 0, 0, 64, 48, 4);  // over everything, drawn last
  Add(halfBlue, 24, 0, 40, 48, 3);  // over the overlap of red and green
  Add(green, 16, 8, 48, 40, 2);
  Add(red, 8, 16, 56, 32, 1);      // behind green where they overlap
  Add(halfBlue, 0, 0, 8, 8, 0.5);  // behind the white one
  const gltest::Image drawn = drawtest::DrawFrame();
  gltest::WritePNG(drawn, gltest::ScreenPath("DrawManager_depth"));

  auto over = [](Rgba under, Rgba top, int a) {
    auto mix = [a](int s, int d) { return (s * a + d * (255 - a) + 127) / 255; };
    return Rgba{uint8_t(mix(top.r, under.r)), uint8_t(mix(top.g, under.g)), uint8_t(mix(top.b, under.b)), 255};
  };
  const Rgba white{255, 255, 255, 255}, blue{0, 0, 255, 255};
  EXPECT_TRUE(Near(over(Rgba{255, 0, 0, 255}, white, 128), drawn.At(10, 20)));  // red
  EXPECT_TRUE(Near(over(Rgba{0, 255, 0, 255}, white, 128), drawn.At(20, 20)));  // green over red
  EXPECT_TRUE(Near(over(over(Rgba{0, 255, 0, 255}, blue, 128), white, 128), drawn.At(30, 20)));
  EXPECT_TRUE(Near(over(over(kBlack, blue, 128), white, 128), drawn.At(4, 4)));
  EXPECT_TRUE(Near(over(kBlack, white, 128), drawn.At(60, 44)));
}

TEST_F(DrawManager, OneDrawPerOpaqueListAndOnePerAlphaRun) {
  std::vector<boost::shared_ptr<CTexture>> opaque, blended;
  for (uint8_t i = 0; i < 3; ++i) opaque.push_back(SolidTexture({uint8_t(60 * i), 200, 0, 255}, false));
  for (uint8_t i = 0; i < 2; ++i) blended.push_back(SolidTexture({0, uint8_t(60 * i), 200, 100}, true));
  for (int n = 0; n < 30; ++n) Add(opaque[n % 3], n, 0, n + 4, 4, 1 + n % 5);
  // Alpha depths 1..6: A at 1, 2, 3; B at 4, 5; A at 6 -> runs A, B, A.
  const int listOf[] = {0, 0, 0, 1, 1, 0};
  for (int d = 0; d < 6; ++d) Add(blended[listOf[d]], 4 * d, 10, 4 * d + 4, 14, 1 + d);
  EXPECT_EQ(3u, manager()->mOpaqueLists.size());
  EXPECT_EQ(2u, manager()->mAlphaLists.size());
  gltest::GLCalls calls = drawtest::CountFrame();
  EXPECT_EQ(3 + 3, calls.draws());
  calls = drawtest::CountFrame();
  EXPECT_EQ(3 + 3, calls.draws());
  EXPECT_EQ(3, calls.bufferData);  // one index upload per alpha call, nothing else
  EXPECT_EQ(0, calls.bufferSubData);
}

TEST_F(DrawManager, TwoBlendedListsInterleaveByDepth) {
  auto a = SolidTexture({255, 0, 0, 128}, true);
  auto b = SolidTexture({0, 0, 255, 128}, true);
  Add(a, 0, 0, 32, 32, 1);
  Add(a, 0, 0, 32, 32, 3);
  Add(b, 0, 0, 32, 32, 2);
  gltest::GLCalls calls = drawtest::CountFrame();
  EXPECT_EQ(3, calls.drawElements);
  // red over (blue over (red over black))
  const Rgba got = drawtest::DrawFrame().At(10, 10);
  EXPECT_TRUE(Near(Rgba{160, 0, 64, 255}, got));
}

TEST_F(DrawManager, VisibilityAndMovesReachTheFrame) {
  auto red = SolidTexture({255, 0, 0, 255}, false);
  auto alpha = SolidTexture({0, 255, 0, 255}, true);
  auto r = Add(red, 0, 0, 8, 8, 1);
  auto g = Add(alpha, 0, 0, 8, 8, 1);
  g->moveTo(tVect2{tFixed::FromInt(20), tFixed()});
  r->setVisibility(false);
  gltest::Image frame = drawtest::DrawFrame();
  EXPECT_EQ(kBlack, frame.At(4, 4));
  EXPECT_EQ((Rgba{0, 255, 0, 255}), frame.At(24, 4));
  r->setVisibility(true);
  g->setVisibility(false);
  r->moveTo(tVect3{tFixed::FromInt(40), tFixed::FromInt(30), tFixed()});
  // Colour and alpha play no part in batched drawing.
  r->alphaTo(0);
  r->setColor(tColor{0, 0, 255, 0});
  frame = drawtest::DrawFrame();
  EXPECT_EQ((Rgba{255, 0, 0, 255}), frame.At(44, 34));
  EXPECT_EQ(kBlack, frame.At(4, 4));
  EXPECT_EQ(kBlack, frame.At(24, 4));
}

TEST_F(DrawManager, ListsAreFoundByTextureAndOwnerLink) {
  auto red = SolidTexture({255, 0, 0, 255}, false);
  auto green = SolidTexture({0, 255, 0, 255}, false);
  auto first = Add(red, 0, 0, 4, 4, 1);
  manager()->add(first);  // already managed: nothing more
  Add(green, 0, 0, 4, 4, 1);
  Add(red, 8, 0, 12, 4, 1);
  ASSERT_EQ(2u, manager()->mOpaqueLists.size());
  auto redList = boost::dynamic_pointer_cast<CTexturedDrawList>(manager()->mOpaqueLists[0]);
  EXPECT_EQ(2u, redList->mEntries.size());
  // A second element sharing a chunk joins that chunk's list.
  auto sharer = Element(first->getChunks()[0]);
  manager()->add(sharer);
  EXPECT_EQ(3u, redList->mEntries.size());

  auto free = Element(QuadChunk(red, 0, 0, 4, 4));
  EXPECT_TRUE(manager()->remove(free));
  EXPECT_TRUE(manager()->remove(sharer));
  EXPECT_EQ(2u, redList->mEntries.size());
}

TEST_F(DrawManager, RefusedSharedChunkIsPlacedInAFurtherList) {
  auto red = SolidTexture({255, 0, 0, 255}, false);
  // 40,000 vertices: two entries of it exceed one list's 16-bit totals.
  boost::shared_ptr<CTexturedChunk> big(new CTexturedChunk(40000, 6));
  big->mIndices = {0, 1, 2, 2, 1, 3};
  const tVect3 corners[] = {{tFixed(), tFixed::FromInt(8), ONE_X},
                            {tFixed::FromInt(8), tFixed::FromInt(8), ONE_X},
                            {tFixed(), tFixed(), ONE_X},
                            {tFixed::FromInt(8), tFixed(), ONE_X}};
  std::copy(std::begin(corners), std::end(corners), big->mVertices.begin());
  big->setTexture(red);
  auto left = Element(big);
  auto right = Element(big);
  right->moveTo(tVect2{tFixed::FromInt(32), tFixed()});
  manager()->add(left);
  manager()->add(right);
  EXPECT_EQ(2u, manager()->mOpaqueLists.size());
  const gltest::Image frame = drawtest::DrawFrame();
  EXPECT_EQ((Rgba{255, 0, 0, 255}), frame.At(4, 4));
  EXPECT_EQ((Rgba{255, 0, 0, 255}), frame.At(36, 4));
  // The pair away from the chunk's owner list still follows moves and leaves on removal.
  left->moveTo(tVect2{tFixed(), tFixed::FromInt(20)});
  EXPECT_EQ((Rgba{255, 0, 0, 255}), drawtest::DrawFrame().At(4, 24));
  EXPECT_TRUE(manager()->remove(left));
  EXPECT_TRUE(manager()->remove(right));
  EXPECT_EQ(0, drawtest::CountFrame().draws());
}

TEST_F(DrawManager, EmptiedAlphaListsLeaveBySearchOrByShrinkAll) {
  auto blended = SolidTexture({0, 0, 255, 128}, true);
  auto viaOwner = Add(blended, 0, 0, 4, 4, 1);
  EXPECT_TRUE(manager()->remove(viaOwner));
  EXPECT_EQ(1u, manager()->mAlphaLists.size());  // found through the owner link: stays

  auto viaSearch = Add(blended, 0, 0, 4, 4, 1);
  auto chunk = boost::dynamic_pointer_cast<CTexturedChunk>(viaSearch->getChunks()[0]);
  chunk->setTexture(blended);  // a new texture empties the owner link
  EXPECT_TRUE(chunk->mOwnerList.expired());
  EXPECT_TRUE(manager()->remove(viaSearch, chunk));
  EXPECT_EQ(0u, manager()->mAlphaLists.size());

  Add(SolidTexture({255, 0, 0, 255}, false), 0, 0, 4, 4, 1);
  auto gone = Add(SolidTexture({0, 255, 0, 255}, false), 0, 0, 4, 4, 1);
  manager()->remove(gone);
  manager()->shrinkAll();
  EXPECT_EQ(1u, manager()->mOpaqueLists.size());
}

// An emptied list keeps its place while its texture lives, so an element that comes back is
// drawn where it was, and goes when the texture is deleted. A list of chunks without a
// texture takes no textured chunk and goes once emptied. deleteAll copes with lists that hold
// the last references of their elements and textures.
TEST_F(DrawManager, EmptiedListsGoWithTheirTexture) {
  manager()->deleteAll();  // no list of an earlier context, whose names the new one reuses
  auto lists = [this] { return manager()->mOpaqueLists.size() + manager()->mAlphaLists.size(); };
  auto red = Add(SolidTexture({255, 0, 0, 255}, false), 0, 0, 4, 4, 1);
  auto green = Add(SolidTexture({0, 255, 0, 255}, false), 0, 0, 4, 4, 1);  // held by its chunk only
  const boost::shared_ptr<CDrawList> redList = manager()->mOpaqueLists.at(0);
  EXPECT_TRUE(manager()->remove(red));
  manager()->add(red);
  ASSERT_EQ(2u, lists());
  EXPECT_EQ(redList, manager()->mOpaqueLists[0]);
  EXPECT_TRUE(manager()->remove(green));
  EXPECT_EQ(2u, lists());
  green.reset();
  ASSERT_EQ(1u, lists());
  EXPECT_EQ(redList, manager()->mOpaqueLists[0]);

  auto bare = Add(boost::shared_ptr<CTexture>(), 0, 0, 4, 4, 1);
  EXPECT_TRUE(texturetest::Asserted("CTexturedDrawList::add adding item with no TextureId"));
  auto blue = Add(SolidTexture({0, 0, 255, 255}, false), 0, 0, 4, 4, 1);
  EXPECT_EQ(3u, lists());
  EXPECT_TRUE(manager()->remove(bare));
  EXPECT_EQ(2u, lists());
  EXPECT_TRUE(manager()->remove(blue));  // blue was not taken by the bare list

  Add(SolidTexture({0, 0, 255, 128}, true), 0, 0, 4, 4, 2);
  red.reset();
  blue.reset();
  manager()->deleteAll();
  EXPECT_EQ(0u, lists());
}

TEST_F(DrawManager, RemoveListSwapsTheLastIntoItsPlace) {
  std::vector<boost::shared_ptr<CDrawList>> lists;
  for (int i = 0; i < 3; ++i) {
    lists.push_back(QuadChunk({}, 0, 0, 1, 1)->createDrawList());
    lists.back()->mHasAlpha = true;
    manager()->addList(lists.back());
  }
  EXPECT_TRUE(manager()->removeList(lists[1]));
  ASSERT_EQ(2u, manager()->mAlphaLists.size());
  EXPECT_EQ(lists[0], manager()->mAlphaLists[0]);
  EXPECT_EQ(lists[2], manager()->mAlphaLists[1]);
  EXPECT_FALSE(manager()->removeList(lists[1]));
  EXPECT_FALSE(manager()->removeList(QuadChunk({}, 0, 0, 1, 1)->createDrawList()));
}

TEST_F(DrawManager, DeleteAllFreesEveryElementForANewAdd) {
  auto red = SolidTexture({255, 0, 0, 255}, false);
  auto e = Add(red, 0, 0, 8, 8, 1);
  auto a = Add(SolidTexture({0, 0, 255, 128}, true), 0, 0, 8, 8, 2);
  drawtest::DrawFrame();
  manager()->deleteAll();
  EXPECT_TRUE(manager()->mOpaqueLists.empty());
  EXPECT_TRUE(manager()->mAlphaLists.empty());
  EXPECT_EQ(0, drawtest::CountFrame().draws());
  manager()->add(e);
  EXPECT_EQ(1u, manager()->mOpaqueLists.size());
  EXPECT_EQ((Rgba{255, 0, 0, 255}), drawtest::DrawFrame().At(4, 4));
}
