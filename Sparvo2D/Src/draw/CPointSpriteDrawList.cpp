// Point-sprite draw lists: visible and hidden entries, one vertex buffer updated per entry,
// one glDrawArrays per list, and the alpha protocol over depth-sorted entries.
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>

#include <Sparvo2D/CGraphicElement.h>
#include <Sparvo2D/CPointSpriteChunk.h>
#include "context/GLNames.h"

namespace {
// Returned by prepareAlphaDraw and drawZDepth when no visible entry is left to draw. It equals the
// draw manager's end value, so the manager drops the list from its depth heap.
constexpr int kSpriteEnd = 0x7FFFFFFF;
// Offset of an entry not yet written into the buffer. It differs from the running position that
// bufferVertices compares, so the entry is placed on the next upload.
constexpr uint16_t kSpriteUnplaced = 0xFFFF;
// Cap on visible plus hidden points in one list, which keeps the 16-bit counts and offsets from
// wrapping.
constexpr size_t kMaxPoints = 0xFFFF;

using Entries = std::vector<tPointSpriteEntry>;

// Linear search by raw pointers; returns end when the pair is not in this set.
Entries::iterator Find(Entries& entries, const CGraphicElement* element, const CPointSpriteChunk* chunk) {
  return std::find_if(entries.begin(), entries.end(), [&](const tPointSpriteEntry& e) {
    return e->element.get() == element && e->chunk.get() == chunk;
  });
}

// Constant-time removal that moves the last entry into the gap, so order is lost. Visible entries
// are sorted again in draw and prepareAlphaDraw before their order matters.
void SwapPop(Entries& entries, Entries::iterator it) {
  std::swap(*it, entries.back());
  entries.pop_back();
}
}  // namespace

// Ascending depth, the order of the alpha pass that drawZDepth's upper_bound relies on.
bool SortZBackFront(const tPointSpriteEntry& a, const tPointSpriteEntry& b) { return a->depth < b->depth; }

// Descending depth, used for the opaque pass in draw.
bool SortZFrontBack(const tPointSpriteEntry& a, const tPointSpriteEntry& b) { return b->depth < a->depth; }

bool CheckExpired(const boost::weak_ptr<tElementPointSpriteChunkPairEntryStruct>& entry) { return entry.expired(); }

CPointSpriteDrawList::CPointSpriteDrawList() : mPointSize(), mHiddenVertexCount(0), mAlphaCursor(0) {}

CPointSpriteDrawList::~CPointSpriteDrawList() {
  mHiddenEntries.clear();
  mVisibleEntries.clear();
}

// The first accepted chunk fixes the list's texture, point size and alpha. Later chunks must share
// that texture id and fit under kMaxPoints; otherwise false sends the draw manager on to another
// list.
bool CPointSpriteDrawList::add(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) {
  boost::shared_ptr<CPointSpriteChunk> points = boost::dynamic_pointer_cast<CPointSpriteChunk>(chunk);
  // A list draws one texture: a chunk without one has nothing to show.
  if (!points || !element || !points->mTexture) return false;
  if (mTextureId != 0 && points->mTexture->mTextureId != mTextureId) return false;
  const size_t n = points->mVertices.size();
  // Hidden points count too, since the buffer is sized for both sets. For example, 65000 held plus
  // a chunk of 600 gives 65600 and is refused.
  if (size_t(mVertexCount) + mHiddenVertexCount + n > kMaxPoints) return false;
  if (mTextureId == 0) {
    mTextureId = points->mTexture->mTextureId;
    // The point size is the texture's width, e.g. 16 for a 16-wide texture, held as fixed point
    // for glPointSizex.
    mPointSize = tFixed::FromInt(points->mTexture->mInfo.width);
    mHasAlpha = gl_names::FormatHasAlpha(points->mTexture->mInfo.GetGLInternalFormat());
  }
  // Not dirty, depth zero and unplaced: the next bufferVertices writes its points and computes its
  // depth.
  tPointSpriteEntry entry(
      new tElementPointSpriteChunkPairEntryStruct{false, tFixed(), kSpriteUnplaced, element, points});
  // Visibility at add time picks the set. Only visible points are drawn, from the front of the
  // buffer.
  if (element->getVisibility()) {
    mVisibleEntries.push_back(entry);
    mVertexCount = static_cast<uint16_t>(mVertexCount + n);
  } else {
    mHiddenEntries.push_back(entry);
    mHiddenVertexCount = static_cast<uint16_t>(mHiddenVertexCount + n);
  }
  points->mOwnerList = shared_from_this();
  mVerticesDirty = true;
  return true;
}

