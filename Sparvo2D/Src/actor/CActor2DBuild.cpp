// Building an actor's frame sequence: frames, cels and the animations they open.
#include <Sparvo2D/CActor2D.h>
#include "actor/ActorAssert.h"

void CActor2D::appendAnimationStart(const Glib::ustring& name) {
  tTimeline& timeline = ownTimeline();
  tAnimationMap& map = timeline.animations;
  const std::string key = name.collate_key();
  bool first = false;
  if (timeline.frames.empty()) {
    // Frames before the first label would have formed the animation "".
    const tAnimationMap::iterator empty = map.find(Glib::ustring().collate_key());
    if (empty != map.end()) {
      if (mLastAnimationIterator == empty) mLastAnimationIterator = map.end();
      if (mCurrentAnimationIterator == empty) mCurrentAnimationIterator = map.end();
      map.erase(empty);
    }
    first = true;
  } else {
    mLastAnimationIterator->second.next = name;
  }
  ACTOR_ASSERT(map.find(key) == map.end(), "CActor2D::pushBackSpriteCelStart duplicate animation name %s\n",
               name.c_str());
  tAnimationMap::iterator it = map.insert(std::make_pair(key, animation())).first;
  it->second.start = static_cast<uint32_t>(timeline.frames.size());
  mLastAnimationIterator = it;
  if (first) mCurrentAnimationIterator = it;
}

void CActor2D::appendFrame(tActor2DFrameStruct& frame) {
  tTimeline& timeline = ownTimeline();
  const bool extends = !timeline.frames.empty();
  timeline.frames.push_back(frame);
  if (extends) mLastAnimationIterator->second.end += 1;
}

void CActor2D::appendFrameStart(tActor2DFrameStruct& frame, const Glib::ustring& name) {
  appendAnimationStart(name);
  appendFrame(frame);
  mLastAnimationIterator->second.end = mLastAnimationIterator->second.start;
}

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
  if (opcode == 0 || frame >= frames().size()) return;
  tActor2DFrameStruct& f = ownTimeline().frames[frame];
  if (opcode == 1 || opcode == 2)
    f.exitOperations.push_back(operation{opcode, argument});
  else
    f.enterOperations.push_back(operation{opcode, argument});
}
