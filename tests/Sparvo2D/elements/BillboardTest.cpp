// Billboards on Mesa: the quad made from a PNG or a sheet picture, sub-rectangles, copy on
// write, the draw-manager protocol, and immediate drawing with a tint, read back as pixels.
#include <gtest/gtest.h>

#include <Sparvo2D/CBillboard.h>
#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CTextureSheet.h>
#include <Sparvo2D/CTexturedDrawList.h>
#include "DeviceRootEnvironment.h"
#include "draw/DrawTestSupport.h"
#include "texture/TextureTestSupport.h"

using gltest::Rgba;

namespace {

// Fixed-point shorthand for the billboard sizes.
tFixed BoardFixed(double v) { return tFixed::FromReal(v); }

class Billboard : public testing::Test {
 protected:
  void SetUp() override {
    // Widths and heights are the last two numbers; sheet.json names one 32 x 32 picture, star, at
    // the corner of sheet.png, with its registration point at (16, 16).
    ASSERT_TRUE(texturetest::MakePNGs({{"wide.png", 2, 8, 128, 64},
                                       {"small.png", 2, 8, 64, 32},
                                       {"frame.png", 2, 8, texturetest::kSurfaceWidth, texturetest::kSurfaceHeight},
                                       {"sheet.png", 2, 8, 256, 256}}));
    pxtest::WriteFile(texturetest::Folder() + "sheet.json",
                      R"({"ImageData": [{"Bitmap": "sheet.png", "Images": [
                           {"Name": "star", "P1": [0, 0], "P2": [32, 32], "RegPoint": [16, 16]}]}]})");
    texturetest::InitContext();
  }
  static Glib::ustring Path(const std::string& file) { return texturetest::Folder() + file; }
  // The billboard's first chunk, taken as a textured quad.
  static CTexturedChunk& Quad(CBillboard& b) { return static_cast<CTexturedChunk&>(*b.getChunks()[0]); }
  // Vertices x, y and texture coordinates s, t of the four corners, as reals.
  static std::vector<double> Corners(CBillboard& b) {
    std::vector<double> out;
    for (int i = 0; i < 4; ++i)
      for (tFixed v :
           {Quad(b).mVertices[i].x, Quad(b).mVertices[i].y, Quad(b).mTexCoords[i].x, Quad(b).mTexCoords[i].y})
        out.push_back(v.toReal());
    return out;
  }
};

Rgba BoardTexel(int column, int row) {
  const Rgba s = texturetest::Sample(column, row);
  return Rgba{s.r, s.g, s.b, 255};
}

}  // namespace

TEST_F(Billboard, MadeFromAFileName) {
  CBillboard b(Path("wide.png"), false);
  EXPECT_EQ(BoardFixed(128), b.mWidth);
  EXPECT_EQ(BoardFixed(64), b.mHeight);
  // Same layout as drawtest::QuadChunk: the top corners (y = 64) get t = 0 and the bottom corners
  // t = 1.
  EXPECT_EQ((std::vector<double>{0, 64, 0, 0, 128, 64, 1, 0, 0, 0, 0, 1, 128, 0, 1, 1}), Corners(b));
  EXPECT_FALSE(b.getVisibility());
  EXPECT_FALSE(Quad(b).mHasAlpha);

  CBillboard again(Path("wide.png"), true);
  // Both billboards of wide.png get the same texture object; a default-constructed billboard has
  // texture id 0.
  EXPECT_EQ(b.getTexture(), again.getTexture());
  EXPECT_NE(0u, again.getTextureId());
  EXPECT_EQ(0u, CBillboard().getTextureId());
}