bool CPointSpriteDrawList::remove(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) {
  const auto* points = dynamic_cast<const CPointSpriteChunk*>(chunk.get());
  if (!points || !element) return false;
  // Where the element's visibility put it; the other set too, should they disagree.
  for (bool visible : {element->getVisibility(), !element->getVisibility()}) {
    Entries& entries = visible ? mVisibleEntries : mHiddenEntries;
    const auto it = Find(entries, element.get(), points);
    if (it == entries.end()) continue;
    // The count of the set the entry was found in drops by its chunk's size; a 4-point chunk takes
    // 10 to 6.
    uint16_t& count = visible ? mVertexCount : mHiddenVertexCount;
    count = static_cast<uint16_t>(count - (*it)->chunk->mVertices.size());
    SwapPop(entries, it);
    mVerticesDirty = true;
    return true;
  }
  return false;
}

// Moves a pair between the two sets and shifts its point count across. Returns false when the pair
// is not in the source set, e.g. when showing an already visible pair.
bool CPointSpriteDrawList::moveEntry(const boost::shared_ptr<CGraphicElement>& element,
                                     const boost::shared_ptr<CDrawChunk>& chunk, bool toVisible) {
  Entries& from = toVisible ? mHiddenEntries : mVisibleEntries;
  Entries& to = toVisible ? mVisibleEntries : mHiddenEntries;
  const auto it = Find(from, element.get(), dynamic_cast<const CPointSpriteChunk*>(chunk.get()));
  if (it == from.end() || !chunk) return false;
  const int n = static_cast<int>((*it)->chunk->mVertices.size());
  // Copied into the target before SwapPop overwrites the found slot.
  to.push_back(*it);
  SwapPop(from, it);
  // Hiding 4 points lowers the visible count by 4 and raises the hidden count by 4; the int result
  // is narrowed back to 16 bits.
  mVertexCount = static_cast<uint16_t>(mVertexCount + (toVisible ? n : -n));
  mHiddenVertexCount = static_cast<uint16_t>(mHiddenVertexCount + (toVisible ? -n : n));
  mVerticesDirty = true;
  return true;
}

bool CPointSpriteDrawList::hide(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) {
  return moveEntry(element, chunk, false);
}

bool CPointSpriteDrawList::show(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) {
  return moveEntry(element, chunk, true);
}

bool CPointSpriteDrawList::markDirtyVertices(boost::shared_ptr<CGraphicElement> element,
                                             boost::shared_ptr<CDrawChunk> chunk) {
  const auto* points = dynamic_cast<const CPointSpriteChunk*>(chunk.get());
  if (!points || !element) return false;
  // Only the set matching current visibility is searched.
  Entries& entries = element->getVisibility() ? mVisibleEntries : mHiddenEntries;
  const auto it = Find(entries, element.get(), points);
  if (it == entries.end()) return false;
  (*it)->dirty = true;
  mVerticesDirty = true;
  return true;
}

// A buffered count of zero sends bufferVertices down its full-upload path, which reallocates the
// buffer at exactly the current total.
void CPointSpriteDrawList::shrink() {
  mBufferedVertexCount = 0;
  bufferVertices();
}

void CPointSpriteDrawList::clear() {
  // Elements are released from draw management so the manager can file them again.
  for (const Entries* entries : {&mVisibleEntries, &mHiddenEntries})
    for (const tPointSpriteEntry& e : *entries) e->element->setDrawManaged(false);
  // Through deleteBuffer, so a name from an ended context is dropped without a GL delete.
  deleteBuffer(mVertexBuffer);
  mBufferedVertexCount = mVertexCount = mHiddenVertexCount = 0;
  mVisibleEntries.clear();
  mHiddenEntries.clear();
  mAlphaCursor = 0;
}

bool CPointSpriteDrawList::empty() { return mVisibleEntries.empty() && mHiddenEntries.empty(); }

// Writes the entry's transformed points into mScratch at position and records that offset. Depth
// is the first point's z plus the matrix tz: z 2 and tz 3 give 5, and an empty chunk gets tz
// alone.
void CPointSpriteDrawList::placePoints(tElementPointSpriteChunkPairEntryStruct& entry, uint16_t position) {
  const std::vector<tVect3>& points = entry.chunk->mVertices;
  const tMatrix23 m = entry.element->getMatrix();
  entry.dirty = false;
  entry.vertexOffset = position;
  entry.depth = (points.empty() ? tFixed() : points[0].z) + m.tz;
  // The partial-upload path never sizes mScratch, so it grows here when needed.
  if (mScratch.size() < size_t(position) + points.size()) mScratch.resize(size_t(position) + points.size());
  for (size_t i = 0; i < points.size(); ++i) mScratch[position + i] = m * points[i];
}

