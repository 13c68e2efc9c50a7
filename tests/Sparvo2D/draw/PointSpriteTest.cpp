// Point sprites on Mesa: which chunks a list takes, the point size, hiding and showing
// without re-specifying the buffer, the alpha protocol's ranges, and CGraphicPoints drawn
// with the point-sprite extension and read back.
#include <gtest/gtest.h>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CGraphicPoints.h>
#include <Sparvo2D/CTextureManager.h>
#include "draw/DrawTestSupport.h"
#include "texture/TextureTestSupport.h"

using gltest::Rgba;

namespace {

// Fixed-point shorthand for the point coordinates below.
tFixed PointFixed(double v) { return tFixed::FromReal(v); }

class PointSprites : public testing::Test {
 protected:
  void SetUp() override {
    // The last two numbers of each PNG are width and height: sprite.png is 8 x 8 and wide.png is
    // 32 x 4. The context is initialised after the files exist.
    ASSERT_TRUE(texturetest::MakePNGs({{"sprite.png", 2, 8, 8, 8}, {"wide.png", 2, 8, 32, 4}}));
    texturetest::InitContext();
  }
  static Glib::ustring Path(const char* file) { return texturetest::Folder() + file; }
  // The texture comes from the texture manager, so two chunks loading the same file share one
  // texture, which a list checks on add.
  static boost::shared_ptr<CPointSpriteChunk> Points(const char* file, std::vector<tVect3> points) {
    boost::shared_ptr<CPointSpriteChunk> chunk(new CPointSpriteChunk());
    chunk->mTexture = CTextureManager::Instance()->load(Path(file), true, false, false);
    chunk->mVertices = std::move(points);
    return chunk;
  }
  static boost::shared_ptr<drawtest::ChunkElement> Element(boost::shared_ptr<CDrawChunk> chunk) {
    return drawtest::Element(chunk);
  }
};

}  // namespace

// The list is created from the first chunk but filled only by add: a textured quad is refused, and
// the first point chunk is accepted.
TEST_F(PointSprites, ListTakesOneTextureAndItsWidthAsPointSize) {
  auto first = Points("wide.png", {{PointFixed(1), PointFixed(1), PointFixed(0)}});
  boost::shared_ptr<CDrawList> list = first->createDrawList();
  auto* points = static_cast<CPointSpriteDrawList*>(list.get());
  auto quad = drawtest::QuadChunk(drawtest::SolidTexture({1, 2, 3, 255}, false), 0, 0, 1, 1);
  EXPECT_FALSE(list->add(Element(quad), quad));
  EXPECT_TRUE(list->add(Element(first), first));
  // 0x200000 is 32 in 16.16 fixed point, the width of wide.png.
  EXPECT_EQ(0x200000, points->mPointSize.raw());
  auto same = Points("wide.png", {{PointFixed(2), PointFixed(2), PointFixed(0)}});
  EXPECT_TRUE(list->add(Element(same), same));
  auto other = Points("sprite.png", {{PointFixed(3), PointFixed(3), PointFixed(0)}});
  EXPECT_FALSE(list->add(Element(other), other));
  // Only first and same were accepted, one vertex each.
  EXPECT_EQ(2, list->mVertexCount);

  // Clearing keeps the texture: another one is still refused.
  list->clear();
  EXPECT_TRUE(list->empty());
  EXPECT_FALSE(list->add(Element(other), other));
  // Removing a chunk that was never filed reports false.
  EXPECT_FALSE(list->remove(Element(other), other));
}

TEST_F(PointSprites, HideAndShowKeepTheBuffer) {
  std::vector<boost::shared_ptr<drawtest::ChunkElement>> elements;
  // Three one-point chunks with the same texture at x = 10, 30, 50 share one list, so the frame
  // needs one upload and one draw.
  for (int i = 0; i < 3; ++i) {
    elements.push_back(Element(Points("sprite.png", {{PointFixed(10 + 20 * i), PointFixed(20), PointFixed(1)}})));
    CDrawManager::Instance()->add(elements.back());
  }
  gltest::GLCalls calls = drawtest::CountFrame();
  EXPECT_EQ(1, calls.bufferData);
  EXPECT_EQ(1, calls.drawArrays);
  // Hiding the middle element must not upload the buffer again, yet its sprite disappears from the
  // next frame.
  elements[1]->setVisibility(false);
  calls = drawtest::CountFrame();
  EXPECT_EQ(0, calls.bufferData);
  // The pixel value the cleared buffer reads back as.
  const Rgba clear{0, 0, 0, 254};
  gltest::Image frame = drawtest::DrawFrame();
  EXPECT_NE(clear, frame.At(10, 20));
  EXPECT_EQ(clear, frame.At(30, 20));
  EXPECT_NE(clear, frame.At(50, 20));
  elements[1]->setVisibility(true);
  calls = drawtest::CountFrame();
  EXPECT_EQ(0, calls.bufferData);
  EXPECT_NE(clear, drawtest::DrawFrame().At(30, 20));
}

