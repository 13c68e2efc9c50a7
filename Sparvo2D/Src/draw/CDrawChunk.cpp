// The chunk base: vertices in the owning element's coordinates.
#include <Sparvo2D/CDrawChunk.h>

CDrawChunk::CDrawChunk() : mHasAlpha(false) {}

CDrawChunk::CDrawChunk(unsigned short vertexCount) : mVertices(vertexCount), mHasAlpha(false) {}

CDrawChunk::~CDrawChunk() = default;

void CDrawChunk::transformVertices(tMatrix23 m) {
  for (tVect3& v : mVertices) v = m * v;
}
