// Textured draw lists: uploads of transformed vertices, texture coordinates and indices,
// in full when the buffers must grow, else only the ranges that changed.
#include <GLES/gl.h>

#include <algorithm>

#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CGraphicElement.h>
#include <Sparvo2D/CTexturedDrawList.h>
#include <SparvoJSON/BaseUtils.h>
#include "context/GLNames.h"

namespace {
// The largest uint16_t value. An entry marked with it almost always differs from the running
// offset in bufferIndices, so its indices get placed and written again.
constexpr uint16_t kUploadUnplaced = 0xFFFF;
constexpr char kUnit[] = "Sparvo2D/Src/CTexturedDrawList";
// Stride 0 in glVertexPointer and glTexCoordPointer means tightly packed values: three and two
// GLfixed per element, with no padding.
static_assert(sizeof(tVect3) == 12 && sizeof(tVect2) == 8, "vertices go to GL as packed GL_FIXED");

// Changed ranges of one buffer, sent to GL as few calls: a range that follows the pending one
// within a small gap joins it, the gap re-sent from the scratch array, which mirrors the whole
// buffer. One GL call costs more than copying a few kilobytes.
class RunUploader {
 public:
  // mMaxGap is 4096 bytes in elements. That is 341 for 12-byte tVect3, 512 for 8-byte tVect2 and
  // 2048 for uint16_t indices.
  RunUploader(GLenum target, GLuint buffer, size_t stride, const void* data)
      : mTarget(target),
        mBuffer(buffer),
        mStride(stride),
        mMaxGap(kJoinBytes / stride),
        mData(static_cast<const unsigned char*>(data)) {}
  // Ranges must come in ascending order. Example with tVect3: pending first 0, count 4, then
  // add(10, 4). The gap of 6 is at most 341, so the count becomes 14 and elements 4 to 9 are
  // re-sent unchanged from the scratch array. A range that starts before the pending end, or
  // beyond the gap, flushes and starts a new run.
  void add(size_t first, size_t count) {
    if (count == 0) return;
    const size_t end = mFirst + mCount;
    if (mCount != 0 && first >= end && first - end <= mMaxGap) {
      mCount = first + count - mFirst;
      return;
    }
    flush();
    mFirst = first;
    mCount = count;
  }
  // Sends the pending run with one glBufferSubData at byte offset first times stride, then
  // unbinds. Nothing flushes on destruction, so callers must call this after their last add.
  void flush() {
    if (mCount == 0) return;
    glBindBuffer(mTarget, mBuffer);
    glBufferSubData(mTarget, static_cast<GLintptr>(mFirst * mStride), static_cast<GLsizeiptr>(mCount * mStride),
                    mData + mFirst * mStride);
    glBindBuffer(mTarget, 0);
    mCount = 0;
  }

 private:
  static constexpr size_t kJoinBytes = 4096;
  GLenum mTarget;
  GLuint mBuffer;
  size_t mStride;
  size_t mMaxGap;  // in elements
  const unsigned char* mData;
  size_t mFirst = 0;
  size_t mCount = 0;
};
}  // namespace

// Depth is vertex 0's z plus the matrix's tz; an empty chunk uses zero plus tz. Each vertex is
// multiplied by the element's matrix, which getMatrix rebuilds only when dirty. The scratch array
// only grows.
void CTexturedDrawList::placeVertices(Entry& entry, uint16_t position) {
  // Transforms into the scratch array at `position` and records the entry's depth.
  const CTexturedChunk& chunk = *entry.chunk;
  const tMatrix23 m = entry.element->getMatrix();
  entry.depth = (chunk.mVertices.empty() ? tFixed() : chunk.mVertices[0].z) + m.tz;
  const size_t n = chunk.mVertices.size();
  if (mScratchVertices.size() < size_t(position) + n) mScratchVertices.resize(size_t(position) + n);
  tVect3* out = mScratchVertices.data() + position;
  for (size_t i = 0; i < n; ++i) out[i] = m * chunk.mVertices[i];
}

