// Textured draw lists: the opaque pass (one call per list) and the alpha pass protocol,
// which draws runs of depth-sorted entries through two alternating index buffers.
#include <GLES/gl.h>

#include <algorithm>

#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CTexturedDrawList.h>

namespace {
constexpr int kEnd = 0x7FFFFFFF;  // MAX_X: no further entry
}

// Orders the visible entries by raw depth, largest first when nearestFirst is true and smallest
// first when false. The is_sorted check means an already ordered list keeps its slots and tie
// order untouched. std::sort is not stable, so equal depths may swap whenever a sort does run.
void CTexturedDrawList::sortVisible(bool nearestFirst) {
  // Unchanged scenes are already in order: skip the sort, keep the order of ties.
  auto before = [nearestFirst](const Entry* a, const Entry* b) {
    return nearestFirst ? b->depth < a->depth : a->depth < b->depth;
  };
  if (std::is_sorted(mVisibleEntries.begin(), mVisibleEntries.end(), before)) return;
  std::sort(mVisibleEntries.begin(), mVisibleEntries.end(), before);
  // Slots are rewritten only after a real sort, so each entry's slot is its current position in
  // mVisibleEntries.
  for (size_t i = 0; i < mVisibleEntries.size(); ++i) mVisibleEntries[i]->slot = static_cast<uint32_t>(i);
}

// Resets the current colour to opaque white, binds the list's texture and points both client
// arrays at offset 0 of the list's buffers. GL_ARRAY_BUFFER is left bound, so callers unbind it
// after drawing.
void CTexturedDrawList::bindArrays() {
  glColor4ub(255, 255, 255, 255);
  glBindTexture(GL_TEXTURE_2D, mTextureId);
  glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
  glVertexPointer(3, GL_FIXED, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, mTexCoordBuffer);
  glTexCoordPointer(2, GL_FIXED, 0, nullptr);
}

// The order of steps matters. forgetStaleBuffers comes first, so a lost context sets both dirty
// flags. Vertices are placed before the sort because placeVertices records the depths the sort
// uses. Indices come after the sort because bufferIndices lays them out in visible order.
void CTexturedDrawList::draw() {
  forgetStaleBuffers();
  if (mVerticesDirty) bufferVertices();
  sortVisible(true);
  if (mIndicesDirty) bufferIndices();
  // Nothing visible: returns before any GL state is touched.
  if (mVisibleIndexCount == 0) return;
  bindArrays();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffers[0]);
  glDrawElements(GL_TRIANGLES, mVisibleIndexCount, GL_UNSIGNED_SHORT, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Sorts by ascending depth for the alpha pass and creates both index buffers. It resets the cursor
// and returns the first entry's raw depth, or kEnd when no entry is visible. The caller then calls
// drawZDepth with rising limits.
int CTexturedDrawList::prepareAlphaDraw() {
  forgetStaleBuffers();
  if (mVerticesDirty) bufferVertices();
  sortVisible(false);
  if (mIndexBuffers[0] == 0) {
    genBuffer(mIndexBuffers[0]);
    genBuffer(mIndexBuffers[1]);
  }
  mAlphaCursor = 0;
  return mVisibleEntries.empty() ? kEnd : mVisibleEntries.front()->depth.raw();
}

// Draws, in one call, every remaining entry whose raw depth is at most limit, then returns the raw
// depth of the next undrawn entry. Example: depths 1, 3, 3, 7 with the cursor at 0 and limit 3
// draws three entries, sets the cursor to 3 and returns 7. A following call with limit 7 draws the
// last entry and returns kEnd.
int CTexturedDrawList::drawZDepth(int limit) {
  if (mVisibleIndexCount == 0 || mAlphaCursor >= mVisibleEntries.size()) return kEnd;
  const auto from = mVisibleEntries.begin() + static_cast<std::ptrdiff_t>(mAlphaCursor);
  // upper_bound needs ascending depths, which sortVisible(false) in prepareAlphaDraw provides.
  const auto to =
      std::upper_bound(from, mVisibleEntries.end(), limit, [](int l, const Entry* e) { return l < e->depth.raw(); });
  if (to == from) return kEnd;
  size_t count = 0;
  for (auto it = from; it != to; ++it) count += (*it)->chunk->mIndices.size();
  mScratchIndices.resize(count);
  uint16_t* out = mScratchIndices.data();
  for (auto it = from; it != to; ++it) {
    writeIndices(**it, out);
    out += (*it)->chunk->mIndices.size();
  }
  mAlphaCursor = static_cast<size_t>(to - mVisibleEntries.begin());
  const int next = mAlphaCursor < mVisibleEntries.size() ? mVisibleEntries[mAlphaCursor]->depth.raw() : kEnd;
  // Entries without triangles draw nothing, and the entries after them still get their turn.
  if (count == 0) return next;
  // Each drawn run takes the other of the two index buffers, alternating 0 and 1.
  const uint32_t buffer = mIndexBuffers[mNextIndexBuffer];
  mNextIndexBuffer = 1 - mNextIndexBuffer;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  // glBufferData replaces the whole buffer with just this run's indices, so the draw starts at
  // offset 0.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, count * sizeof(uint16_t), mScratchIndices.data(), GL_DYNAMIC_DRAW);
  bindArrays();
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  return next;
}
