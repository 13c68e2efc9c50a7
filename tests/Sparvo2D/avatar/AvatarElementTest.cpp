// Avatar pieces: the quad of a small costume at two levels, the picture it draws on Mesa,
// and rebuilding when the piece or the costume changes.
#include <gtest/gtest.h>

#include <Sparvo2D/Avatar2DElement.h>
#include <Sparvo2D/CDrawManager.h>
#include "DeviceRootEnvironment.h"
#include "actor/ActorTestSupport.h"
#include "avatar/CostumeTestSupport.h"
#include "draw/DrawTestSupport.h"
#include "scene/DsetWriter.h"
#include "texture/TextureTestSupport.h"

namespace {

const std::string kPieceDir = "/PX/Bulk/Piece/";
// kPieceBlack, with alpha 254, is what the draw tests expect wherever no piece covers the screen.
const gltest::Rgba kPieceRed{255, 0, 0, 255}, kPieceGreen{0, 255, 0, 255}, kMagenta{255, 0, 255, 255},
    kCyan{0, 255, 255, 255}, kPieceBlack{0, 0, 0, 254};

// Columns left of 20 red, the rest green; rows from 40 down add blue.
gltest::Rgba Texel(int column, int row) {
  gltest::Rgba p = column < 20 ? kPieceRed : kPieceGreen;
  if (row >= 40) p.b = 255;
  return p;
}

class AvatarPiece : public testing::Test {
 protected:
  // Both levels, 100 and 200, give arm/left the same rectangle (10, 20, 30, 60) and registration
  // point (20, 60); only level 200 adds leg/long.
  void SetUp() override {
    texturetest::InitContext();
    costumetest::WritePicture(kPieceDir + "piece.png", 64, 64, Texel);
    dsettest::CostumeDesc d;
    for (int size : {100, 200})
      d.levels.push_back({size, "piece.png", {{"arm", {{"left", {10, 20, 30, 60}, {20, 60}}}}}});
    d.levels[1].components.push_back({"leg", {{"long", {0, 0, 64, 64}, {0, 0}}}});
    pxtest::WriteFile(kPieceDir + "costume.json", dsettest::CostumeJson(d));
    costume.addFromJson(kPieceDir + "costume.json", nullptr, 0);
  }
  AvatarCostume costume;
};

void ExpectVect(double x, double y, tFixed gx, tFixed gy) {
  EXPECT_EQ(x, gx.toReal());
  EXPECT_EQ(y, gy.toReal());
}

}  // namespace

// At level 100 the scale is 1, and at 200 it is 0.5. Picture row r becomes y = 64 - r, so rows 20
// and 60 give y 44 and 4, and the registration row 60 gives 4. Texture coordinates are pixel over
// 64: 10/64 = 0.15625 and 60/64 = 0.9375.
TEST_F(AvatarPiece, QuadOfAnArmAtTwoScales) {
  const struct {
    int lod;
    double s;
  } cases[] = {{100, 1.0}, {200, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lod);
    costume.setLOD(c.lod);
    boost::shared_ptr<Avatar2DPiece> piece(new Avatar2DPiece("arm", "left", &costume));
    ASSERT_EQ(1u, piece->getChunks().size());
    auto* quad = dynamic_cast<CTexturedChunk*>(piece->getChunks()[0].get());
    ASSERT_TRUE(quad);
    // Two triangles over four corners, sharing vertices 1 and 2.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), quad->mIndices);
    ExpectVect(10 * c.s, 44 * c.s, quad->mVertices[0].x, quad->mVertices[0].y);
    ExpectVect(30 * c.s, 44 * c.s, quad->mVertices[1].x, quad->mVertices[1].y);
    ExpectVect(10 * c.s, 4 * c.s, quad->mVertices[2].x, quad->mVertices[2].y);
    ExpectVect(30 * c.s, 4 * c.s, quad->mVertices[3].x, quad->mVertices[3].y);
    ExpectVect(20 * c.s, 4 * c.s, piece->getReg().x, piece->getReg().y);
    ExpectVect(0.15625, 0.3125, quad->mTexCoords[0].x, quad->mTexCoords[0].y);
    ExpectVect(0.46875, 0.3125, quad->mTexCoords[1].x, quad->mTexCoords[1].y);
    ExpectVect(0.15625, 0.9375, quad->mTexCoords[2].x, quad->mTexCoords[2].y);
    ExpectVect(0.46875, 0.9375, quad->mTexCoords[3].x, quad->mTexCoords[3].y);
  }
}

