// Textured-triangle chunks: texture and alpha decision, copies, transforms and merging with
// the triangles re-sorted by depth.
#include <GLES/gl.h>

#include <algorithm>

#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CGraphicElement.h>
#include <Sparvo2D/CTexturedDrawList.h>
#include "context/GLNames.h"

// Vertices and texture coordinates are sized to vertexCount and indices to indexCount; the texture
// id stays 0 until setTexture.
CTexturedChunk::CTexturedChunk(unsigned short vertexCount, unsigned short indexCount)
    : CDrawChunk(vertexCount), mIndices(indexCount), mTexCoords(vertexCount), mTextureId(0) {}

void CTexturedChunk::setTexture(boost::shared_ptr<CTexture> texture, bool alpha) {
  mTexture = texture;
  mHasAlpha = alpha;
  // The owner list draws one texture, so a retextured chunk is filed afresh rather than sent back
  // to it.
  mOwnerList.reset();
  // Cached id, 0 for no texture, compared by the textured draw list.
  mTextureId = texture ? texture->mTextureId : 0;
}

void CTexturedChunk::setTexture(boost::shared_ptr<CTexture> texture) {
  // Alpha follows the texture's internal format; no texture means no alpha.
  setTexture(texture, texture && gl_names::FormatHasAlpha(texture->mInfo.GetGLInternalFormat()));
}

boost::shared_ptr<CDrawList> CTexturedChunk::createDrawList() {
  return boost::shared_ptr<CDrawList>(new CTexturedDrawList());
}

bool CTexturedChunk::canMerge(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> other) const {
  const auto* textured = dynamic_cast<const CTexturedChunk*>(other.get());
  if (!textured || textured->mTexture != mTexture) return false;
  // Opaque chunks of one texture always merge.
  if (!mHasAlpha) return true;
  // Blended chunks merge only at one depth.
  if (mVertices.empty() || textured->mVertices.empty()) return false;
  const tFixed z = element ? element->getZ() : tFixed();
  // This chunk's first z must equal the other's first z moved by the element's z: 5 against 2 with
  // element z 3 merges.
  return mVertices[0].z == textured->mVertices[0].z + z;
}

boost::shared_ptr<CDrawChunk> CTexturedChunk::createMergedChunk(boost::shared_ptr<CGraphicElement> element,
                                                                boost::shared_ptr<CDrawChunk> other) const {
  // Merged into a copy, so this chunk is left unchanged.
  boost::shared_ptr<CDrawChunk> copy(new CTexturedChunk(*this));
  copy->merge(element, other);
  return copy;
}

boost::shared_ptr<CDrawChunk> CTexturedChunk::createTransformedChunk(boost::shared_ptr<CGraphicElement> element) const {
  boost::shared_ptr<CDrawChunk> copy(new CTexturedChunk(*this));
  if (element) copy->transformVertices(element->getMatrix());
  return copy;
}

void CTexturedChunk::merge(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> other) {
  const auto* textured = dynamic_cast<const CTexturedChunk*>(other.get());
  if (!textured) return;
  // Counts are 16-bit; the caller keeps merged chunks within that.
  const size_t base = mVertices.size();
  const size_t n = textured->mVertices.size();
  const uint16_t newCount = static_cast<uint16_t>(base + n);
  // The count of new vertices that fit below the narrowed count. If base plus n wraps below base,
  // none are copied.
  const size_t copied = std::min(n, newCount > base ? size_t(newCount - base) : size_t(0));
  mTexCoords.resize(newCount);
  mVertices.resize(newCount);
  const tMatrix23 m = element ? element->getMatrix() : tMatrix23();
  for (size_t j = 0; j < copied; ++j) {
    // A missing texture coordinate becomes a zero tVect2.
    mTexCoords[base + j] = j < textured->mTexCoords.size() ? textured->mTexCoords[j] : tVect2{};
    mVertices[base + j] = element ? m * textured->mVertices[j] : textured->mVertices[j];
  }
  const size_t k = mIndices.size();
  const size_t p = textured->mIndices.size();
  const uint16_t newIndexCount = static_cast<uint16_t>(k + p);
  mIndices.resize(newIndexCount);
  // The other chunk's indices are shifted past the existing vertices; with base 4, its index 0
  // becomes 4.
  for (size_t j = 0; k + j < newIndexCount; ++j) mIndices[k + j] = static_cast<uint16_t>(base + textured->mIndices[j]);

  // Triangles whose first index points past the vertices (wrapped counts) sort as depth 0.
  std::vector<tTriangleInfo> triangles(mIndices.size() / 3);
  for (size_t t = 0; t < triangles.size(); ++t) {
    const uint16_t first = mIndices[3 * t];
    triangles[t].depth = first < mVertices.size() ? mVertices[first].z : tFixed();
    std::copy_n(&mIndices[3 * t], 3, triangles[t].index);
  }
  // Blended triangles are sorted in ascending depth and opaque ones in descending depth, each by
  // the z of its first vertex.
  if (mHasAlpha)
    std::sort(triangles.begin(), triangles.end(),
              [](const tTriangleInfo& a, const tTriangleInfo& b) { return a.depth < b.depth; });
  else
    std::sort(triangles.begin(), triangles.end(),
              [](const tTriangleInfo& a, const tTriangleInfo& b) { return b.depth < a.depth; });
  for (size_t t = 0; t < triangles.size(); ++t) std::copy_n(triangles[t].index, 3, &mIndices[3 * t]);
}
