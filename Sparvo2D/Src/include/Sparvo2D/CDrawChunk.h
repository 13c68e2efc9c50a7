// Draw chunks: units of batched geometry. CDrawChunk is the abstract base; CTexturedChunk
// holds textured triangles.
#pragma once
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <Sparvo2D/CTexture.h>
#include <Sparvo2D/Matrix23.h>

class CDrawList;
class CGraphicElement;

class SPARVO2D_API CDrawChunk {
 public:
  // No vertices, or that many at the origin; no owner list, no alpha.
  CDrawChunk();
  explicit CDrawChunk(unsigned short vertexCount);
  virtual ~CDrawChunk();

  // A new, empty draw list of the kind that draws this kind of chunk.
  virtual boost::shared_ptr<CDrawList> createDrawList() = 0;
  // Whether other, placed by element, can join this chunk: false for another kind or texture.
  virtual bool canMerge(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> other) const = 0;
  // New chunks, the caller's: this one with other merged in, or a copy placed by the element's
  // matrix; this chunk is left as it is.
  virtual boost::shared_ptr<CDrawChunk> createMergedChunk(boost::shared_ptr<CGraphicElement> element,
                                                          boost::shared_ptr<CDrawChunk> other) const = 0;
  virtual boost::shared_ptr<CDrawChunk> createTransformedChunk(boost::shared_ptr<CGraphicElement> element) const = 0;
  // Appends other, placed by element; a chunk of another kind changes nothing.
  virtual void merge(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> other) = 0;

  // Replaces every vertex by m applied to it.
  void transformVertices(tMatrix23 m);

  std::vector<tVect3> mVertices;  // in the owning element's coordinates; z is the depth
  boost::weak_ptr<CDrawList> mOwnerList;
  bool mHasAlpha;
};

// The sort record of merging: the depth of a triangle's first vertex and its indices.
struct tTriangleInfo {
  tFixed depth;
  uint16_t index[3];
};

class SPARVO2D_API CTexturedChunk : public CDrawChunk {
 public:
  // That many zero vertices, indices and texture coordinates, no texture. Totals above 65535 wrap:
  // callers keep merged chunks below that.
  CTexturedChunk(unsigned short vertexCount, unsigned short indexCount);

  // Alpha as given; the chunk leaves its draw list.
  void setTexture(boost::shared_ptr<CTexture> texture, bool alpha);
  // Alpha from the texture's format; the chunk leaves its draw list.
  void setTexture(boost::shared_ptr<CTexture> texture);

  // A new, empty textured draw list, the caller's.
  boost::shared_ptr<CDrawList> createDrawList() override;
  // As in CDrawChunk, for textured triangles of the same texture.
  bool canMerge(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> other) const override;
  boost::shared_ptr<CDrawChunk> createMergedChunk(boost::shared_ptr<CGraphicElement> element,
                                                  boost::shared_ptr<CDrawChunk> other) const override;
  boost::shared_ptr<CDrawChunk> createTransformedChunk(boost::shared_ptr<CGraphicElement> element) const override;
  void merge(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> other) override;

  std::vector<uint16_t> mIndices;  // three per triangle
  std::vector<tVect2> mTexCoords;  // one per vertex; 1.0 is the full texture
  uint32_t mTextureId;             // GL name of mTexture, copied when it is set
  boost::shared_ptr<CTexture> mTexture;
};