// Three chunks of two points each, at depths 2, 1 and 1.
TEST_F(PointSprites, AlphaRangesFollowDepthNeverBackwards) {
  auto list = Points("sprite.png", {})->createDrawList();
  // Added farthest last, so that the buffer order must change for the ranges.
  for (double z : {2.0, 1.0, 1.0}) {
    auto chunk = Points("sprite.png", {{PointFixed(10), PointFixed(10), PointFixed(z)},
                                       {PointFixed(20), PointFixed(10), PointFixed(z)}});
    ASSERT_TRUE(list->add(Element(chunk), chunk));
  }
  // An empty list reports 0x7FFFFFFF from prepareAlphaDraw, meaning no depth is left to draw.
  EXPECT_EQ(0x7FFFFFFF, Points("sprite.png", {})->createDrawList()->prepareAlphaDraw());
  gltest::ResetCalls();
  // The nearest depth comes first: prepareAlphaDraw returns 1, drawZDepth(1) draws the two depth-1
  // chunks in one call and returns the next depth, 2, and drawZDepth(2) draws the rest and returns
  // 0x7FFFFFFF.
  EXPECT_EQ(ONE_X.raw(), list->prepareAlphaDraw());
  EXPECT_EQ(PointFixed(2).raw(), list->drawZDepth(ONE_X.raw()));
  EXPECT_EQ(1, gltest::Calls().drawArrays);
  EXPECT_EQ(0x7FFFFFFF, list->drawZDepth(PointFixed(2).raw()));
  EXPECT_EQ(2, gltest::Calls().drawArrays);
  auto* points = static_cast<CPointSpriteDrawList*>(list.get());
  // The third visible entry starts after the four vertices of the two other chunks.
  EXPECT_EQ(4, points->mVisibleEntries[2]->vertexOffset);
}

TEST_F(PointSprites, GraphicPointsDrawUprightSpritesAndRefileOnChange) {
  boost::shared_ptr<CGraphicPoints> cloud(new CGraphicPoints(3, Path("sprite.png")));
  cloud->setVertexN(0, tVect3{PointFixed(12), PointFixed(12), PointFixed(1)});
  cloud->setVertexN(1, tVect3{PointFixed(32), PointFixed(24), PointFixed(1)});
  cloud->setVertexN(2, tVect3{PointFixed(3), PointFixed(3), PointFixed(0)});
  // moveVertexNBy adds the offset: (3, 3) + (1, 2) = (4, 5).
  cloud->moveVertexNBy(2, tVect3{PointFixed(1), PointFixed(2), PointFixed(0)});
  EXPECT_EQ(PointFixed(4), cloud->getVertexN(2).x);
  EXPECT_EQ(PointFixed(5), cloud->getVertexN(2).y);
  CDrawManager::Instance()->add(cloud);
  const gltest::Image frame = drawtest::DrawFrame();
  gltest::WritePNG(frame, gltest::ScreenPath("PointSprites"));
  // An 8-pixel sprite centred on (12, 12): texel (0, 0) of the image at its top-left.
  const Rgba topLeft = texturetest::Sample(0, 0), bottomRight = texturetest::Sample(7, 7);
  // The sprite spans x and y 8 to 15 with higher frame y nearer the top, so (8, 15) shows texel
  // (0, 0) and (15, 8) shows texel (7, 7); the second sprite, centred on (32, 24), has its
  // top-left at (28, 27).
  EXPECT_EQ((Rgba{topLeft.r, topLeft.g, topLeft.b, 255}), frame.At(8, 15));
  EXPECT_EQ((Rgba{bottomRight.r, bottomRight.g, bottomRight.b, 255}), frame.At(15, 8));
  EXPECT_EQ((Rgba{topLeft.r, topLeft.g, topLeft.b, 255}), frame.At(28, 27));

  // Changes replace the chunk: one entry for the element, in the list of the new texture.
  cloud->setNumberVertices(1);
  EXPECT_EQ(PointFixed(12), cloud->getVertexN(0).x);
  cloud->loadTexture(Path("wide.png"));
  size_t entries = 0;
  // The cast assumes each opaque list is a point-sprite list; exactly one entry is expected,
  // holding the cloud's current chunk with wide.png's 32-pixel point size.
  for (const auto& list : CDrawManager::Instance()->mOpaqueLists) {
    auto* points = static_cast<CPointSpriteDrawList*>(list.get());
    for (const auto& e : points->mVisibleEntries) {
      ++entries;
      EXPECT_EQ(cloud->getChunks()[0], e->chunk);
      EXPECT_EQ(0x200000, points->mPointSize.raw());
    }
  }
  EXPECT_EQ(1u, entries);
}
