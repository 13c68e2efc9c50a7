// Building an actor's frame sequence: frames, cels and the animations they open.
#include <Sparvo2D/CActor2D.h>
#include "actor/ActorAssert.h"

// Opens an animation named `name` at the next frame index and makes it the one that frames are
// appended to. A previous animation gets `name` as its next, which step follows when that
// animation ends.
void CActor2D::appendAnimationStart(const Glib::ustring& name) {
  const std::string key = name.collate_key();
  bool first = false;
  if (mFrames.empty()) {
    // Frames before the first label would have formed the animation "".
    const tAnimationMap::iterator empty = mAnimationMap.find(Glib::ustring().collate_key());
    if (empty != mAnimationMap.end()) {
      if (mLastAnimationIterator == empty) mLastAnimationIterator = mAnimationMap.end();
      if (mCurrentAnimationIterator == empty) mCurrentAnimationIterator = mAnimationMap.end();
      mAnimationMap.erase(empty);
    }
    first = true;
  } else {
    mLastAnimationIterator->second.next = name;
  }
  // A duplicate name is only reported; the code goes on.
  ACTOR_ASSERT(mAnimationMap.find(key) == mAnimationMap.end(),
               "CActor2D::pushBackSpriteCelStart duplicate animation name %s\n", name.c_str());
  tAnimationMap::iterator it = mAnimationMap.insert(std::make_pair(key, animation())).first;
  it->second.start = static_cast<uint32_t>(mFrames.size());
  mLastAnimationIterator = it;
  if (first) mCurrentAnimationIterator = it;
}

void CActor2D::appendFrame(tActor2DFrameStruct& frame) {
  const bool extends = !mFrames.empty();
  mFrames.push_back(frame);
  // end holds the index of the animation's last frame. A label opening frame 3 sets start and end
  // to 3, and each unlabelled frame after it raises end by one.
  if (extends) mLastAnimationIterator->second.end += 1;
}

void CActor2D::appendFrameStart(tActor2DFrameStruct& frame, const Glib::ustring& name) {
  appendAnimationStart(name);
  appendFrame(frame);
  mLastAnimationIterator->second.end = mLastAnimationIterator->second.start;
}

// Null cels and null chunks are skipped; each kept chunk is replaced by the one
// createTransformedChunk makes for this cel.
void CActor2D::appendSpriteCel(boost::shared_ptr<CSpriteCel> cel) {
  if (!cel) return;
  tActor2DFrameStruct frame;
  frame.duration = cel->duration;
  for (const auto& chunk : cel->getChunks())
    if (chunk) frame.chunks.push_back(chunk->createTransformedChunk(cel));
  CSpriteCel::iterator begin, end;
  cel->getEnterOpcodeIterators(begin, end);
  frame.enterOperations.assign(begin, end);
  cel->getExitOpcodeIterators(begin, end);
  frame.exitOperations.assign(begin, end);
  appendFrame(frame);
}

void CActor2D::appendSpriteCelStart(boost::shared_ptr<CSpriteCel> cel, const Glib::ustring& name) {
  if (!cel) return;
  appendAnimationStart(name);
  appendSpriteCel(cel);
  mLastAnimationIterator->second.end = mLastAnimationIterator->second.start;
}

void CActor2D::pushBackOperation(unsigned short frame, int opcode, unsigned short argument) {
  // Opcode 0 and frames not yet appended are ignored. Opcodes 1 and 2, which jump, run on leaving
  // the frame, and the others run on entering it.
  if (opcode == 0 || frame >= mFrames.size()) return;
  tActor2DFrameStruct& f = mFrames[frame];
  if (opcode == 1 || opcode == 2)
    f.exitOperations.push_back(operation{opcode, argument});
  else
    f.enterOperations.push_back(operation{opcode, argument});
}
