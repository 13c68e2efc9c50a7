// Textured draw lists: membership of (element, chunk) pairs, visibility and dirty marks.
#include <Sparvo2D/CTexturedDrawList.h>

#include <functional>
#include <new>

#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CGraphicElement.h>
#include <SparvoJSON/BaseUtils.h>

namespace {
// Offset of an entry whose indices are not yet placed; show resets an entry to it.
constexpr uint16_t kUnplaced = 0xFFFF;
constexpr size_t kMaxTotal = 0xFFFF;  // vertex and index totals are 16-bit
}  // namespace

// Combines both pointer hashes as element times 31 plus chunk.
size_t CTexturedDrawList::PairHash::operator()(const PairKey& k) const {
  return std::hash<const void*>()(k.element) * 31 + std::hash<const void*>()(k.chunk);
}

CTexturedDrawList::CTexturedDrawList()
    : mIndexBuffers{0, 0},
      mNextIndexBuffer(0),
      mTexCoordBuffer(0),
      mBufferedIndexCount(0),
      mVisibleIndexCount(0),
      mHiddenIndexCount(0),
      mIndicesDirty(false),
      mAlphaCursor(0) {}

// The vertex buffer is deleted by the CDrawList destructor, which runs after this one.
CTexturedDrawList::~CTexturedDrawList() {
  deleteBuffer(mIndexBuffers[0]);
  deleteBuffer(mIndexBuffers[1]);
  deleteBuffer(mTexCoordBuffer);
}

// Compares against the list's texture id. A null chunk, or one retextured since it was filed, does
// not match, and the pair operations then return false.
bool CTexturedDrawList::sameTexture(const CTexturedChunk* chunk) const {
  return chunk && chunk->mTextureId == mTextureId;
}

// A negative visible accepts any entry, 0 only hidden ones and nonzero only visible ones. Returns
// the pair's first match, or null.
CTexturedDrawList::Entry* CTexturedDrawList::findEntry(const boost::shared_ptr<CGraphicElement>& element,
                                                       const CTexturedChunk* chunk, int visible) {
  const auto found = mPairs.find(PairKey{element.get(), chunk});
  if (found == mPairs.end()) return nullptr;
  for (const auto& it : found->second)
    if (visible < 0 || it->visible == (visible != 0)) return &*it;
  return nullptr;
}

// Records the entry's index in its set so unlinkSlot can remove it in constant time.
void CTexturedDrawList::linkSlot(Entry& entry, bool visible) {
  std::vector<Entry*>& slots = visible ? mVisibleEntries : mHiddenEntries;
  entry.visible = visible;
  entry.slot = static_cast<uint32_t>(slots.size());
  slots.push_back(&entry);
}

void CTexturedDrawList::unlinkSlot(Entry& entry) {
  // The visible entries are sorted again before any use, so a swap keeps nothing from
  // mattering; the hidden ones have no order of their own.
  std::vector<Entry*>& slots = entry.visible ? mVisibleEntries : mHiddenEntries;
  // The last entry takes the freed slot: [A, B, C] without A becomes [C, B], with C's slot set to
  // 0. An entry that is itself last overwrites its own slot before the pop.
  Entry* last = slots.back();
  slots[entry.slot] = last;
  last->slot = entry.slot;
  slots.pop_back();
}

void CTexturedDrawList::relinkSlot(Entry& entry, bool visible) {
  std::vector<Entry*>& to = visible ? mVisibleEntries : mHiddenEntries;
  to.push_back(&entry);  // the one step that asks for memory, before anything changes
  // Unlinks from the set named by the old visible flag, so the flag changes only afterwards. The
  // target is the other set, so the unlink leaves its size alone.
  unlinkSlot(entry);
  entry.visible = visible;
  entry.slot = static_cast<uint32_t>(to.size() - 1);
}

