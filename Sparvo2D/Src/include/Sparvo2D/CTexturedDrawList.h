// CTexturedDrawList: textured chunks of one GL texture and one pass, their transformed
// vertices, texture coordinates and indices kept in GL buffer objects and updated in place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include <Sparvo2D/CDrawList.h>
#include <Sparvo2D/Vectors.h>

class CTexturedChunk;

// One (element, chunk) pair of a list.
struct tElementTexturedChunkPairEntryStruct {
  uint32_t dirtyFlags;    // bit 0: vertices to upload again; bit 1: texture coordinates
  tFixed depth;           // z of the chunk's first vertex after the element's transform
  uint16_t indexOffset;   // 0xFFFF until placed
  uint16_t vertexOffset;  // 0xFFFF until placed
  boost::shared_ptr<CGraphicElement> element;
  boost::shared_ptr<CTexturedChunk> chunk;
  bool visible;   // held by mVisibleEntries, else by mHiddenEntries
  uint32_t slot;  // position in that vector
};

class SPARVO2D_API CTexturedDrawList : public CDrawList {
 public:
  using Entry = tElementTexturedChunkPairEntryStruct;

  // Empty; made by CTexturedChunk::createDrawList. The destructor deletes its GL buffers.
  CTexturedDrawList();
  ~CTexturedDrawList() override;

  // The first chunk fixes the list's texture and pass. A chunk of another kind or texture
  // is refused, and so is one that would take the 16-bit totals past 65535.
  bool add(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) override;
  bool remove(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) override;
  bool show(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) override;
  bool hide(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) override;
  bool markDirtyVertices(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) override;
  bool markDirtyTexCoords(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk);
  void shrink() override;
  void clear() override;
  void bufferVertices() override;
  void bufferIndices();
  void draw() override;
  int prepareAlphaDraw() override;
  int drawZDepth(int limit) override;
  bool empty() override;

  uint32_t mIndexBuffers[2];
  int mNextIndexBuffer;
  uint32_t mTexCoordBuffer;
  uint16_t mBufferedIndexCount;
  uint16_t mVisibleIndexCount;
  uint16_t mHiddenIndexCount;
  bool mIndicesDirty;
  std::list<Entry> mEntries;            // order of the vertex data
  std::vector<Entry*> mVisibleEntries;  // sorted by depth at every draw
  std::vector<Entry*> mHiddenEntries;
  size_t mAlphaCursor;

 private:
  struct PairKey {
    const void* element;
    const void* chunk;
    bool operator==(const PairKey& o) const { return element == o.element && chunk == o.chunk; }
  };
  struct PairHash {
    size_t operator()(const PairKey& k) const;
  };
  // Entries of each pair in order of addition (a pair may be added twice).
  using PairMap = std::unordered_map<PairKey, std::vector<std::list<Entry>::iterator>, PairHash>;
  PairMap mPairs;
  // Entries and pair nodes of removed pairs, reused by later adds so that a pair leaving and
  // coming back (an actor changing animation) allocates nothing; shrink frees them.
  std::list<Entry> mSpareEntries;
  std::vector<PairMap::node_type> mSparePairs;
  // The first chunk fixed the texture, a chunk without one (name 0) too: another texture
  // joining such a list could not take that chunk out again.
  bool mTextureFixed = false;

  Entry* findEntry(const boost::shared_ptr<CGraphicElement>& element, const CTexturedChunk* chunk, int visible);
  bool sameTexture(const CTexturedChunk* chunk) const;
  bool markPair(const boost::shared_ptr<CGraphicElement>& element, const boost::shared_ptr<CDrawChunk>& chunk,
                uint32_t flag);
  void placeVertices(Entry& entry, uint16_t position);
  void writeIndices(const Entry& entry, uint16_t* out) const;
  void unlinkSlot(Entry& entry);
  void linkSlot(Entry& entry, bool visible);
  // From one set to the other (visible or hidden).
  void relinkSlot(Entry& entry, bool visible);
  void sortVisible(bool nearestFirst);
  void bindArrays();
  void forgetStaleBuffers();

  // Scratch data of the uploads, kept between frames (never on the drawing thread's stack);
  // an opaque list's arrays mirror its GL buffers.
  std::vector<tVect3> mScratchVertices;
  std::vector<tVect2> mScratchTexCoords;
  std::vector<uint16_t> mScratchIndices;
};
