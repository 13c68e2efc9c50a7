// Graphic elements: transform operations and their lazy matrix, alpha arithmetic, copies and
// assignment, and immediate drawing through pushTransform matching the batched path on Mesa.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CTexturedDrawList.h>
#include "draw/DrawTestSupport.h"
#include "texture/TextureTestSupport.h"

using drawtest::Element;
using drawtest::QuadChunk;
using drawtest::SolidTexture;

namespace {

class GraphicElement : public testing::Test {
 protected:
  void SetUp() override { texturetest::InitContext(); }
};

// Entries in the textured list owning the chunk; 0 when no list owns it or the owner is not a
// textured list.
size_t EntriesOf(const boost::shared_ptr<CTexturedChunk>& chunk) {
  auto list = boost::dynamic_pointer_cast<CTexturedDrawList>(chunk->mOwnerList.lock());
  return list ? list->mEntries.size() : 0;
}

}  // namespace

TEST(GraphicElementOps, RotationIsNeverNormalisedAndTheMatrixFollowsEveryChange) {
  CGraphicElement e;
  e.rotateTo(tFixed::FromInt(350));
  e.rotateBy(tFixed::FromInt(20));
  // 350 + 20 stays 370, never reduced to 10, yet the rotation part of the matrix equals that of 10
  // degrees.
  EXPECT_EQ(tFixed::FromInt(370), e.getRotation());
  CGraphicElement ten;
  ten.rotateTo(tFixed::FromInt(10));
  const tMatrix23 a = e.getMatrix(), b = ten.getMatrix();
  EXPECT_EQ(b.a, a.a);
  EXPECT_EQ(b.b, a.b);
  EXPECT_EQ(b.c, a.c);
  EXPECT_EQ(b.d, a.d);

  // A move after a first getMatrix() reaches the next one.
  e.moveTo(tVect3{tFixed::FromInt(5), tFixed::FromInt(6), tFixed::FromInt(2)});
  // The matrix is built lazily, so a move after a first getMatrix must still reach the next one;
  // tz carries z.
  EXPECT_EQ(tFixed::FromInt(5), e.getMatrix().tx);
  EXPECT_EQ(tFixed::FromInt(2), e.getMatrix().tz);
  // A 2D move keeps z at 2 and adds 1 to x: 5 + 1 = 6.
  e.moveBy(tVect2{tFixed::FromInt(1), tFixed::FromInt(1)});
  EXPECT_EQ(tFixed::FromInt(2), e.getZ());
  EXPECT_EQ(tFixed::FromInt(6), e.getMatrix().tx);
}

TEST(GraphicElementOps, AlphaByKeepsTheLowByteOfTheProduct) {
  struct Case {
    unsigned char start;
    tFixed factor;
    unsigned char want;
  } cases[] = {{200, ONE_POINT_FIVE_X, 44}, {255, ONE_HALF_X, 127}, {255, ONE_X, 255}, {10, tFixed(), 0}};
  for (const Case& c : cases) {
    CGraphicElement e;
    e.alphaTo(c.start);
    e.alphaBy(c.factor);
    EXPECT_EQ(c.want, e.getAlpha()) << int(c.start) << " x " << c.factor.toReal();
    // alphaBy leaves the colour channels, whose red starts at 255.
    EXPECT_EQ(255, e.getColor().r);
  }
}

TEST_F(GraphicElement, CopyOfAManagedElementIsFreeAndSharesTheChunks) {
  auto chunk = QuadChunk(SolidTexture({255, 0, 0, 255}, false), 0, 0, 8, 8);
  auto source = Element(chunk);
  source->moveTo(tVect2{tFixed::FromInt(3), tFixed::FromInt(4)});
  CDrawManager::Instance()->add(source);
  // The copy takes the chunks and matrix but is not managed, so the list still holds one entry.
  boost::shared_ptr<drawtest::ChunkElement> copy(new drawtest::ChunkElement(*source));
  EXPECT_EQ(chunk, copy->getChunks().at(0));
  EXPECT_EQ(tFixed::FromInt(3), copy->getMatrix().tx);
  EXPECT_EQ(1u, EntriesOf(chunk));
  // Not managed: adding it files its pair, removing the free copy does nothing.
  CDrawManager::Instance()->add(copy);
  EXPECT_EQ(2u, EntriesOf(chunk));

  *source = *source;
  EXPECT_EQ(2u, EntriesOf(chunk));
}