// Files one entry for the pair, and the first chunk fixes the list's texture and alpha. A pair
// filed twice gets two entries under one key.
bool CTexturedDrawList::add(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) {
  boost::shared_ptr<CTexturedChunk> textured = boost::dynamic_pointer_cast<CTexturedChunk>(chunk);
  if (!textured || !element) return false;
  if (mTextureFixed && textured->mTextureId != mTextureId) return false;
  // A full list refuses; the draw manager then opens a further list of the same texture.
  const size_t vertices = textured->mVertices.size();
  const size_t indices = textured->mIndices.size();
  // mVertexCount and the summed index counts include hidden entries; 65000 vertices plus a chunk
  // of 600 is refused.
  if (mVertexCount + vertices > kMaxTotal || size_t(mVisibleIndexCount) + mHiddenIndexCount + indices > kMaxTotal)
    return false;
  if (!mTextureFixed) {
    BaseUtils::Instance()->Assert(textured->mTextureId != 0, "Sparvo2D/Src/CTexturedDrawList", 40,
                                  "CTexturedDrawList::add adding item with no TextureId\n");
    mTextureId = textured->mTextureId;
    mHasAlpha = textured->mHasAlpha;
    mTextureFixed = true;
  }
  const Entry fresh{0, tFixed(), kUnplaced, kUnplaced, element, textured, false, 0};
  // A spare entry is moved in by splice, which needs no allocation.
  if (mSpareEntries.empty()) {
    mEntries.push_back(fresh);
  } else {
    mEntries.splice(mEntries.end(), mSpareEntries, mSpareEntries.begin());
    mEntries.back() = fresh;
  }
  const auto it = std::prev(mEntries.end());
  const PairKey key{element.get(), textured.get()};
  auto pair = mPairs.find(key);
  const bool visible = element->getVisibility();
  // Filed whole or not at all: an entry that its pair does not find could never be taken out.
  bool keyAdded = false, listed = false;
  try {
    // A spare map node is given the new key and inserted without allocating.
    if (pair == mPairs.end() && !mSparePairs.empty()) {
      PairMap::node_type node = std::move(mSparePairs.back());
      mSparePairs.pop_back();
      node.key() = key;
      pair = mPairs.insert(std::move(node)).position;
      keyAdded = true;
    }
    if (pair == mPairs.end()) {
      pair = mPairs.emplace(key, std::vector<std::list<Entry>::iterator>()).first;
      keyAdded = true;
    }
    pair->second.push_back(it);
    listed = true;
    linkSlot(*it, visible);
  } catch (...) {
    // Steps are undone in reverse, and the entry returns to the spares without its references.
    if (listed) pair->second.pop_back();
    if (keyAdded) mPairs.erase(pair);
    mSpareEntries.splice(mSpareEntries.end(), mEntries, it);
    it->element.reset();
    it->chunk.reset();
    throw;
  }
  // Counts change only after the entry is fully filed.
  mVertexCount = static_cast<uint16_t>(mVertexCount + vertices);
  if (visible)
    mVisibleIndexCount = static_cast<uint16_t>(mVisibleIndexCount + indices);
  else
    mHiddenIndexCount = static_cast<uint16_t>(mHiddenIndexCount + indices);
  // The draw manager asks this list first for later operations on the chunk.
  textured->mOwnerList = shared_from_this();
  mVerticesDirty = mIndicesDirty = true;
  return true;
}

bool CTexturedDrawList::remove(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) {
  const auto* textured = dynamic_cast<const CTexturedChunk*>(chunk.get());
  if (!sameTexture(textured)) return false;
  const auto found = mPairs.find(PairKey{element.get(), textured});
  if (found == mPairs.end()) return false;
  // The pair's oldest entry is the one removed.
  const auto it = found->second.front();
  found->second.erase(found->second.begin());
  if (found->second.empty()) {
    // An emptied key's node is extracted and kept for reuse by add.
    PairMap::node_type node = mPairs.extract(found);
    try {
      mSparePairs.push_back(std::move(node));
    } catch (const std::bad_alloc&) {  // kept for reuse only when there is room: removal never fails
    }
  }
  // Counted by where the entry is, which is where the element's visibility put it.
  const uint16_t indices = static_cast<uint16_t>(textured->mIndices.size());
  mVertexCount = static_cast<uint16_t>(mVertexCount - textured->mVertices.size());
  if (it->visible)
    mVisibleIndexCount = static_cast<uint16_t>(mVisibleIndexCount - indices);
  else
    mHiddenIndexCount = static_cast<uint16_t>(mHiddenIndexCount - indices);
  // The slot is freed before the entry moves to the spares.
  unlinkSlot(*it);
  // Kept for reuse without its references, which must not outlive the pair.
  mSpareEntries.splice(mSpareEntries.end(), mEntries, it);
  it->element.reset();
  it->chunk.reset();
  mVerticesDirty = mIndicesDirty = true;
  return true;
}

