// The cel-animated actor: construction, copying, playback and its draw-list membership.
#include <Sparvo2D/CActor2D.h>

#include <algorithm>
#include <climits>

#include <Sparvo2D/CDrawManager.h>
#include "Plovix/Tessel/AudioMPI.h"
#include "actor/ActorAssert.h"

namespace {
// Zero-duration frames linked in a cycle by jumps would let a skippable actor step forever
// within one update; this many steps without time passing ends the call.
const size_t kSpareZeroSteps = 1;
}  // namespace

CActor2D::CActor2D() : mCurrentFrame(0), mFlags(kPlaying | kSkippable), mAudio(new Plovix::Tessel::CAudioMPI()) {
  mLastAnimationIterator = mAnimationMap.insert(std::make_pair(Glib::ustring().collate_key(), animation())).first;
  mCurrentAnimationIterator = mLastAnimationIterator;
}

CActor2D::CActor2D(Glib::ustring path, AvatarCostume* costume, CTextureSheet* sheet) : CActor2D() {
  loadFile(path, costume, sheet);
}

CActor2D::CActor2D(const CActor2D& other)
    : CBaseActor(other),
      mFrames(other.mFrames),
      mAnimationMap(other.mAnimationMap),
      mCurrentFrame(0),
      mFlags(0),
      mAudio(new Plovix::Tessel::CAudioMPI()) {
  copyActorPart(other);
}

CActor2D& CActor2D::operator=(const CActor2D& other) {
  if (&other == this) return *this;
  // The copies are made first: an assignment that finds no memory leaves this actor as it was.
  std::vector<tActor2DFrameStruct> frames(other.mFrames);
  tAnimationMap animations(other.mAnimationMap);
  removeCurrentFrameFromDrawManager();
  // The element part must not file its chunks itself: the current frame's chunks enter the
  // lists below, and a second entry of a pair would stay drawn after the next frame change.
  const bool managed = mDrawManaged;
  mDrawManaged = false;
  CBaseActor::operator=(other);
  mDrawManaged = managed;
  mFrames.swap(frames);
  mAnimationMap.swap(animations);
  copyActorPart(other);
  addCurrentFrameToDrawManager();
  return *this;
}

CActor2D::~CActor2D() = default;

namespace {
// The same key in another map, or its end.
CActor2D::tAnimationMap::iterator Same(CActor2D::tAnimationMap& map, const CActor2D::tAnimationMap& from,
                                       CActor2D::tAnimationMap::iterator it) {
  return it == from.end() ? map.end() : map.find(it->first);
}
}  // namespace

// Frames and animations are already this actor's own copies: the iterators designate the same
// keys in them.
void CActor2D::copyActorPart(const CActor2D& other) {
  mLastAnimationIterator = Same(mAnimationMap, other.mAnimationMap, other.mLastAnimationIterator);
  mCurrentAnimationIterator = Same(mAnimationMap, other.mAnimationMap, other.mCurrentAnimationIterator);
  mCurrentFrame = other.mCurrentFrame;
  mFlags = other.mFlags;
}

size_t CActor2D::copyBytes() const {
  // Each block also costs the allocator's header.
  const size_t block = 2 * sizeof(void*);
  size_t bytes = mFrames.size() * sizeof(tActor2DFrameStruct) + block;
  for (const tActor2DFrameStruct& f : mFrames) {
    if (!f.enterOperations.empty()) bytes += f.enterOperations.size() * sizeof(operation) + block;
    if (!f.exitOperations.empty()) bytes += f.exitOperations.size() * sizeof(operation) + block;
    if (!f.chunks.empty()) bytes += f.chunks.size() * sizeof(f.chunks[0]) + block;
  }
  for (const auto& entry : mAnimationMap)
    bytes += sizeof(entry) + 4 * sizeof(void*) + block + entry.first.capacity() + entry.second.next.bytes();
  return bytes;
}

std::vector<boost::shared_ptr<CDrawChunk>>& CActor2D::getChunks() {
  if (mFrames.empty()) return mChunks;
  return mFrames[mCurrentFrame].chunks;
}

void CActor2D::addCurrentFrameToDrawManager() {
  if (!mDrawManaged || mFrames.empty()) return;
  for (const auto& chunk : mFrames[mCurrentFrame].chunks) CDrawManager::Instance()->add(shared_from_this(), chunk);
}

void CActor2D::removeCurrentFrameFromDrawManager() {
  if (!mDrawManaged || mFrames.empty()) return;
  for (const auto& chunk : mFrames[mCurrentFrame].chunks) CDrawManager::Instance()->remove(shared_from_this(), chunk);
}

