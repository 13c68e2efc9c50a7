// Sprite actors: loading the animation file, playing its frames in time and drawing the
// current one (see BlitActor.h).
#include <SparvoBase/BlitActor.h>

#include <cstdio>
#include <new>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "internal/BlitActorImages.h"
#include "internal/JsonLookup.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;
using jsonlookup::Has;
using jsonlookup::Number;

namespace {
// The unit name passed to every Assert in this file.
const char kSource[] = "SparvoBase/Src/BlitActor.cpp";
}  // namespace

// An actor starts out playing and skippable, with no callbacks and its timer at zero.
CBlitActor::CBlitActor()
    : mPositionX(0),
      mPositionY(0),
      mFrameTime(0),
      mUpdateFunction(nullptr),
      mTriggerFunction(nullptr),
      mDoneFunction(nullptr),
      mCurrentFrame(0),
      mFlags(kPlaying | kSkippable) {
  // Sets up an empty-named placeholder animation with an empty range at frame 0. This gives
  // mLastAnimation and mCurrentAnimation a valid entry before any load. Frames that come before
  // the first Label of the first load extend this placeholder.
  mLastAnimation = mAnimations.insert(std::make_pair(Glib::ustring(), tBlitAnimation{0, 0, ""})).first;
  mCurrentAnimation = mLastAnimation;
}

CBlitActor::~CBlitActor() {}

void CBlitActor::setUpdateFunction(tBlitActorUpdateFcn function) { mUpdateFunction = function; }
void CBlitActor::setTriggerFunction(tBlitActorTriggerFcn function) { mTriggerFunction = function; }
void CBlitActor::setAnimationDoneFunction(tBlitActorDoneFcn function) { mDoneFunction = function; }
// Only the flag changes. The frame index and frame time are kept, so playback resumes where stop
// left it.
void CBlitActor::play() { mFlags |= kPlaying; }
void CBlitActor::stop() { mFlags &= ~static_cast<uint32_t>(kPlaying); }
void CBlitActor::setSkippable(bool skippable) {
  if (skippable) {
    mFlags |= kSkippable;
  } else {
    mFlags &= ~static_cast<uint32_t>(kSkippable);
  }
}
// PlayAudio reads this value as an absolute folder, or as one inside the current title's folder.
void CBlitActor::setDefaultAudioPath(Glib::ustring path) { mDefaultAudioPath = path; }
Glib::ustring CBlitActor::getDefaultAudioPath() { return mDefaultAudioPath; }

// A load that runs out of memory is undone and only reported. Any other exception passes to the
// caller and leaves in place whatever LoadFrames had already changed.
void CBlitActor::loadJson(Glib::ustring path) {
  using Animations = std::map<Glib::ustring, tBlitAnimation>;
  try {
    // What a refused load puts back: a load appends frames and billboards, and changes the
    // animations and the position.
    const size_t frames = mFrames.size(), billboards = mBillboardPool.size();
    // This copy may itself throw. If it does, the outer handler takes it before anything has been
    // changed.
    Animations animations(mAnimations);
    const bool hasLast = mLastAnimation != mAnimations.end(), hasCurrent = mCurrentAnimation != mAnimations.end();
    // Names are kept rather than iterators, because after the swap the old iterators point into
    // the map that is about to be destroyed.
    const Glib::ustring last = hasLast ? mLastAnimation->first : Glib::ustring();
    const Glib::ustring current = hasCurrent ? mCurrentAnimation->first : Glib::ustring();
    const int32_t x = mPositionX, y = mPositionY;
    try {
      LoadFrames(path);
    } catch (const std::bad_alloc&) {
      // Nothing here allocates: memory is short.
      mFrames.erase(mFrames.begin() + static_cast<std::ptrdiff_t>(frames), mFrames.end());
      mBillboardPool.erase(mBillboardPool.begin() + static_cast<std::ptrdiff_t>(billboards), mBillboardPool.end());
      mAnimations.swap(animations);
      mLastAnimation = hasLast ? mAnimations.find(last) : mAnimations.end();
      mCurrentAnimation = hasCurrent ? mAnimations.find(current) : mAnimations.end();
      mPositionX = x;
      mPositionY = y;
      // Passed on to the outer handler, which reports it.
      throw;
    }
  } catch (const std::bad_alloc&) {
    try {
      CDebugMPI(0).DebugOut(kDbgLvlCritical, "CBlitActor::loadJson out of memory, load of %s refused\n", path.c_str());
    } catch (...) {
      // Not even the report fits: the refusal stands.
    }
  }
}

