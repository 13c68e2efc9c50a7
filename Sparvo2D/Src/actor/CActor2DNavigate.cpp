// Jumps of the actor, animation lookups and bounding boxes. A jump to a frame or name that
// does not exist is reported and leaves the actor where it was.
#include <Sparvo2D/CActor2D.h>
#include "actor/ActorAssert.h"

// Animations are keyed by the collation key of their name, so a lookup matches the key the map was
// built with, not the raw text.
CActor2D::tAnimationMap::iterator CActor2D::findAnimation(const Glib::ustring& name) {
  return mAnimationMap.find(name.collate_key());
}

void CActor2D::gotoCel(unsigned int frame) {
  // Only frames already loaded can be reached; on an out-of-range frame nothing below runs, so the
  // actor keeps its frame, chunks and draw registration.
  const bool inRange = frame < mFrames.size();
  ACTOR_ASSERT(inRange, "CActor2D::gotoCel celOffset %d out of bounds\n", static_cast<int>(frame));
  if (!inRange) return;
  // The old frame leaves the draw manager before mCurrentFrame changes, because the removal works
  // from the current frame.
  removeCurrentFrameFromDrawManager();
  mCurrentFrame = static_cast<uint16_t>(frame);
  // A numeric jump carries no animation, so the enclosing animation is searched for from the new
  // frame.
  findCurrentAnimation();
  // The chunks are taken from the new frame before the frame is added to the draw manager.
  mChunks = mFrames[mCurrentFrame].chunks;
  addCurrentFrameToDrawManager();
}

void CActor2D::gotoAnimation(const Glib::ustring& name) {
  const tAnimationMap::iterator it = findAnimation(name);
  const bool found = it != mAnimationMap.end();
  ACTOR_ASSERT(found, "CActor2D::gotoAnimation anim %s not found\n", name.c_str());
  if (!found) return;
  // The start frame must exist; an animation listed in the map but starting past the last frame is
  // refused like an unknown name.
  const bool inRange = it->second.start < mFrames.size();
  ACTOR_ASSERT(inRange, "CActor2D::gotoAnimation currentSpriteCellOffset %d out of bounds\n",
               static_cast<int>(it->second.start));
  if (!inRange) return;
  removeCurrentFrameFromDrawManager();
  mCurrentAnimationIterator = it;
  mCurrentFrame = static_cast<uint16_t>(it->second.start);
  addCurrentFrameToDrawManager();
}

// Map order decides between overlapping animations: the first one whose inclusive start..end range
// holds the frame wins. When none does, the iterator keeps its old value and the miss is reported.
void CActor2D::findCurrentAnimation() {
  for (tAnimationMap::iterator it = mAnimationMap.begin(); it != mAnimationMap.end(); ++it) {
    if (it->second.start <= mCurrentFrame && it->second.end >= mCurrentFrame) {
      mCurrentAnimationIterator = it;
      return;
    }
  }
  ACTOR_ASSERT(false, "CActor2D::findCurrentAnimation SpriteCel offset %d not found in map",
               static_cast<int>(mCurrentFrame));
}

void CActor2D::gotoAndPlay(const Glib::ustring& name) {
  // The flags are set before the lookup, so they change even when the jump itself is refused.
  mFlags &= ~(kPlaying | kJumped | kGotoPending | kEnded);
  mFlags |= kPlaying | kJumped;
  gotoAnimation(name);
  // The operations run after the jump so they see the new frame; the time in frame is cleared
  // last, so the new frame starts at zero.
  executeOperations(false);
  mTimeInFrame = 0;
}

void CActor2D::gotoAndPlay(int frame) {
  mFlags &= ~(kPlaying | kJumped | kGotoPending | kEnded);
  mFlags |= kPlaying | kJumped;
  // A negative frame becomes a very large unsigned value, fails the range check in gotoCel, and
  // the actor stays put.
  gotoCel(static_cast<unsigned int>(frame));
  executeOperations(false);
  mTimeInFrame = 0;
}