TEST_F(AvatarPiece, DrawnUprightAtItsRegistrationPoint) {
  costume.setLOD(100);
  boost::shared_ptr<Avatar2DPiece> piece(new Avatar2DPiece("arm", "left", &costume));
  // moveTo places the registration point (20, 4); it lands at (32, 4), so the 20-wide rectangle
  // shifts by 12 in x.
  piece->moveTo(tVect2{tFixed::FromInt(32), tFixed::FromInt(4)});  // the piece spans x 22..42, y 4..44
  CDrawManager::Instance()->add(piece);
  const gltest::Image frame = drawtest::DrawFrame();
  gltest::WritePNG(frame, gltest::ScreenPath("AvatarPiece_arm"));
  // Screen x 22 to 32 shows picture columns 10 to 19 and x 32 to 42 shows 20 to 29; (20, 20) lies
  // left of the piece and (30, 46) above it, so both show background.
  EXPECT_EQ(kPieceRed, frame.At(27, 35));  // image rows 20..40, columns 10..20
  EXPECT_EQ(kPieceGreen, frame.At(37, 35));
  EXPECT_EQ(kMagenta, frame.At(27, 10));  // rows 40..60 are at the bottom
  EXPECT_EQ(kCyan, frame.At(37, 10));
  EXPECT_EQ(kPieceBlack, frame.At(20, 20));
  EXPECT_EQ(kPieceBlack, frame.At(30, 46));
}

// FiledFor counts what the draw manager holds for the piece, which must follow every rebuild: an
// unknown component empties both the chunks and that filing, and a known one refiles the new
// chunk.
TEST_F(AvatarPiece, RebuildsWhenThePieceChanges) {
  boost::shared_ptr<Avatar2DPiece> early(new Avatar2DPiece);
  early->setPiece("arm", "left");
  EXPECT_TRUE(early->getChunks().empty());  // no costume yet

  costume.setLOD(200);
  boost::shared_ptr<Avatar2DPiece> piece(new Avatar2DPiece("arm", "left", &costume));
  CDrawManager::Instance()->add(piece);
  EXPECT_EQ(1, actortest::FiledFor(piece).entries);
  piece->setPiece("tail", "long");
  EXPECT_TRUE(piece->getChunks().empty());
  EXPECT_EQ(0, actortest::FiledFor(piece).entries);
  piece->setPiece("leg", "long");
  ASSERT_EQ(1u, piece->getChunks().size());
  EXPECT_EQ(1, actortest::FiledFor(piece).entries);
  EXPECT_EQ(piece->getChunks()[0], actortest::FiledFor(piece).chunks[0]);
  // A costume change reaches the piece only through another setCostume.
  costume.setLOD(100);
  // Leg/long is 64 wide, and level 200's scale of 0.5 gives 32; setLOD alone does not rebuild it.
  EXPECT_EQ(32.0, piece->getChunks()[0]->mVertices[1].x.toReal());
  piece->setCostume(&costume);
  EXPECT_EQ(32.0, piece->getChunks()[0]->mVertices[1].x.toReal());  // "leg" exists only at 200
  piece->setPiece("arm", "left");
  // Arm/left at level 100 and scale 1 ends at x 30.
  EXPECT_EQ(30.0, piece->getChunks()[0]->mVertices[1].x.toReal());
}
