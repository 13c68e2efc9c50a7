// Avatar pieces: the quad of a costume piece, with the image's y axis turned upwards.
#include <Sparvo2D/Avatar2DElement.h>

#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CDrawManager.h>
#include <SparvoJSON/BaseUtils.h>

Avatar2DPiece::Avatar2DPiece() : mCostume(nullptr) {}

Avatar2DPiece::Avatar2DPiece(Glib::ustring component, Glib::ustring variation)
    : mCostume(nullptr), mComponentName(component), mVariationName(variation) {}

// mCostume is set to null first; setCostume then stores the costume and builds the quad.
Avatar2DPiece::Avatar2DPiece(Glib::ustring component, Glib::ustring variation, AvatarCostume* costume)
    : mCostume(nullptr), mComponentName(component), mVariationName(variation) {
  setCostume(costume);
}

Avatar2DPiece::~Avatar2DPiece() = default;

// The quad is rebuilt at once only when a costume is already set; otherwise the names wait for a
// later setCostume.
void Avatar2DPiece::setPiece(Glib::ustring component, Glib::ustring variation) {
  mComponentName = component;
  mVariationName = variation;
  if (mCostume) setCostume(mCostume);
}

void Avatar2DPiece::setCostume(AvatarCostume* costume) {
  mCostume = costume;
  if (!costume) return;
  // The old quad leaves the draw manager before mChunks is cleared, because only this call still
  // knows it. shared_from_this needs the piece to be owned by a shared pointer already.
  if (mDrawManaged && !mChunks.empty()) CDrawManager::Instance()->remove(shared_from_this(), mChunks[0]);
  const tAvatarTexturePiece piece = costume->getAvatarTexturePiece(mComponentName, mVariationName);
  mChunks.clear();
  // A piece with zero scale or no texture leaves the element with no chunks, so nothing is drawn.
  if (piece.scale == tFixed() || !piece.texture) return;
  const int w = piece.texture->mInfo.width, h = piece.texture->mInfo.height;
  BaseUtils::Instance()->Assert(w != 0 && h != 0, "Sparvo2D/Src/CAvatar2DPiece", 90,
                                "Avatar2DPiece::setCostume image size is zero\n");
  // This return keeps a zero width or height from reaching the texture-coordinate divisions below.
  if (w == 0 || h == 0) return;

  boost::shared_ptr<CTexturedChunk> quad(new CTexturedChunk(4, 6));
  // The quad is drawn as two triangles that share the edge from vertex 1 to vertex 2.
  quad->mIndices = {0, 1, 2, 2, 1, 3};
  quad->setTexture(piece.texture);
  const tFixed s = piece.scale, width = tFixed::FromInt(w), height = tFixed::FromInt(h);
  const tRect2& r = piece.rect;
  // The image's y runs downwards, so y is measured from the bottom. For example, a registration y
  // of 10 on a 64-high image at scale 0.5 gives (64 - 10) * 0.5 = 27.
  mReg = tVect2{piece.regPoint.x * s, (height - piece.regPoint.y) * s};
  mMatrixDirty = true;  // the new registration point must reach the next matrix
  // The vertices run top-left, top-right, bottom-left, bottom-right of the image rectangle. A rect
  // top of 0 on a 64-high image lands at y = 64 * s, the highest point.
  quad->mVertices = {{r.x1 * s, (height - r.y1) * s, tFixed()},
                     {r.x2 * s, (height - r.y1) * s, tFixed()},
                     {r.x1 * s, (height - r.y2) * s, tFixed()},
                     {r.x2 * s, (height - r.y2) * s, tFixed()}};
  // Texture coordinates are the rect divided by the image size and are not flipped. For example, x
  // from 16 to 48 on a 64-wide image gives 0.25 to 0.75.
  quad->mTexCoords = {{r.x1 / width, r.y1 / height},
                      {r.x2 / width, r.y1 / height},
                      {r.x1 / width, r.y2 / height},
                      {r.x2 / width, r.y2 / height}};
  mChunks.push_back(quad);
  if (mDrawManaged) CDrawManager::Instance()->add(shared_from_this(), quad);
}
