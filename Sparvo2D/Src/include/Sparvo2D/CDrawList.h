// CDrawList: the interface the draw manager batches through; one list per kind of chunk,
// texture and pass.
#pragma once
#include <cstdint>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/Sparvo2DExport.h>

class CDrawChunk;
class CGraphicElement;

class SPARVO2D_API CDrawList : public boost::enable_shared_from_this<CDrawList> {
 public:
  // Empty, no vertex buffer yet.
  CDrawList();
  virtual ~CDrawList();  // deletes mVertexBuffer
  CDrawList(const CDrawList&) = delete;
  CDrawList& operator=(const CDrawList&) = delete;

  // A pair is an element and one of its chunks, both by identity. add: true when the list took it
  // (false for another kind or texture); the others: true when the pair was there (and, for show
  // and hide, changed state); false changes nothing.
  virtual bool add(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) = 0;
  virtual bool remove(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) = 0;
  virtual bool show(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) = 0;
  virtual bool hide(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) = 0;
  virtual bool markDirtyVertices(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) = 0;
  // Give back spare room, drop every entry (freeing the elements from management), and upload the
  // vertices that changed.
  virtual void shrink() = 0;
  virtual void clear() = 0;
  virtual void bufferVertices() = 0;
  // Opaque pass.
  virtual void draw() = 0;
  // Alpha pass: the depth of the first entry to draw, or MAX_X when there is none.
  virtual int prepareAlphaDraw() = 0;
  // Draws the next entries whose depth is at most `limit` in one call; returns the depth of
  // the next entry still to draw, or MAX_X.
  virtual int drawZDepth(int limit) = 0;
  virtual bool empty() = 0;

  bool mHasAlpha;
  uint32_t mVertexBuffer;
  uint16_t mBufferedVertexCount;
  uint16_t mVertexCount;
  uint32_t mTextureId;
  bool mVerticesDirty;

 protected:
  // Deletes a buffer name made in the current context; a stale one is only forgotten.
  void deleteBuffer(uint32_t& name);
  // Generates a buffer name and records the context it belongs to.
  void genBuffer(uint32_t& name);
  uint32_t mBufferGeneration;
};