// A changed gl_names generation zeroes every buffer name and both buffered counts. That makes the
// next upload create new buffers and take the full path.
void CTexturedDrawList::forgetStaleBuffers() {
  // Names from a context that has ended are forgotten and everything is sent again.
  if (mBufferGeneration == gl_names::Generation()) return;
  mBufferGeneration = gl_names::Generation();
  mVertexBuffer = mTexCoordBuffer = mIndexBuffers[0] = mIndexBuffers[1] = 0;
  mBufferedVertexCount = mBufferedIndexCount = 0;
  mVerticesDirty = mIndicesDirty = true;
}

// Takes the full path when the list holds more vertices than are buffered. It lays all entries out
// one after another in mEntries order, clears their dirty flags and re-sends both buffers with
// glBufferData. Otherwise only dirty or shifted entries are rewritten, into the existing buffers.
void CTexturedDrawList::bufferVertices() {
  forgetStaleBuffers();
  if (mVertexBuffer == 0) {
    genBuffer(mVertexBuffer);
    genBuffer(mTexCoordBuffer);
  }
  uint32_t p = 0;
  if (mBufferedVertexCount < mVertexCount) {
    mScratchVertices.resize(mVertexCount);
    // assign zero-fills, so vertices without a texture coordinate get (0, 0).
    mScratchTexCoords.assign(mVertexCount, tVect2{});
    for (Entry& entry : mEntries) {
      entry.dirtyFlags = 0;
      entry.vertexOffset = static_cast<uint16_t>(p);
      // A new vertex offset changes the entry's index values, so the entry is marked for
      // bufferIndices to place again.
      entry.indexOffset = kUploadUnplaced;
      const CTexturedChunk& chunk = *entry.chunk;
      // A chunk changed behind the list's back must not write past the scratch arrays.
      if (mScratchTexCoords.size() < p + chunk.mVertices.size()) mScratchTexCoords.resize(p + chunk.mVertices.size());
      // A chunk with fewer texture coordinates than vertices keeps zeros for the rest.
      const size_t n = std::min(chunk.mVertices.size(), chunk.mTexCoords.size());
      std::copy_n(chunk.mTexCoords.begin(), n, mScratchTexCoords.begin() + p);
      placeVertices(entry, static_cast<uint16_t>(p));
      p += static_cast<uint32_t>(chunk.mVertices.size());
    }
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, mVertexCount * sizeof(tVect3), mScratchVertices.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, mTexCoordBuffer);
    glBufferData(GL_ARRAY_BUFFER, mVertexCount * sizeof(tVect2), mScratchTexCoords.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    mBufferedVertexCount = mVertexCount;
    // Checks that the chunks' vertex counts add up to mVertexCount.
    BaseUtils::Instance()->Assert(p == mVertexCount, kUnit, 414,
                                  "CTexturedDrawList::bufferVertices 1 vertex count mismatch\n");
  } else {
    // Changed ranges that follow each other go to GL in one call per buffer.
    size_t total = 0;
    // The total comes from the current chunks, and the scratch arrays only grow, so offsets up to
    // the total stay in range.
    for (const Entry& entry : mEntries) total += entry.chunk->mVertices.size();
    if (mScratchVertices.size() < total) mScratchVertices.resize(total);
    if (mScratchTexCoords.size() < total) mScratchTexCoords.resize(total);
    RunUploader vertices(GL_ARRAY_BUFFER, mVertexBuffer, sizeof(tVect3), mScratchVertices.data());
    RunUploader texCoords(GL_ARRAY_BUFFER, mTexCoordBuffer, sizeof(tVect2), mScratchTexCoords.data());
    for (Entry& entry : mEntries) {
      const CTexturedChunk& chunk = *entry.chunk;
      const size_t n = chunk.mVertices.size();
      // Example: entries A, B and C of four vertices each sit at 0, 4 and 8. If B leaves, C finds
      // p equal to 4, not 8. It is then marked with both bits, moved to 4 and unplaced for
      // indices.
      if (entry.vertexOffset != p) {  // an earlier entry left: placed again
        entry.dirtyFlags = 3;
        entry.vertexOffset = static_cast<uint16_t>(p);
        entry.indexOffset = kUploadUnplaced;
      }
      // Bit 2 means the texture coordinates changed. They are copied, and any shortfall up to the
      // vertex count is zero-filled.
      if (entry.dirtyFlags & 2u) {
        entry.dirtyFlags &= ~2u;
        const size_t have = std::min(n, chunk.mTexCoords.size());
        std::copy_n(chunk.mTexCoords.begin(), have, mScratchTexCoords.begin() + p);
        std::fill(mScratchTexCoords.begin() + p + have, mScratchTexCoords.begin() + p + n, tVect2{});
        texCoords.add(p, n);
      }
      // Bit 1 means the vertices changed. They are transformed again, which also refreshes the
      // entry's depth.
      if (entry.dirtyFlags & 1u) {
        entry.dirtyFlags &= ~1u;
        placeVertices(entry, static_cast<uint16_t>(p));
        vertices.add(p, n);
      }
      p += static_cast<uint32_t>(n);
    }
    // Sends the pending runs that add kept back.
    vertices.flush();
    texCoords.flush();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    BaseUtils::Instance()->Assert(p == mVertexCount, kUnit, 472,
                                  "CTexturedDrawList::bufferVertices 2 vertex count mismatch\n");
  }
  mVerticesDirty = false;
}