TEST_F(GraphicElement, AssigningToAManagedElementRefilesItsPairs) {
  auto red = QuadChunk(SolidTexture({255, 0, 0, 255}, false), 0, 0, 8, 8);
  auto green = QuadChunk(SolidTexture({0, 255, 0, 255}, false), 0, 0, 8, 8);
  auto target = Element(red);
  CDrawManager::Instance()->add(target);
  drawtest::ChunkElement other({green});
  other.moveTo(tVect2{tFixed::FromInt(20), tFixed::FromInt(20)});
  *target = other;
  EXPECT_EQ(0u, EntriesOf(red));
  EXPECT_EQ(1u, EntriesOf(green));
  const gltest::Image frame = drawtest::DrawFrame();
  // other was moved to (20, 20), so the 8 x 8 quad covers 20 to 28 and (4, 4) stays clear.
  EXPECT_EQ((gltest::Rgba{0, 255, 0, 255}), frame.At(24, 24));
  EXPECT_EQ((gltest::Rgba{0, 0, 0, 254}), frame.At(4, 4));
  // Still managed: a move reaches the list.
  target->moveTo(tVect2{tFixed::FromInt(40), tFixed::FromInt(4)});
  // The quad now covers x 40 to 48, y 4 to 12.
  EXPECT_EQ((gltest::Rgba{0, 255, 0, 255}), drawtest::DrawFrame().At(44, 8));
}

TEST_F(GraphicElement, ImmediateTransformDrawsWhatTheListsDraw) {
  auto chunk = QuadChunk(SolidTexture({255, 128, 0, 255}, false), 0, 0, 16, 8);
  auto e = Element(chunk);
  e->moveTo(tVect3{tFixed::FromInt(30), tFixed::FromInt(20), ONE_X});
  // The registration point is the centre of the 16 x 8 quad; scaling by 1.5 and .5 gives a 24 x 4
  // footprint.
  e->moveRegTo(tVect2{tFixed::FromInt(8), tFixed::FromInt(4)});
  e->rotateTo(tFixed::FromInt(30));
  e->scaleTo(tVect2{tFixed::FromReal(1.5), ONE_HALF_X});
  CDrawManager::Instance()->add(e);
  const gltest::Image batched = drawtest::DrawFrame();
  CDrawManager::Instance()->remove(e);

  CGraphics2D::Instance()->clearBuffer();
  // Immediate path: the chunk's two triangles are drawn from client arrays in GL_FIXED inside the
  // element's transform.
  e->pushTransform();
  glBindTexture(GL_TEXTURE_2D, chunk->mTextureId);
  glVertexPointer(3, GL_FIXED, 0, chunk->mVertices.data());
  glTexCoordPointer(2, GL_FIXED, 0, chunk->mTexCoords.data());
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, chunk->mIndices.data());
  e->popTransform();
  const gltest::Image immediate = gltest::ReadFrame();

  int covered = 0, differing = 0;
  // Red marks coverage; only red and green are compared between the two frames.
  for (size_t i = 0; i < batched.rgba.size(); i += 4) {
    covered += batched.rgba[i] == 255;
    // Fixed-point and GL float transforms may round an edge pixel differently.
    differing += batched.rgba[i] != immediate.rgba[i] || batched.rgba[i + 1] != immediate.rgba[i + 1];
  }
  EXPECT_GT(covered, 80);  // 24 x 4 pixels
  EXPECT_LE(differing, 6);
  // The registration point is the quad's centre, so the position (30, 20) shows the quad's colour.
  EXPECT_EQ((gltest::Rgba{255, 128, 0, 255}), immediate.At(30, 20));
}

TEST_F(GraphicElement, RegPointIsAYellowPointAndLeavesColourAndTexturingAsTheyWere) {
  CGraphicElement e;
  e.moveTo(tVect2{tFixed::FromInt(10), tFixed::FromInt(12)});
  e.moveRegTo(tVect2{tFixed::FromInt(100), tFixed::FromInt(100)});  // not applied to the mark
  e.setColor(tColor{1, 2, 3, 255});
  CGraphics2D::Instance()->clearBuffer();
  // A null colour draws the yellow mark, a given colour draws in that colour; the mark is at the
  // element's position, and 4 pixels away the buffer stays clear.
  e.drawRegPoint(tFixed::FromInt(3), nullptr);
  tColor blue{0, 0, 255, 255};
  e.moveTo(tVect2{tFixed::FromInt(40), tFixed::FromInt(12)});
  e.drawRegPoint(tFixed::FromInt(3), &blue);
  const gltest::Image frame = gltest::ReadFrame();
  EXPECT_EQ((gltest::Rgba{255, 255, 0, 255}), frame.At(10, 12));
  EXPECT_EQ((gltest::Rgba{0, 0, 255, 255}), frame.At(40, 12));
  EXPECT_EQ((gltest::Rgba{0, 0, 0, 254}), frame.At(14, 12));
  // The mark leaves the element's colour and the texturing state as they were.
  EXPECT_EQ(3, e.getColor().b);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}