void CActor2D::runOperation(const operation& op) {
  switch (op.opcode) {
    case 1:
      mFlags |= kPlaying | kGotoPending;
      gotoCel(op.argument);
      break;
    case 2:
      mFlags &= ~kPlaying;
      mFlags |= kGotoPending;
      gotoCel(op.argument);
      break;
    case 3:
      if (mTriggerFunction) mTriggerFunction(this, op.argument);
      mFlags |= kTriggered;
      break;
    case 4: mFlags &= ~kPlaying; break;
    default:  // 5 plays nothing; other opcodes do nothing
      break;
  }
}

void CActor2D::executeOperations(bool exit) {
  if (mFrames.empty()) return;
  // A copy: a jump or a hook may change what is current while the list runs.
  const tActor2DFrameStruct& frame = mFrames[mCurrentFrame];
  const std::vector<operation> ops = exit ? frame.exitOperations : frame.enterOperations;
  for (const operation& op : ops) runOperation(op);
}

void CActor2D::update(int ms) {
  if (mUpdateFunction) mUpdateFunction(this, ms);
  if (mFrames.empty()) return;
  if (!(mFlags & kPlaying)) {
    mFlags &= ~kEnded;
    return;
  }
  // Saturating: a huge interval must not wrap the time into the past.
  const int64_t time = static_cast<int64_t>(mTimeInFrame) + ms;
  mTimeInFrame = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, time)));
  if (mTimeInFrame < static_cast<int32_t>(mFrames[mCurrentFrame].duration)) {
    mFlags &= ~kEnded;
    return;
  }
  size_t zeroSteps = 0;
  for (;;) {
    const bool timeless = mFrames[mCurrentFrame].duration == 0;
    if (!step()) return;
    zeroSteps = timeless ? zeroSteps + 1 : 0;
    const bool more = (mFlags & kSkippable) && !(mFlags & (kTriggered | kEnded)) &&
                      mTimeInFrame >= static_cast<int32_t>(mFrames[mCurrentFrame].duration) && (mFlags & kPlaying) &&
                      zeroSteps <= mFrames.size() + kSpareZeroSteps;
    if (!more) break;
  }
  mFlags &= ~kEnded;
}

bool CActor2D::step() {
  mTimeInFrame -= mFrames[mCurrentFrame].duration;
  mFlags &= kPlaying | kSkippable;
  const bool valid = mCurrentAnimationIterator != mAnimationMap.end();
  ACTOR_ASSERT(valid, "CActor2D::update currentAnimation is bad\n");
  if (!valid) return false;
  Glib::ustring finished;
  if (mCurrentFrame >= mCurrentAnimationIterator->second.end) {
    mFlags |= kEnded;
    finished = Glib::ustring(mCurrentAnimationIterator->first);
  }
  executeOperations(true);
  if ((mFlags & kEnded) && mAnimationDoneFunction) {
    mAnimationDoneFunction(this, finished);
    if (!(mFlags & kPlaying)) return false;
  }
  if (!(mFlags & (kJumped | kGotoPending))) {
    removeCurrentFrameFromDrawManager();
    if ((mFlags & kEnded) && !mCurrentAnimationIterator->second.next.empty()) {
      const tAnimationMap::iterator next = mAnimationMap.find(mCurrentAnimationIterator->second.next.collate_key());
      ACTOR_ASSERT(next != mAnimationMap.end(), "CActor2D::draw mCurrentAnimationIterator == mAnimationMap.end()\n");
      if (next != mAnimationMap.end()) mCurrentAnimationIterator = next;
    }
    if (mCurrentFrame + 1u < mFrames.size()) {
      ++mCurrentFrame;
      executeOperations(false);
    } else {
      stop();
    }
    addCurrentFrameToDrawManager();
  } else if (mFlags & kGotoPending) {
    mFlags &= ~kGotoPending;
    executeOperations(false);
  }
  return true;
}

void CActor2D::play() { mFlags |= kPlaying; }

void CActor2D::stop() { mFlags &= ~kPlaying; }

bool CActor2D::isPlaying() { return (mFlags & kPlaying) != 0; }

void CActor2D::setSkippable(bool skippable) {
  if (skippable)
    mFlags |= kSkippable;
  else
    mFlags &= ~kSkippable;
}

tVect2 CActor2D::getWidthHeight() { return tVect2{tFixed::FromInt(10), tFixed::FromInt(10)}; }
