// Sprites: attaching a child merges its transformed chunks into the sprite's own.
#include <Sparvo2D/CSprite.h>

#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CDrawList.h>
#include <Sparvo2D/CDrawManager.h>

CSprite::~CSprite() = default;

// The child's chunks are never stored themselves; each is merged into an existing chunk or
// appended as a transformed copy.
void CSprite::attach(boost::shared_ptr<CGraphicElement> child) {
  if (!child) return;
  // A copy: an actor child hands out its frame's list, which must not change under us.
  const std::vector<boost::shared_ptr<CDrawChunk>> chunks = child->getChunks();
  for (const auto& chunk : chunks)
    if (chunk) placeChunk(child, chunk);
}

void CSprite::attach(std::vector<boost::shared_ptr<CGraphicElement>>& children) {
  for (const auto& child : children) attach(child);
}

void CSprite::placeChunk(const boost::shared_ptr<CGraphicElement>& child, const boost::shared_ptr<CDrawChunk>& chunk) {
  // The first existing chunk that accepts this one wins. createMergedChunk leaves it unchanged, so
  // it is removed from its list before its slot is replaced by the merged result.
  for (auto& existing : mChunks) {
    if (!existing || !existing->canMerge(child, chunk)) continue;
    if (mDrawManaged) {
      // Removal goes through the chunk's own list; if that list is already gone, there is nothing
      // to remove.
      if (const boost::shared_ptr<CDrawList> list = existing->mOwnerList.lock())
        list->remove(shared_from_this(), existing);
    }
    existing = existing->createMergedChunk(child, chunk);
    if (mDrawManaged) CDrawManager::Instance()->add(shared_from_this(), existing);
    return;
  }
  // With no chunk able to merge, a copy placed by the child's transform becomes a new chunk of the
  // sprite.
  mChunks.push_back(chunk->createTransformedChunk(child));
  if (mDrawManaged) CDrawManager::Instance()->add(shared_from_this(), mChunks.back());
}

CSpriteCel::CSpriteCel() : duration(0) {}

CSpriteCel::~CSpriteCel() = default;

// Opcodes 1 and 2 go to the exit list and 3 to 5 to the enter list; any other opcode is dropped
// without notice.
void CSpriteCel::pushBackOperation(operation op) {
  switch (op.opcode) {
    case 1:
    case 2: mExitOperations.push_back(op); break;
    case 3:
    case 4:
    case 5: mEnterOperations.push_back(op); break;
    default: break;
  }
}

void CSpriteCel::pushBackOperation(int opcode, unsigned short argument) {
  pushBackOperation(operation{opcode, argument});
}

// The iterators are those of the vector itself, so a later pushBackOperation can invalidate them.
void CSpriteCel::getEnterOpcodeIterators(iterator& begin, iterator& end) {
  begin = mEnterOperations.begin();
  end = mEnterOperations.end();
}

void CSpriteCel::getExitOpcodeIterators(iterator& begin, iterator& end) {
  begin = mExitOperations.begin();
  end = mExitOperations.end();
}
