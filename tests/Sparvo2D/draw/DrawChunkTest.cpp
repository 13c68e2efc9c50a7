// Draw chunks: the alpha decision from the texture format, which chunks can merge, merging
// with the triangles re-sorted by depth, and copies that leave their source alone.
#include <gtest/gtest.h>

#include <Sparvo2D/CDrawManager.h>
#include "draw/DrawTestSupport.h"

using drawtest::QuadChunk;

namespace {

// An 8 x 8 texture built from an image info alone, with no pixels, so the format rules can be
// checked without drawing.
boost::shared_ptr<CTexture> RamTexture(uint32_t palType, uint32_t pixelFormat) {
  tImageInfo info{palType, pixelFormat, 8, 8};
  return boost::shared_ptr<CTexture>(new CTexture(info, true));
}

// A chunk of another kind.
class OtherChunk : public CDrawChunk {
 public:
  boost::shared_ptr<CDrawList> createDrawList() override { return {}; }
  bool canMerge(boost::shared_ptr<CGraphicElement>, boost::shared_ptr<CDrawChunk>) const override { return false; }
  boost::shared_ptr<CDrawChunk> createMergedChunk(boost::shared_ptr<CGraphicElement>,
                                                  boost::shared_ptr<CDrawChunk>) const override {
    return {};
  }
  boost::shared_ptr<CDrawChunk> createTransformedChunk(boost::shared_ptr<CGraphicElement>) const override { return {}; }
  void merge(boost::shared_ptr<CGraphicElement>, boost::shared_ptr<CDrawChunk>) override {}
};

}  // namespace

TEST(DrawChunk, AlphaComesFromTheTexturesInternalFormat) {
  // Unpaletted RGBA formats have alpha. PAL_PALETTE8 and PAL_PALETTE4 follow their entry format.
  // PAL_PALETTE1 has no alpha even with RGBA8888 entries.
  struct Case {
    uint32_t palType, pixelFormat;
    bool alpha;
  } cases[] = {
      {PAL_NONE, PF_RGBA8888, true},    {PAL_NONE, PF_RGBA4444, true},     {PAL_NONE, PF_RGB888, false},
      {PAL_NONE, PF_RGB565, false},     {PAL_PALETTE8, PF_RGBA4444, true}, {PAL_PALETTE4, PF_RGBA8888, true},
      {PAL_PALETTE8, PF_RGB565, false}, {PAL_PALETTE4, PF_RGB888, false},  {PAL_PALETTE1, PF_RGBA8888, false},
  };
  for (const Case& c : cases) {
    // A fresh chunk each round, sized for 4 vertices and 6 indices, so no flag carries over
    // between cases.
    CTexturedChunk chunk(4, 6);
    chunk.setTexture(RamTexture(c.palType, c.pixelFormat));
    EXPECT_EQ(c.alpha, chunk.mHasAlpha) << c.palType << "/" << c.pixelFormat;
    // The two-argument form takes the flag as given.
    chunk.setTexture(RamTexture(c.palType, c.pixelFormat), !c.alpha);
    EXPECT_EQ(!c.alpha, chunk.mHasAlpha);
  }
}

TEST(DrawChunk, WhichChunksMerge) {
  auto texture = RamTexture(PAL_NONE, PF_RGB888);
  auto same = QuadChunk(texture, 0, 0, 4, 4, 1);
  auto twin = QuadChunk(RamTexture(PAL_NONE, PF_RGB888), 0, 0, 4, 4, 1);  // same image, other object
  auto opaque = QuadChunk(texture, 0, 0, 4, 4, 3);
  // Merging needs the same texture object. twin has equal pixels but another object, so it is
  // refused. Opaque chunks accept an empty element.
  EXPECT_TRUE(opaque->canMerge({}, same));
  EXPECT_FALSE(opaque->canMerge({}, twin));
  EXPECT_FALSE(opaque->canMerge({}, boost::shared_ptr<CDrawChunk>(new OtherChunk)));

  // Blended chunks merge only where this chunk's z is the other's z plus the element's z.
  auto alpha = QuadChunk(texture, 0, 0, 4, 4, 3);
  alpha->mHasAlpha = true;
  auto element = drawtest::Element(same);
  // At element z 2, alpha's z 3 equals same's 1 plus 2, so they merge. At z 1 the sum is 2 and
  // they do not. A null element gives no z to add and is refused.
  element->moveTo(tVect3{tFixed(), tFixed(), tFixed::FromInt(2)});
  EXPECT_TRUE(alpha->canMerge(element, same));
  element->moveTo(tVect3{tFixed(), tFixed(), tFixed::FromInt(1)});
  EXPECT_FALSE(alpha->canMerge(element, same));
  EXPECT_FALSE(alpha->canMerge({}, same));
}

