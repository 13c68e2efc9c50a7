// Point-sprite elements: the points and the sprite texture, each change made on a copy of
// the chunk so that a draw list never holds a changed chunk.
#include <Sparvo2D/CGraphicPoints.h>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CTextureManager.h>
#include <SparvoJSON/BaseUtils.h>

// The default constructor leaves exactly one point-sprite chunk in slot 0, which points() and
// replaceChunk both rely on.
CGraphicPoints::CGraphicPoints() { mChunks.assign(1, boost::shared_ptr<CDrawChunk>(new CPointSpriteChunk())); }

// Sizing and texturing are separate replaceChunk calls, so the chunk is copied and swapped twice
// during construction.
CGraphicPoints::CGraphicPoints(unsigned short count, const Glib::ustring& imagePath) : CGraphicPoints() {
  setNumberVertices(count);
  loadTexture(imagePath);
}

CGraphicPoints::~CGraphicPoints() = default;

// The result is never null: if the list is empty or slot 0 holds another kind of chunk, the whole
// list is replaced by one new, empty point-sprite chunk.
CPointSpriteChunk* CGraphicPoints::points() {
  CPointSpriteChunk* chunk = mChunks.empty() ? nullptr : dynamic_cast<CPointSpriteChunk*>(mChunks[0].get());
  if (!chunk) {
    mChunks.assign(1, boost::shared_ptr<CDrawChunk>(new CPointSpriteChunk()));
    chunk = static_cast<CPointSpriteChunk*>(mChunks[0].get());
  }
  return chunk;
}

template <typename Change>
void CGraphicPoints::replaceChunk(Change change) {
  points();
  const boost::shared_ptr<CDrawChunk> old = mChunks[0];
  if (mDrawManaged) {
    // Through the manager, which finds the pair also where the owner list is gone.
    CDrawManager::Instance()->remove(shared_from_this(), old);
  }
  boost::shared_ptr<CPointSpriteChunk> copy(new CPointSpriteChunk(*points()));
  // The copy inherits the old chunk's owner-list link, so it is cleared; the copy claims no list
  // until add places it.
  copy->mOwnerList.reset();
  change(*copy);
  mChunks[0] = copy;
  if (mDrawManaged) CDrawManager::Instance()->add(shared_from_this(), copy);
}

void CGraphicPoints::setNumberVertices(unsigned short count) {
  // Resizing keeps the existing points and value-initialises any new ones; for example, going from
  // 3 to 5 keeps points 0 to 2.
  replaceChunk([count](CPointSpriteChunk& chunk) { chunk.mVertices.resize(count); });
}

bool CGraphicPoints::loadTexture(const Glib::ustring& imagePath) {
  boost::shared_ptr<CTexture> texture = CTextureManager::Instance()->load(imagePath, true, false, false);
  // A failed load is only reported; the empty texture is still stored, and the method returns true
  // either way.
  BaseUtils::Instance()->Assert(texture ? 1 : 0, "Sparvo2D/Src/CGraphicPoints", 81,
                                " CGraphicPoints::loadTexture(const CPath &imagePath) texure %s not found\n",
                                imagePath.c_str());
  replaceChunk([&texture](CPointSpriteChunk& chunk) { chunk.mTexture = texture; });
  return true;
}

// Unlike the setters above, this edits the current chunk in place and then marks its vertices
// dirty; an index out of range changes nothing.
void CGraphicPoints::setVertexN(unsigned short index, tVect3 point) {
  std::vector<tVect3>& v = points()->mVertices;
  if (index >= v.size()) return;
  v[index] = point;
  markDirtyVertices();
}

// An index out of range gives a default-constructed point.
tVect3 CGraphicPoints::getVertexN(unsigned short index) {
  const std::vector<tVect3>& v = points()->mVertices;
  return index < v.size() ? v[index] : tVect3{};
}

void CGraphicPoints::moveVertexNBy(unsigned long index, tVect3 offset) {
  std::vector<tVect3>& v = points()->mVertices;
  if (index >= v.size()) return;
  v[index].x += offset.x;
  v[index].y += offset.y;
  v[index].z += offset.z;
  markDirtyVertices();
}