void CPointSpriteDrawList::bufferVertices() {
  // Buffers of a context that has ended are forgotten, not deleted.
  if (mBufferGeneration != gl_names::Generation()) {
    mVertexBuffer = 0;
    mBufferedVertexCount = 0;
  }
  if (mVertexBuffer == 0) genBuffer(mVertexBuffer);
  // Room is reserved for hidden points too, but only visible entries are written; after a full
  // upload the hidden tail stays zero.
  const size_t total = size_t(mVertexCount) + mHiddenVertexCount;
  glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
  uint32_t p = 0;
  // When the buffer is big enough, only entries that moved or are dirty are re-sent with
  // glBufferSubData. For example, 100 buffered with 60 visible and 30 hidden takes this path.
  if (total <= mBufferedVertexCount) {
    for (const tPointSpriteEntry& e : mVisibleEntries) {
      const size_t n = e->chunk->mVertices.size();
      if (e->vertexOffset != p || e->dirty) {
        placePoints(*e, static_cast<uint16_t>(p));
        glBufferSubData(GL_ARRAY_BUFFER, p * sizeof(tVect3), n * sizeof(tVect3), mScratch.data() + p);
      }
      p += static_cast<uint32_t>(n);
    }
  } else {
    // Growing, e.g. to 110 points past a buffer of 100, rebuilds the whole scratch and reallocates
    // with glBufferData.
    mScratch.assign(total, tVect3{});
    for (const tPointSpriteEntry& e : mVisibleEntries) {
      placePoints(*e, static_cast<uint16_t>(p));
      p += static_cast<uint32_t>(e->chunk->mVertices.size());
    }
    glBufferData(GL_ARRAY_BUFFER, total * sizeof(tVect3), mScratch.data(), GL_DYNAMIC_DRAW);
    mBufferedVertexCount = static_cast<uint16_t>(total);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  mVerticesDirty = false;
}

// Draws count points from vertex first as textured sprites. GL_COORD_REPLACE_OES supplies the
// texture coordinates, so the coordinate array is off during the call and the state is restored
// afterwards.
void CPointSpriteDrawList::drawPoints(int first, int count) {
  glColor4ub(255, 255, 255, 255);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnable(GL_POINT_SPRITE_OES);
  glTexEnvx(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);
  glBindTexture(GL_TEXTURE_2D, mTextureId);
  glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
  // Three GL_FIXED components per point, read from offset zero of the bound buffer.
  glVertexPointer(3, GL_FIXED, 0, nullptr);
  glColor4ub(255, 255, 255, 255);
  glPointSizex(mPointSize.raw());
  glDrawArrays(GL_POINTS, first, count);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glTexEnvx(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_FALSE);
  glDisable(GL_POINT_SPRITE_OES);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void CPointSpriteDrawList::draw() {
  // Sorted before any upload, so a rebuffer writes points in front-to-back order.
  std::sort(mVisibleEntries.begin(), mVisibleEntries.end(), SortZFrontBack);
  // A buffer from an ended context is rebuilt even when nothing is dirty.
  if (mVerticesDirty || (mVertexBuffer != 0 && mBufferGeneration != gl_names::Generation())) bufferVertices();
  drawPoints(0, mVertexCount);
}

int CPointSpriteDrawList::prepareAlphaDraw() {
  // Depths are computed when points are placed, so pending changes are buffered before sorting by
  // depth.
  if (mVerticesDirty) bufferVertices();
  std::sort(mVisibleEntries.begin(), mVisibleEntries.end(), SortZBackFront);
  // Ranges of the alpha pass need the buffer in this order: entries the sort moved are
  // placed again now.
  uint32_t p = 0;
  // An entry whose offset no longer matches its sorted position forces a rewrite, so each
  // drawZDepth range is contiguous in depth order.
  for (const tPointSpriteEntry& e : mVisibleEntries) {
    if (e->vertexOffset != p) mVerticesDirty = true;
    p += static_cast<uint32_t>(e->chunk->mVertices.size());
  }
  if (mVerticesDirty || (mVertexBuffer != 0 && mBufferGeneration != gl_names::Generation())) bufferVertices();
  mAlphaCursor = 0;
  // The smallest depth seeds the manager's heap.
  return mVisibleEntries.empty() ? kSpriteEnd : mVisibleEntries.front()->depth.raw();
}

// Draws, in one call, the run of entries from the cursor whose depth is at most limit, and returns
// the next entry's depth. With depths 1, 3, 5 and limit 3, it draws two entries and returns 5.
int CPointSpriteDrawList::drawZDepth(int limit) {
  if (mVertexCount == 0 || mAlphaCursor >= mVisibleEntries.size()) return kSpriteEnd;
  const auto from = mVisibleEntries.begin() + static_cast<std::ptrdiff_t>(mAlphaCursor);
  // upper_bound finds the first entry deeper than limit, so ties with limit are drawn now.
  const auto to = std::upper_bound(from, mVisibleEntries.end(), limit,
                                   [](int l, const tPointSpriteEntry& e) { return l < e->depth.raw(); });
  const int start = (*from)->vertexOffset;
  // The last run ends at mVertexCount, the end of the visible points.
  const int end = to == mVisibleEntries.end() ? mVertexCount : (*to)->vertexOffset;
  if (end > start) drawPoints(start, end - start);
  mAlphaCursor = static_cast<size_t>(to - mVisibleEntries.begin());
  return to == mVisibleEntries.end() ? kSpriteEnd : (*to)->depth.raw();
}
