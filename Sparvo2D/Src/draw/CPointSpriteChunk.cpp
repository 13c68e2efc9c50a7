// Point-sprite chunks: points of one texture, merged and transformed like other chunks.
#include <Sparvo2D/CPointSpriteChunk.h>

#include <cstdio>

#include <Sparvo2D/CGraphicElement.h>

// The draw manager calls this when no existing list accepts a point-sprite chunk.
boost::shared_ptr<CDrawList> CPointSpriteChunk::createDrawList() {
  return boost::shared_ptr<CDrawList>(new CPointSpriteDrawList());
}

bool CPointSpriteChunk::canMerge(boost::shared_ptr<CGraphicElement> element,
                                 boost::shared_ptr<CDrawChunk> other) const {
  std::printf("FIXME:  CPointSpriteChunk::canMerge( %d , ...)\n",
              static_cast<int>(reinterpret_cast<intptr_t>(element.get())));
  const auto* points = dynamic_cast<const CPointSpriteChunk*>(other.get());
  // Only another point-sprite chunk holding the same texture pointer can merge with this one.
  return points && points->mTexture == mTexture;
}

void CPointSpriteChunk::merge(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> other) {
  const auto* points = dynamic_cast<const CPointSpriteChunk*>(other.get());
  if (!points) return;
  // Without an element, points are transformed by a default tMatrix23.
  const tMatrix23 m = element ? element->getMatrix() : tMatrix23();
  // The copy is taken first because push_back into mVertices would invalidate a loop over the same
  // vector when other is this chunk.
  const std::vector<tVect3> added = points->mVertices;  // `other` may be this chunk
  for (const tVect3& v : added) mVertices.push_back(m * v);
}

boost::shared_ptr<CDrawChunk> CPointSpriteChunk::createMergedChunk(boost::shared_ptr<CGraphicElement> element,
                                                                   boost::shared_ptr<CDrawChunk> other) const {
  // Merged into a copy, so this chunk is left unchanged.
  boost::shared_ptr<CDrawChunk> copy(new CPointSpriteChunk(*this));
  copy->merge(element, other);
  return copy;
}

boost::shared_ptr<CDrawChunk> CPointSpriteChunk::createTransformedChunk(
    boost::shared_ptr<CGraphicElement> element) const {
  // Without an element the copy keeps its vertices as they are.
  boost::shared_ptr<CDrawChunk> copy(new CPointSpriteChunk(*this));
  if (element) copy->transformVertices(element->getMatrix());
  return copy;
}