// Each element of the Animation array becomes one frame, in order, appended after the frames of
// earlier loads.
void CBlitActor::LoadFrames(const Glib::ustring& path) {
  BaseUtils* utils = BaseUtils::Instance();
  OZM::CJSonFile file(path, 0);
  file.Load();
  const OZM::Value& root = file.mRoot;
  const std::string::size_type slash = path.raw().rfind('/');
  const Glib::ustring folder = slash == std::string::npos ? "" : path.raw().substr(0, slash + 1);
  // Returns before the position is reset, so a file whose root is not an object leaves the
  // position unchanged.
  if (!root.isObject()) {
    utils->Assert(false, kSource, __LINE__, "CBlitActor::loadJson outermost container is not an object\n");
    return;
  }
  // The position is reset even when the file has no Position. A Position array with fewer than two
  // elements also leaves 0, 0.
  mPositionX = 0;
  mPositionY = 0;
  if (Has(root, "Position")) {
    const OZM::Value& position = root["Position"];
    if (!position.isArray()) {
      utils->Assert(false, kSource, __LINE__, "CBlitActor::loadJson Position is not Array");
    } else if (position.size() >= 2) {
      mPositionX = static_cast<int32_t>(Number(position[0]));
      mPositionY = static_cast<int32_t>(Number(position[1]));
    }
  }
  if (!Has(root, "Animation")) {
    utils->Assert(false, kSource, __LINE__, "CBlitActor::loadJson no member Animation\n");
    return;
  }
  const OZM::Value& animation = root["Animation"];
  if (!animation.isArray()) {
    utils->Assert(false, kSource, __LINE__, "CBlitActor::loadJson Animation is not array\n");
    return;
  }
  // Pictures are decoded once per load; what earlier loads decoded counts against the actor's
  // bound.
  blitanim::Images images(blitanim::HeldBytes(mBillboardPool));
  // Every element becomes a frame, labelled or not. A Label opens a new animation starting at that
  // frame's index.
  for (OZM::Value::ArrayIndex i = 0; i < animation.size(); ++i) {
    const OZM::Value& element = animation[i];
    // A label already in use is refused, and its frame then extends the animation before it. The
    // one exception is the placeholder's empty name on the very first frame.
    if (Has(element, "Label")) {
      const OZM::Value& label = element["Label"];
      if (!label.isString()) {
        utils->Assert(false, kSource, __LINE__, "CBlitActor::loadJson Label is not a string\n");
      } else if (mAnimations.count(label.asString()) != 0 && !(mFrames.empty() && label.asString().empty())) {
        // The frames go on in the animation before.
        utils->Assert(false, kSource, __LINE__, "CBlitActor::loadJson duplicate animation name %s\n",
                      label.asString().c_str());
      } else {
        const Glib::ustring name = label.asString();
        const int32_t count = static_cast<int32_t>(mFrames.size());
        // The first labelled frame of an actor with no frames replaces the placeholder and becomes
        // the current animation.
        if (mFrames.empty()) {
          mAnimations.erase(Glib::ustring());
          mLastAnimation = mAnimations.insert(std::make_pair(name, tBlitAnimation{count, count, ""})).first;
          mCurrentAnimation = mLastAnimation;
        } else {
          // Chains animations in file order: the previous animation's next names this one, so play
          // runs on into it.
          mLastAnimation->second.next = name;
          mLastAnimation = mAnimations.insert(std::make_pair(name, tBlitAnimation{count, count, ""})).first;
        }
      }
    }
    mFrames.push_back(CBlitActorFrame(element, folder, mPositionX, mPositionY, mBillboardPool, &images));
    // Example: the elements {Label "walk"}, {}, {Label "jump"} on an empty actor give walk the
    // range 0 to 2 and jump the range 2 to 3, with walk's next set to "jump".
    ++mLastAnimation->second.end;
  }
}

// Draws nothing until a load has added frames.
void CBlitActor::draw(CBlitBuffer& target) {
  if (mFrames.empty()) return;
  mFrames[mCurrentFrame].draw(target);
}

