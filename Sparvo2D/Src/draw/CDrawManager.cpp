// The draw manager: files chunks into draw lists, forwards pair operations to them and
// draws the frame: opaque lists, then the alpha lists merged by depth through a heap.
#include <Sparvo2D/CDrawManager.h>

#include <GLES/gl.h>

#include <algorithm>
#include <vector>

#include "Plovix/Tessel/DebugMPI.h"

CDrawManager* CDrawManager::mInstance = nullptr;

namespace {
constexpr int kManagerEnd = 0x7FFFFFFF;  // MAX_X

using ListDeque = std::deque<boost::shared_ptr<CDrawList>>;

bool SwapOut(ListDeque& lists, const CDrawList* list) {
  for (auto& held : lists)
    if (held.get() == list) {
      std::swap(held, lists.back());
      lists.pop_back();
      return true;
    }
  return false;
}

// Heap order: the record of the smallest depth on top.
bool SortAlphaDrawLists(const tAlphaDrawList& a, const tAlphaDrawList& b) { return a.depth > b.depth; }
}  // namespace

CDrawManager* CDrawManager::Instance() {
  if (!mInstance) mInstance = new CDrawManager();
  return mInstance;
}

void CDrawManager::Destroy() {
  // Textures that die with the lists find no manager to tell.
  CDrawManager* doomed = mInstance;
  mInstance = nullptr;
  delete doomed;
}

void CDrawManager::add(boost::shared_ptr<CGraphicElement> element) {
  if (!element || element->mDrawManaged) return;
  const std::vector<boost::shared_ptr<CDrawChunk>>& chunks = element->getChunks();
  size_t filed = 0;
  try {
    for (; filed < chunks.size(); ++filed) add(element, chunks[filed]);
  } catch (...) {
    // Filed whole or not at all: remove(element) takes back only a managed element.
    for (size_t i = 0; i < filed; ++i) remove(element, chunks[i]);
    throw;
  }
  element->setDrawManaged(true);
}

bool CDrawManager::remove(boost::shared_ptr<CGraphicElement> element) {
  if (!element || !element->mDrawManaged) return true;
  bool all = true;
  for (const auto& chunk : element->getChunks()) all = remove(element, chunk) && all;
  element->setDrawManaged(false);
  return all;
}

void CDrawManager::add(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) {
  if (!element || !chunk) return;
  // Elements that share a chunk are drawn from one list...
  if (const boost::shared_ptr<CDrawList> owner = chunk->mOwnerList.lock())
    if (owner->add(element, chunk)) return;
  // ...unless that list refuses the pair (full, or another texture): it is placed elsewhere,
  // never left undrawn.
  ListDeque& lists = chunk->mHasAlpha ? mAlphaLists : mOpaqueLists;
  for (const auto& list : lists)
    if (list->add(element, chunk)) return;
  boost::shared_ptr<CDrawList> list = chunk->createDrawList();
  if (list && list->add(element, chunk)) {
    lists.push_back(list);
    return;
  }
  Plovix::Tessel::CDebugMPI(0).DebugOut(Plovix::Tessel::kDbgLvlImportant,
                                        "CDrawManager::add no draw list takes a chunk of %u vertices\n",
                                        static_cast<unsigned>(chunk->mVertices.size()));
}

bool CDrawManager::remove(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) {
  if (!element || !chunk) return false;
  // A pair the owner list does not hold was placed elsewhere when that list refused it.
  if (const boost::shared_ptr<CDrawList> owner = chunk->mOwnerList.lock())
    if (owner->remove(element, chunk)) {
      dropIfTextureless(owner.get());
      return true;
    }
  for (const auto& list : mOpaqueLists)
    if (list->remove(element, chunk)) {
      dropIfTextureless(list.get());
      return true;
    }
  for (size_t i = 0; i < mAlphaLists.size(); ++i) {
    if (!mAlphaLists[i]->remove(element, chunk)) continue;
    if (mAlphaLists[i]->empty()) {
      std::swap(mAlphaLists[i], mAlphaLists.back());
      mAlphaLists.pop_back();
    }
    return true;
  }
  return false;
}

