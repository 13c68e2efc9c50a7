// Point-sprite chunks and their draw list: many copies of one texture, one centred on each
// point, drawn with the OpenGL ES point-sprite extension in one call per list.
#pragma once
#include <cstddef>
#include <vector>

#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CDrawList.h>

class SPARVO2D_API CPointSpriteChunk : public CDrawChunk {
 public:
  // A new, empty point-sprite list, the caller's.
  boost::shared_ptr<CDrawList> createDrawList() override;
  // True for a point-sprite chunk of the same texture object; merging appends its points placed by
  // the element's matrix, and the create forms return new chunks, leaving this one as it is.
  bool canMerge(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> other) const override;
  boost::shared_ptr<CDrawChunk> createMergedChunk(boost::shared_ptr<CGraphicElement> element,
                                                  boost::shared_ptr<CDrawChunk> other) const override;
  boost::shared_ptr<CDrawChunk> createTransformedChunk(boost::shared_ptr<CGraphicElement> element) const override;
  void merge(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> other) override;

  boost::shared_ptr<CTexture> mTexture;  // every point shows all of it
};

struct tElementPointSpriteChunkPairEntryStruct {
  bool dirty;             // points to transform and upload again
  tFixed depth;           // z of the first point after the element's transform
  uint16_t vertexOffset;  // first point in the buffer; 0xFFFF until placed
  boost::shared_ptr<CGraphicElement> element;
  boost::shared_ptr<CPointSpriteChunk> chunk;
};

typedef boost::shared_ptr<tElementPointSpriteChunkPairEntryStruct> tPointSpriteEntry;
// Depth orders for sorting entries, farthest or nearest first; whether an entry is gone.
SPARVO2D_API bool SortZBackFront(const tPointSpriteEntry& a, const tPointSpriteEntry& b);
SPARVO2D_API bool SortZFrontBack(const tPointSpriteEntry& a, const tPointSpriteEntry& b);
SPARVO2D_API bool CheckExpired(const boost::weak_ptr<tElementPointSpriteChunkPairEntryStruct>& entry);

class SPARVO2D_API CPointSpriteDrawList : public CDrawList {
 public:
  // Empty; made by CPointSpriteChunk::createDrawList. The destructor deletes its GL buffer.
  CPointSpriteDrawList();
  ~CPointSpriteDrawList() override;

  // As in CDrawList. add refuses a chunk of another class or texture; a pair is found by identity.
  bool add(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) override;
  bool remove(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) override;
  bool show(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) override;
  bool hide(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) override;
  bool markDirtyVertices(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) override;
  void shrink() override;
  void clear() override;
  void bufferVertices() override;
  void draw() override;
  int prepareAlphaDraw() override;
  int drawZDepth(int limit) override;
  bool empty() override;

  tFixed mPointSize;  // the texture's width in pixels
  uint16_t mHiddenVertexCount;
  std::vector<tPointSpriteEntry> mVisibleEntries;
  std::vector<tPointSpriteEntry> mHiddenEntries;
  size_t mAlphaCursor;

 private:
  bool moveEntry(const boost::shared_ptr<CGraphicElement>& element, const boost::shared_ptr<CDrawChunk>& chunk,
                 bool toVisible);
  void drawPoints(int first, int count);
  void placePoints(tElementPointSpriteChunkPairEntryStruct& entry, uint16_t position);
  std::vector<tVect3> mScratch;  // kept between uploads, never on the stack
};