// The update callback runs on every call, even when the actor is paused or has no frames.
void CBlitActor::update(int ms) {
  if (mUpdateFunction != nullptr) mUpdateFunction(this, ms);
  if (mFrames.empty()) return;
  if ((mFlags & kPlaying) == 0) {
    mFlags &= ~static_cast<uint32_t>(kAnimationEnded);
    return;
  }
  mFrameTime += static_cast<uint32_t>(ms);
  if (mFrameTime < mFrames[mCurrentFrame].mDuration) {
    mFlags &= ~static_cast<uint32_t>(kAnimationEnded);
    return;
  }
  for (;;) {
    // Carries the leftover time forward. For example, a frame time of 250 and a duration of 100
    // leave 150.
    mFrameTime -= mFrames[mCurrentFrame].mDuration;
    // Clears the triggered and ended flags left by the previous step.
    mFlags &= kPlaying | kSkippable;
    if (mCurrentAnimation == mAnimations.end()) {
      BaseUtils::Instance()->Assert(false, kSource, __LINE__, "CBlitActor::update currentAnimation is bad\n");
      return;
    }
    const Glib::ustring ended = mCurrentAnimation->first;
    // The animation has ended when the current frame is the last one in its range.
    if (mCurrentFrame + 1 >= mCurrentAnimation->second.end) mFlags |= kAnimationEnded;
    // The end operations have no effect.
    if ((mFlags & kAnimationEnded) != 0 && mDoneFunction != nullptr) {
      // The callback may call stop. If it does, the frame does not advance.
      mDoneFunction(this, ended);
      if ((mFlags & kPlaying) == 0) return;
    }
    if ((mFlags & kAnimationEnded) != 0 && !mCurrentAnimation->second.next.empty()) {
      // Switches only the animation record. The frame index still advances by one below, which
      // lands on the next animation's first frame because animations are stored back to back.
      auto next = mAnimations.find(mCurrentAnimation->second.next);
      if (next == mAnimations.end()) {
        BaseUtils::Instance()->Assert(false, kSource, __LINE__,
                                      "CBlitActor::draw mCurrentAnimationIterator == mAnimationMap.end()\n");
      } else {
        mCurrentAnimation = next;
      }
    }
    // On the last frame, the actor stops instead of wrapping around.
    if (static_cast<size_t>(mCurrentFrame) + 1 < mFrames.size()) {
      ++mCurrentFrame;
      RunStartOperations(mFrames[mCurrentFrame]);
    } else {
      stop();
    }
    // Catch-up only happens when no trigger or animation end occurred in this step. For example,
    // with two frames of 100 ms each and an update of 250 ms, a skippable actor advances twice and
    // keeps 50 ms. A non-skippable actor advances once and carries 150 ms into the next update.
    const bool again = (mFlags & kSkippable) != 0 && (mFlags & (kTriggered | kAnimationEnded)) == 0 &&
                       (mFlags & kPlaying) != 0 && mFrameTime >= mFrames[mCurrentFrame].mDuration;
    if (!again) break;
  }
  // This keeps kAnimationEnded set only within the step that saw the end.
  mFlags &= ~static_cast<uint32_t>(kAnimationEnded);
}

// Runs when update makes a frame current. A trigger sets kTriggered even without a callback, which
// ends catch-up for that update. A stop operation ends it as well.
void CBlitActor::RunStartOperations(const CBlitActorFrame& frame) {
  for (const CBlitActorOperation& op : frame.mStartOperations) {
    switch (op.mOpcode) {
      case CBlitActorOperation::kTrigger:
        if (mTriggerFunction != nullptr) mTriggerFunction(this, op.mArgument);
        mFlags |= kTriggered;
        break;
      case CBlitActorOperation::kStop: stop(); break;
      case CBlitActorOperation::kPlayAudio:
        for (const Glib::ustring& name : op.mAudioNames) PlayAudio(name);
        break;
      default: break;
    }
  }
}

// The default audio path (an absolute folder, or one in the title's folder), else the asset
// lookup.
void CBlitActor::PlayAudio(const Glib::ustring& name) {
  // For example, the name "door" gives "door.ogg".
  const Glib::ustring file = name + ".ogg";
  // A leading slash makes the default path absolute. Otherwise it is joined to the current title's
  // path. An empty default path looks in the title's folder itself.
  Glib::ustring path = mDefaultAudioPath.raw().compare(0, 1, "/") == 0
                           ? mDefaultAudioPath + file
                           : CSystemData::Instance()->GetCurrentTitlePath() + mDefaultAudioPath + file;
  // Only a regular file there is the title's sound: a FIFO or a device is passed over.
  if (FILE* f = pxos::FopenRegular(path.c_str())) {
    // The file is opened only to test that it exists, and is closed at once.
    fclose(f);
  } else {
    path = CSystemData::Instance()->FindAudio(file);
  }
  CAudioMPI audio;
  audio.StartAudio(path, 100, 0, 0, nullptr, 0, 0);
}
