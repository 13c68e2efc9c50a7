// Graphic elements: the transform with its lazy matrix, colour, visibility, and the
// forwarding of changes to the draw lists while the element is draw-managed.
#include <Sparvo2D/CGraphicElement.h>

#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CDrawList.h>
#include <Sparvo2D/CDrawManager.h>

// The matrix starts dirty so that the first getMatrix builds it. Scale 1, opaque white, visible
// and not draw-managed.
CGraphicElement::CGraphicElement()
    : mMatrixDirty(true),
      mPos{},
      mReg{},
      mRotation(),
      mScale{ONE_X, ONE_X},
      mColor{255, 255, 255, 255},
      mVisible(true),
      mDrawManaged(false) {}

// The copy shares the original's chunk pointers. It starts not draw-managed, gets its own
// shared-from-this state and rebuilds its matrix lazily.
CGraphicElement::CGraphicElement(const CGraphicElement& other)
    : boost::enable_shared_from_this<CGraphicElement>(),
      mMatrixDirty(true),
      mPos(other.mPos),
      mReg(other.mReg),
      mRotation(other.mRotation),
      mScale(other.mScale),
      mColor(other.mColor),
      mVisible(other.mVisible),
      mChunks(other.mChunks),
      mDrawManaged(false) {}

// A draw-managed target unregisters its old chunks before they are replaced, and its own
// mDrawManaged is kept. mMatrix is copied but still marked dirty.
CGraphicElement& CGraphicElement::operator=(const CGraphicElement& other) {
  if (&other == this) return *this;
  if (mDrawManaged)
    for (const auto& chunk : mChunks) CDrawManager::Instance()->remove(shared_from_this(), chunk);
  mMatrixDirty = true;
  mPos = other.mPos;
  mReg = other.mReg;
  mRotation = other.mRotation;
  mScale = other.mScale;
  mColor = other.mColor;
  mVisible = other.mVisible;
  mChunks = other.mChunks;
  mMatrix = other.mMatrix;
  // Stays drawn with its new geometry.
  if (mDrawManaged)
    for (const auto& chunk : mChunks) CDrawManager::Instance()->add(shared_from_this(), chunk);
  return *this;
}

CGraphicElement::~CGraphicElement() = default;

// Only sets the flag; it registers no chunks.
void CGraphicElement::setDrawManaged(bool managed) { mDrawManaged = managed; }

void CGraphicElement::draw() {}

// Every transform setter ends in markDirtyVertices, so the matrix is rebuilt and the draw lists
// re-transform this element's vertices.
void CGraphicElement::rotateTo(tFixed angle) {
  mRotation = angle;
  markDirtyVertices();
}
void CGraphicElement::rotateBy(tFixed angle) {
  mRotation += angle;
  markDirtyVertices();
}
void CGraphicElement::moveTo(tVect2 v) {
  mPos.x = v.x;
  mPos.y = v.y;
  markDirtyVertices();
}
void CGraphicElement::moveTo(tVect3 v) {
  mPos = v;
  markDirtyVertices();
}
void CGraphicElement::moveBy(tVect2 v) {
  mPos.x += v.x;
  mPos.y += v.y;
  markDirtyVertices();
}
void CGraphicElement::moveBy(tVect3 v) {
  mPos.x += v.x;
  mPos.y += v.y;
  mPos.z += v.z;
  markDirtyVertices();
}
void CGraphicElement::scaleXTo(tFixed s) {
  mScale.x = s;
  markDirtyVertices();
}
void CGraphicElement::scaleXBy(tFixed s) {
  mScale.x *= s;
  markDirtyVertices();
}
void CGraphicElement::scaleYTo(tFixed s) {
  mScale.y = s;
  markDirtyVertices();
}
void CGraphicElement::scaleYBy(tFixed s) {
  mScale.y *= s;
  markDirtyVertices();
}
void CGraphicElement::scaleTo(tVect2 s) {
  mScale = s;
  markDirtyVertices();
}
void CGraphicElement::scaleBy(tVect2 s) {
  mScale.x *= s.x;
  mScale.y *= s.y;
  markDirtyVertices();
}

// Colour is not part of the uploaded vertex data, so it sets no dirty mark.
void CGraphicElement::alphaTo(unsigned char value) { mColor.a = value; }

// Example: factor 0.5, raw 32768, times 200 is 6553600, and shifting right by 16 gives 100.
void CGraphicElement::alphaBy(tFixed factor) {
  // The low byte of the 32-bit product: 1.5 x 200 gives 44, not 255.
  const uint32_t product = static_cast<uint32_t>(factor.raw()) * mColor.a;
  mColor.a = static_cast<unsigned char>(static_cast<int32_t>(product) >> 16);
}

void CGraphicElement::moveRegTo(tVect2 v) {
  mReg = v;
  markDirtyVertices();
}
void CGraphicElement::moveRegBy(tVect2 v) {
  mReg.x += v.x;
  mReg.y += v.y;
  markDirtyVertices();
}

void CGraphicElement::setColor(tColor c) { mColor = c; }

tVect3 CGraphicElement::getPos() const { return mPos; }
tFixed CGraphicElement::getX() const { return mPos.x; }
tFixed CGraphicElement::getY() const { return mPos.y; }
tFixed CGraphicElement::getZ() const { return mPos.z; }
tVect2 CGraphicElement::getScale() const { return mScale; }
tFixed CGraphicElement::getXscale() const { return mScale.x; }
tFixed CGraphicElement::getYscale() const { return mScale.y; }
tFixed CGraphicElement::getRotation() const { return mRotation; }
tVect2 CGraphicElement::getReg() const { return mReg; }
tColor CGraphicElement::getColor() const { return mColor; }
unsigned char CGraphicElement::getAlpha() const { return mColor.a; }

// The matrix is rebuilt from registration point, scale, rotation and position only when a setter
// has marked it dirty.
tMatrix23 CGraphicElement::getMatrix() {
  if (mMatrixDirty) {
    mMatrix.setTransform(mReg, mScale, mRotation, mPos);
    mMatrixDirty = false;
  }
  return mMatrix;
}

void CGraphicElement::setVisibility(bool visible) {
  // A repeated value returns early, so the manager never gets a duplicate show or hide.
  if (visible == mVisible) return;
  // The lists are told while mVisible still holds the old value.
  if (mDrawManaged) {
    CDrawManager* manager = CDrawManager::Instance();
    for (const auto& chunk : getChunks()) {
      if (visible)
        manager->show(shared_from_this(), chunk);
      else
        manager->hide(shared_from_this(), chunk);
    }
  }
  mVisible = visible;
}

bool CGraphicElement::getVisibility() const { return mVisible; }

std::vector<boost::shared_ptr<CDrawChunk>>& CGraphicElement::getChunks() { return mChunks; }

// The matrix is always marked dirty. Only draw-managed elements also notify the lists holding
// their chunks.
void CGraphicElement::markDirtyVertices() {
  mMatrixDirty = true;
  if (!mDrawManaged) return;
  for (const auto& chunk : getChunks()) {
    // mOwnerList is weak, so lock gives null once the list has been destroyed.
    const boost::shared_ptr<CDrawList> list = chunk->mOwnerList.lock();
    if (!list) continue;  // its list is gone
    // A shared chunk's owner list may have refused this pair, which then went elsewhere.
    if (!list->markDirtyVertices(shared_from_this(), chunk))
      CDrawManager::Instance()->markDirtyVertices(shared_from_this(), chunk);
  }
}