TEST(DrawChunk, MergeAppendsPlacedVerticesAndSortsTrianglesByDepth) {
  for (bool alpha : {false, true}) {
    auto texture = RamTexture(PAL_NONE, PF_RGB888);
    auto base = QuadChunk(texture, 0, 0, 4, 4, 2);
    base->mHasAlpha = alpha;
    auto other = QuadChunk(texture, 0, 0, 4, 4, 1);
    auto element = drawtest::Element(other);
    element->moveTo(tVect3{tFixed::FromInt(10), tFixed(), tFixed::FromInt(2)});  // other's triangles at 3

    // A new chunk is built and base keeps its own four vertices and six indices.
    auto merged = boost::dynamic_pointer_cast<CTexturedChunk>(base->createMergedChunk(element, other));
    ASSERT_TRUE(merged);
    EXPECT_EQ(4u, base->mVertices.size());
    EXPECT_EQ(6u, base->mIndices.size());
    ASSERT_EQ(8u, merged->mVertices.size());
    ASSERT_EQ(12u, merged->mIndices.size());
    // Other's vertices follow base's four, so its vertex 2 is merged vertex 6: x moves from 0 to
    // 10 and z from 1 to 3.
    EXPECT_EQ(tFixed::FromInt(10), merged->mVertices[6].x);
    EXPECT_EQ(tFixed::FromInt(3), merged->mVertices[6].z);
    // Texture coordinates are copied unmoved. Both quads cover the same texture part, so merged 7
    // equals base's 3.
    EXPECT_EQ(base->mTexCoords[3].x, merged->mTexCoords[7].x);
    // Nearest first for opaque chunks, farthest first for blended ones.
    const std::vector<uint16_t> near = {4, 5, 6, 6, 5, 7}, far = {0, 1, 2, 2, 1, 3};
    const std::vector<uint16_t> first(merged->mIndices.begin(), merged->mIndices.begin() + 6);
    std::vector<uint16_t> firstSorted = first;
    // The first six indices are compared as sorted sets, so vertex order within triangles is left
    // free.
    std::sort(firstSorted.begin(), firstSorted.end());
    std::vector<uint16_t> want = alpha ? far : near;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, firstSorted) << (alpha ? "alpha" : "opaque");
  }
}

TEST(DrawChunk, TransformedCopyLeavesItsSourceAlone) {
  auto texture = RamTexture(PAL_NONE, PF_RGB888);
  auto chunk = QuadChunk(texture, 0, 0, 4, 4);
  auto element = drawtest::Element(chunk);
  element->moveTo(tVect2{tFixed::FromInt(5), tFixed::FromInt(7)});
  // Vertex 2 of the 0..4 quad is at the origin, so a move by (5, 7) puts it at exactly (5, 7).
  auto moved = boost::dynamic_pointer_cast<CTexturedChunk>(chunk->createTransformedChunk(element));
  EXPECT_EQ(tFixed::FromInt(5), moved->mVertices[2].x);
  EXPECT_EQ(tFixed::FromInt(7), moved->mVertices[2].y);
  // The source vertex keeps x 0, and the copy holds the same texture object.
  EXPECT_EQ(tFixed(), chunk->mVertices[2].x);
  EXPECT_EQ(texture, moved->mTexture);
}