bool CTexturedDrawList::hide(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) {
  const auto* textured = dynamic_cast<const CTexturedChunk*>(chunk.get());
  if (!sameTexture(textured)) return false;
  // Only a visible entry of the pair can be hidden.
  Entry* entry = findEntry(element, textured, 1);
  if (!entry) return false;
  relinkSlot(*entry, false);
  const uint16_t indices = static_cast<uint16_t>(textured->mIndices.size());
  // The vertex count stays as it is, since it already includes hidden entries; only the index
  // counts move.
  mVisibleIndexCount = static_cast<uint16_t>(mVisibleIndexCount - indices);
  mHiddenIndexCount = static_cast<uint16_t>(mHiddenIndexCount + indices);
  mIndicesDirty = true;
  return true;
}

bool CTexturedDrawList::show(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) {
  const auto* textured = dynamic_cast<const CTexturedChunk*>(chunk.get());
  if (!sameTexture(textured)) return false;
  Entry* entry = findEntry(element, textured, 0);
  if (!entry) return false;
  relinkSlot(*entry, true);
  entry->indexOffset = kUnplaced;  // its indices are placed again
  const uint16_t indices = static_cast<uint16_t>(textured->mIndices.size());
  mHiddenIndexCount = static_cast<uint16_t>(mHiddenIndexCount - indices);
  mVisibleIndexCount = static_cast<uint16_t>(mVisibleIndexCount + indices);
  mIndicesDirty = true;
  return true;
}

bool CTexturedDrawList::markPair(const boost::shared_ptr<CGraphicElement>& element,
                                 const boost::shared_ptr<CDrawChunk>& chunk, uint32_t flag) {
  const auto* textured = dynamic_cast<const CTexturedChunk*>(chunk.get());
  if (!sameTexture(textured)) return false;
  const auto found = mPairs.find(PairKey{element.get(), textured});
  if (found == mPairs.end()) return false;
  // Every entry of the pair moves with its element.
  for (const auto& it : found->second) it->dirtyFlags |= flag;
  mVerticesDirty = true;
  return true;
}

bool CTexturedDrawList::markDirtyVertices(boost::shared_ptr<CGraphicElement> element,
                                          boost::shared_ptr<CDrawChunk> chunk) {
  // Flag 1 marks vertices and markDirtyTexCoords uses flag 2; both set only mVerticesDirty.
  return markPair(element, chunk, 1u);
}

bool CTexturedDrawList::markDirtyTexCoords(boost::shared_ptr<CGraphicElement> element,
                                           boost::shared_ptr<CDrawChunk> chunk) {
  return markPair(element, chunk, 2u);
}

// Spare entries do not count.
bool CTexturedDrawList::empty() { return mEntries.empty(); }

// Zero buffered counts force a full re-upload. The scratch vectors and spares are swapped for
// empty ones to release their memory.
void CTexturedDrawList::shrink() {
  mBufferedVertexCount = 0;
  mBufferedIndexCount = 0;
  mVerticesDirty = mIndicesDirty = true;
  mScratchVertices = std::vector<tVect3>();
  mScratchTexCoords = std::vector<tVect2>();
  mScratchIndices = std::vector<uint16_t>();
  mSpareEntries.clear();
  mSparePairs = std::vector<PairMap::node_type>();
}

void CTexturedDrawList::clear() {
  // Elements are released from draw management so the manager can file them again.
  for (Entry& entry : mEntries) entry.element->setDrawManaged(false);
  deleteBuffer(mIndexBuffers[0]);
  deleteBuffer(mIndexBuffers[1]);
  deleteBuffer(mVertexBuffer);
  deleteBuffer(mTexCoordBuffer);
  mBufferedVertexCount = mVertexCount = 0;
  mTextureId = 0;
  // Unfixed, so the list can take a chunk of any texture afterwards.
  mTextureFixed = false;
  mBufferedIndexCount = mVisibleIndexCount = mHiddenIndexCount = 0;
  mVisibleEntries.clear();
  mHiddenEntries.clear();
  mPairs.clear();
  mEntries.clear();
  mSpareEntries.clear();
  mSparePairs.clear();
  mAlphaCursor = 0;
}