// Adds the entry's vertex offset to each chunk-local index. Example: {0, 1, 2, 2, 1, 3} at offset
// 8 becomes {8, 9, 10, 10, 9, 11}.
void CTexturedDrawList::writeIndices(const Entry& entry, uint16_t* out) const {
  for (uint16_t index : entry.chunk->mIndices) *out++ = static_cast<uint16_t>(index + entry.vertexOffset);
}

// Index buffer 1 is created only for alpha lists, which draw through both buffers. The full path
// runs when the visible index count exceeds what was buffered. Otherwise only entries whose
// running offset differs from the stored one are rewritten.
void CTexturedDrawList::bufferIndices() {
  if (mIndexBuffers[0] == 0) {
    genBuffer(mIndexBuffers[0]);
    if (mHasAlpha) genBuffer(mIndexBuffers[1]);
  }
  // An alpha list writes its indices per draw call; here it only records their places.
  const bool upload = !mHasAlpha;
  uint32_t q = 0;
  // For alpha lists only the offsets are recorded on this path, and nothing goes to GL.
  if (mVisibleIndexCount > mBufferedIndexCount) {
    if (upload) mScratchIndices.resize(mVisibleIndexCount);
    for (Entry* entry : mVisibleEntries) {
      entry->indexOffset = static_cast<uint16_t>(q);
      if (upload) {
        if (mScratchIndices.size() < q + entry->chunk->mIndices.size())
          mScratchIndices.resize(q + entry->chunk->mIndices.size());
        writeIndices(*entry, mScratchIndices.data() + q);
      }
      q += static_cast<uint32_t>(entry->chunk->mIndices.size());
    }
    if (upload) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffers[0]);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, mVisibleIndexCount * sizeof(uint16_t), mScratchIndices.data(),
                   GL_DYNAMIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    mBufferedIndexCount = mVisibleIndexCount;
    BaseUtils::Instance()->Assert(q == mVisibleIndexCount, kUnit, 528,
                                  "CTexturedDrawList::bufferIndices 1 index count mismatch\n");
  } else {
    size_t total = 0;
    for (const Entry* entry : mVisibleEntries) total += entry->chunk->mIndices.size();
    if (upload && mScratchIndices.size() < total) mScratchIndices.resize(total);
    RunUploader indices(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffers[0], sizeof(uint16_t), mScratchIndices.data());
    for (Entry* entry : mVisibleEntries) {
      const size_t k = entry->chunk->mIndices.size();
      // An entry keeps its buffered indices only while its offset in the visible order is
      // unchanged. An entry unplaced by bufferVertices is rewritten here.
      if (entry->indexOffset != q) {
        entry->indexOffset = static_cast<uint16_t>(q);
        if (upload) {
          writeIndices(*entry, mScratchIndices.data() + q);
          indices.add(q, k);
        }
      }
      q += static_cast<uint32_t>(k);
    }
    indices.flush();
    // Checks that the visible chunks' index counts add up to mVisibleIndexCount.
    BaseUtils::Instance()->Assert(q == mVisibleIndexCount, kUnit, 568,
                                  "CTexturedDrawList::bufferIndices 3 index count mismatch\n");
  }
  mIndicesDirty = false;
}