TEST_F(Billboard, SubRectanglesAndSheetPictures) {
  CBillboard b(Path("small.png"), true);
  // The pixel rectangle becomes texture coordinates: 16 / 64 = .25, 48 / 64 = .75, 8 / 32 = .25,
  // 24 / 32 = .75; the quad becomes 32 x 16 at those pixel positions.
  b.setTextureCoords(BoardFixed(16), BoardFixed(8), BoardFixed(48), BoardFixed(24));
  EXPECT_EQ((std::vector<double>{16, 24, .25, .25, 48, 24, .75, .25, 16, 8, .25, .75, 48, 8, .75, .75}), Corners(b));

  // Arguments go left, top, right, bottom; the texture coordinates stay as set before.
  b.setVertices(BoardFixed(-10), BoardFixed(10), BoardFixed(10), BoardFixed(-10));
  EXPECT_EQ((std::vector<double>{-10, 10, .25, .25, 10, 10, .75, .25, -10, -10, .25, .75, 10, -10, .75, .75}),
            Corners(b));

  CTextureSheet sheet(Path("sheet.json"));
  CBillboard star("star", &sheet, true);
  // Coordinates within the sheet divide by 256, so 32 pixels give .125.
  EXPECT_EQ((std::vector<double>{-16, 48, 0, 0, 16, 48, .125, 0, -16, 16, 0, .125, 16, 16, .125, .125}), Corners(star));
  const std::vector<double> before = Corners(star);
  // An unknown picture name returns false and leaves the quad as it was.
  EXPECT_FALSE(star.loadTexture("moon", &sheet));
  EXPECT_EQ(before, Corners(star));
}

TEST_F(Billboard, ChangesNeverReachACopysQuad) {
  boost::shared_ptr<CBillboard> source(new CBillboard(Path("small.png"), true));
  boost::shared_ptr<CBillboard> copy(new CBillboard(*source));
  // A copy shares the source's chunk until one of them changes it.
  EXPECT_EQ(source->getChunks()[0], copy->getChunks()[0]);
  copy->setVertices(BoardFixed(0), BoardFixed(4), BoardFixed(4), BoardFixed(0));
  EXPECT_NE(source->getChunks()[0], copy->getChunks()[0]);
  // Index 4 is corner 1's x, still small.png's width 64.
  EXPECT_EQ(64, Corners(*source)[4]);

  // Draw-managed: the new chunk replaces the old in the lists.
  CDrawManager::Instance()->add(source);
  const boost::shared_ptr<CDrawChunk> filed = source->getChunks()[0];
  // The managed source gets a new chunk, and the list's only entry must move to it.
  source->setTextureCoords(BoardFixed(0), BoardFixed(0), BoardFixed(32), BoardFixed(16));
  auto list = boost::dynamic_pointer_cast<CTexturedDrawList>(CDrawManager::Instance()->mOpaqueLists.at(0));
  ASSERT_EQ(1u, list->mEntries.size());
  EXPECT_EQ(source->getChunks()[0], list->mEntries.front().chunk);
  EXPECT_NE(filed, list->mEntries.front().chunk);
}

TEST_F(Billboard, BatchedAndImmediateDrawingShowTheImageUpright) {
  boost::shared_ptr<CBillboard> b(new CBillboard(Path("frame.png"), true));
  CDrawManager::Instance()->add(b);
  const gltest::Image batched = drawtest::DrawFrame();
  gltest::WritePNG(batched, gltest::ScreenPath("Billboard_batched"));
  // frame.png fills the surface, so every pixel is compared to the texel BoardTexel gives for it,
  // with alpha 255.
  texturetest::ExpectEveryPixel(batched, texturetest::kSurfaceWidth, texturetest::kSurfaceHeight, BoardTexel);
  CDrawManager::Instance()->remove(b);

  // A tint multiplies the texels.
  CGraphics2D::Instance()->clearBuffer();
  // Blending off, so the read-back pixels are the tinted texels.
  glDisable(GL_BLEND);
  tColor half{128, 255, 0, 255};
  b->draw(&half);
  const gltest::Image tinted = gltest::ReadFrame();
  // Frame pixel (5, 10) shows image row 47 - 10, the two counting rows from opposite ends.
  const Rgba t = texturetest::Sample(5, 47 - 10);
  const Rgba got = tinted.At(5, 10);
  // Red is scaled by 128 / 255, within 1 for rounding; green is kept at 255 and blue cleared.
  EXPECT_NEAR(t.r * 128 / 255, got.r, 1);
  EXPECT_EQ(t.g, got.g);
  EXPECT_EQ(0, got.b);

  // Without a texture nothing is drawn, although the size is kept.
  b->clearTexture();
  // clearTexture keeps the size, but draw then makes no GL draw calls.
  EXPECT_EQ(BoardFixed(texturetest::kSurfaceWidth), b->mWidth);
  gltest::ResetCalls();
  b->draw(nullptr);
  EXPECT_EQ(0, gltest::Calls().draws());
}