void CActor2D::gotoAndStop(const Glib::ustring& name) {
  // Unlike gotoAndPlay, kEnded is left as it was and kPlaying stays cleared.
  mFlags &= ~(kPlaying | kJumped | kGotoPending);
  mFlags |= kJumped;
  gotoAnimation(name);
  executeOperations(false);
  mTimeInFrame = 0;
}

void CActor2D::gotoAndStop(int frame) {
  mFlags &= ~(kPlaying | kJumped | kGotoPending);
  mFlags |= kJumped;
  gotoCel(static_cast<unsigned int>(frame));
  executeOperations(false);
  mTimeInFrame = 0;
}

unsigned short CActor2D::getAnimationStartOffset(const Glib::ustring& name) {
  const tAnimationMap::iterator it = findAnimation(name);
  ACTOR_ASSERT(it != mAnimationMap.end(), "CActor2D::getAnimationStartOffset animation %s not found\n", name.c_str());
  // An unknown name is reported and gives 0, which cannot be told apart from an animation starting
  // at frame 0.
  return it == mAnimationMap.end() ? 0 : static_cast<unsigned short>(it->second.start);
}

unsigned short CActor2D::getAnimationEndOffset(const Glib::ustring& name) {
  const tAnimationMap::iterator it = findAnimation(name);
  ACTOR_ASSERT(it != mAnimationMap.end(), "CActor2D::getAnimationEndOffset animation %s not found\n", name.c_str());
  // An unknown name gives 0, as for the start offset.
  return it == mAnimationMap.end() ? 0 : static_cast<unsigned short>(it->second.end);
}

namespace {
// The box starts inverted, with each low edge at MAX_X and each high edge at MIN_X, so the first
// point widened sets all four edges.
const tRect2 kEmptyBox{MAX_X, MAX_X, MIN_X, MIN_X};

void Widen(tRect2& box, tFixed x, tFixed y) {
  if (x < box.x1) box.x1 = x;
  if (y < box.y1) box.y1 = y;
  if (x > box.x2) box.x2 = x;
  if (y > box.y2) box.y2 = y;
}
}  // namespace

// Only the four corners of the untransformed box are carried through the matrix. Under rotation
// the result can be larger than the accurate box: a diamond with points (5,0), (10,5), (5,10) and
// (0,5), turned 45 degrees, is a square about 7.07 wide, but the corners of its 10-by-10 box span
// about 14.14.
tRect2 CActor2D::getBoundingBox() {
  tRect2 local = kEmptyBox;
  bool any = false;
  if (!mFrames.empty())
    for (const auto& chunk : mFrames[mCurrentFrame].chunks)
      for (const tVect3& v : chunk->mVertices) {
        Widen(local, v.x, v.y);
        any = true;
      }
  // Without vertices there are no corners to carry.
  if (!any) return kEmptyBox;
  const tMatrix23 m = getMatrix();
  tRect2 box = kEmptyBox;
  // Each corner gets a zero z value, so only x and y feed the result.
  for (const tVect3& corner : {tVect3{local.x1, local.y1, ZERO_X}, tVect3{local.x2, local.y1, ZERO_X},
                               tVect3{local.x1, local.y2, ZERO_X}, tVect3{local.x2, local.y2, ZERO_X}}) {
    const tVect3 p = m * corner;
    Widen(box, p.x, p.y);
  }
  return box;
}

// Every vertex goes through the matrix, so the box is tight but costs one transform per vertex.
// With no frames or no vertices the inverted empty box is returned.
tRect2 CActor2D::getBoundingBoxAccurate() {
  const tMatrix23 m = getMatrix();
  tRect2 box = kEmptyBox;
  if (!mFrames.empty())
    for (const auto& chunk : mFrames[mCurrentFrame].chunks)
      for (const tVect3& v : chunk->mVertices) {
        const tVect3 p = m * v;
        Widen(box, p.x, p.y);
      }
  return box;
}
