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

CActor2D::CActor2D()
    : mTimeline(std::make_shared<tTimeline>()),
      mCurrentFrame(0),
      mFlags(kPlaying | kSkippable),
      mAudio(new Plovix::Tessel::CAudioMPI()) {
  mLastAnimationIterator =
      mTimeline->animations.insert(std::make_pair(Glib::ustring().collate_key(), animation())).first;
  mCurrentAnimationIterator = mLastAnimationIterator;
}

CActor2D::CActor2D(Glib::ustring path, AvatarCostume* costume, CTextureSheet* sheet) : CActor2D() {
  loadFile(path, costume, sheet);
}

CActor2D::CActor2D(const CActor2D& other)
    : CBaseActor(other), mCurrentFrame(0), mFlags(0), mAudio(new Plovix::Tessel::CAudioMPI()) {
  copyActorPart(other);
}

CActor2D& CActor2D::operator=(const CActor2D& other) {
  if (&other == this) return *this;
  removeCurrentFrameFromDrawManager();
  // The element part must not file its chunks itself: the current frame's chunks enter the
  // lists below, and a second entry of a pair would stay drawn after the next frame change.
  const bool managed = mDrawManaged;
  mDrawManaged = false;
  CBaseActor::operator=(other);
  mDrawManaged = managed;
  copyActorPart(other);
  addCurrentFrameToDrawManager();
  return *this;
}

CActor2D::~CActor2D() = default;

void CActor2D::copyActorPart(const CActor2D& other) {
  // The timeline is shared, so the iterators stay valid as they are.
  mTimeline = other.mTimeline;
  mLastAnimationIterator = other.mLastAnimationIterator;
  mCurrentAnimationIterator = other.mCurrentAnimationIterator;
  mCurrentFrame = other.mCurrentFrame;
  mFlags = other.mFlags;
}

CActor2D::tTimeline& CActor2D::ownTimeline() {
  if (mTimeline.use_count() == 1) return *mTimeline;
  std::shared_ptr<tTimeline> own = std::make_shared<tTimeline>(*mTimeline);
  tAnimationMap& map = own->animations;
  // The iterators designate the same keys in the new map.
  const tAnimationMap::iterator last =
      mLastAnimationIterator == mTimeline->animations.end() ? map.end() : map.find(mLastAnimationIterator->first);
  const tAnimationMap::iterator current =
      mCurrentAnimationIterator == mTimeline->animations.end() ? map.end() : map.find(mCurrentAnimationIterator->first);
  mTimeline = std::move(own);
  mLastAnimationIterator = last;
  mCurrentAnimationIterator = current;
  return *mTimeline;
}

std::vector<boost::shared_ptr<CDrawChunk>>& CActor2D::getChunks() {
  if (mTimeline->frames.empty()) return mChunks;
  return mTimeline->frames[mCurrentFrame].chunks;
}

void CActor2D::addCurrentFrameToDrawManager() {
  if (!mDrawManaged || frames().empty()) return;
  for (const auto& chunk : frames()[mCurrentFrame].chunks) CDrawManager::Instance()->add(shared_from_this(), chunk);
}

void CActor2D::removeCurrentFrameFromDrawManager() {
  if (!mDrawManaged || frames().empty()) return;
  for (const auto& chunk : frames()[mCurrentFrame].chunks) CDrawManager::Instance()->remove(shared_from_this(), chunk);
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
  if (frames().empty()) return;
  // A copy: a jump or a hook may change what is current while the list runs.
  const tActor2DFrameStruct& frame = frames()[mCurrentFrame];
  const std::vector<operation> ops = exit ? frame.exitOperations : frame.enterOperations;
  for (const operation& op : ops) runOperation(op);
}

void CActor2D::update(int ms) {
  if (mUpdateFunction) mUpdateFunction(this, ms);
  if (frames().empty()) return;
  if (!(mFlags & kPlaying)) {
    mFlags &= ~kEnded;
    return;
  }
  // Saturating: a huge interval must not wrap the time into the past.
  const int64_t time = static_cast<int64_t>(mTimeInFrame) + ms;
  mTimeInFrame = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, time)));
  if (mTimeInFrame < static_cast<int32_t>(frames()[mCurrentFrame].duration)) {
    mFlags &= ~kEnded;
    return;
  }
  size_t zeroSteps = 0;
  for (;;) {
    const bool timeless = frames()[mCurrentFrame].duration == 0;
    if (!step()) return;
    zeroSteps = timeless ? zeroSteps + 1 : 0;
    const bool more = (mFlags & kSkippable) && !(mFlags & (kTriggered | kEnded)) &&
                      mTimeInFrame >= static_cast<int32_t>(frames()[mCurrentFrame].duration) && (mFlags & kPlaying) &&
                      zeroSteps <= frames().size() + kSpareZeroSteps;
    if (!more) break;
  }
  mFlags &= ~kEnded;
}

bool CActor2D::step() {
  mTimeInFrame -= frames()[mCurrentFrame].duration;
  mFlags &= kPlaying | kSkippable;
  const bool valid = mCurrentAnimationIterator != animations().end();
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
      const tAnimationMap::iterator next =
          mTimeline->animations.find(mCurrentAnimationIterator->second.next.collate_key());
      ACTOR_ASSERT(next != mTimeline->animations.end(),
                   "CActor2D::draw mCurrentAnimationIterator == mAnimationMap.end()\n");
      if (next != mTimeline->animations.end()) mCurrentAnimationIterator = next;
    }
    if (mCurrentFrame + 1u < frames().size()) {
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