bool CDrawManager::forward(const boost::shared_ptr<CGraphicElement>& element,
                           const boost::shared_ptr<CDrawChunk>& chunk, PairOperation operation) {
  if (!element || !chunk) return false;
  if (const boost::shared_ptr<CDrawList> owner = chunk->mOwnerList.lock())
    if (((*owner).*operation)(element, chunk)) return true;
  for (const ListDeque* lists : {&mOpaqueLists, &mAlphaLists})
    for (const auto& list : *lists)
      if (((*list).*operation)(element, chunk)) return true;
  return false;
}

bool CDrawManager::show(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) {
  return forward(element, chunk, &CDrawList::show);
}

bool CDrawManager::hide(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk) {
  return forward(element, chunk, &CDrawList::hide);
}

bool CDrawManager::markDirtyVertices(const boost::shared_ptr<CGraphicElement>& element,
                                     const boost::shared_ptr<CDrawChunk>& chunk) {
  return forward(element, chunk, &CDrawList::markDirtyVertices);
}

void CDrawManager::addList(boost::shared_ptr<CDrawList> list) {
  if (!list) return;
  (list->mHasAlpha ? mAlphaLists : mOpaqueLists).push_back(list);
}

bool CDrawManager::removeList(boost::shared_ptr<CDrawList> list) {
  return SwapOut(mOpaqueLists, list.get()) || SwapOut(mAlphaLists, list.get());
}

void CDrawManager::drawAll() {
  glDisable(GL_BLEND);
  for (const auto& list : mOpaqueLists) list->draw();
  glEnable(GL_BLEND);

  // Kept between frames so a frame allocates nothing; it ends every frame empty.
  std::vector<tAlphaDrawList>& heap = mAlphaHeap;
  heap.clear();
  heap.reserve(mAlphaLists.size());
  for (const auto& list : mAlphaLists) heap.push_back(tAlphaDrawList{list->prepareAlphaDraw(), list});
  std::make_heap(heap.begin(), heap.end(), SortAlphaDrawLists);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), SortAlphaDrawLists);
    tAlphaDrawList top = heap.back();
    heap.pop_back();
    const int limit = heap.empty() ? kManagerEnd : heap.front().depth;
    top.depth = top.list->drawZDepth(limit);
    if (top.depth != kManagerEnd) {
      heap.push_back(top);
      std::push_heap(heap.begin(), heap.end(), SortAlphaDrawLists);
    }
  }
}

void CDrawManager::shrinkAll() {
  for (ListDeque* lists : {&mOpaqueLists, &mAlphaLists})
    lists->erase(std::remove_if(lists->begin(), lists->end(),
                                [](const boost::shared_ptr<CDrawList>& list) { return list->empty(); }),
                 lists->end());
  for (const auto& list : mOpaqueLists) list->shrink();
  for (const auto& list : mAlphaLists) list->shrink();
}

void CDrawManager::deleteAll() {
  // Taken out first: textures that die as the lists clear come back to the manager.
  ListDeque opaque, alpha;
  opaque.swap(mOpaqueLists);
  alpha.swap(mAlphaLists);
  for (const auto& list : opaque) list->clear();
  for (const auto& list : alpha) list->clear();
}

// A list of chunks without a texture has no texture to go: it goes once they have.
void CDrawManager::dropIfTextureless(CDrawList* list) {
  if (list->mTextureId != 0 || !list->empty()) return;
  for (ListDeque* lists : {&mOpaqueLists, &mAlphaLists})
    for (auto it = lists->begin(); it != lists->end(); ++it)
      if (it->get() == list) {
        lists->erase(it);
        return;
      }
}

void CDrawManager::TextureDeleted(uint32_t textureId) {
  if (!mInstance || textureId == 0) return;
  for (ListDeque* lists : {&mInstance->mOpaqueLists, &mInstance->mAlphaLists})
    lists->erase(std::remove_if(lists->begin(), lists->end(),
                                [textureId](const boost::shared_ptr<CDrawList>& list) {
                                  return list->mTextureId == textureId && list->empty();
                                }),
                 lists->end());
}
