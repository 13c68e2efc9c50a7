// Frame-by-frame sprite animation on blit buffers, described by a JSON file: frames of images
// (billboards) shown for a number of milliseconds, operations when a frame starts (trigger,
// stop, play sounds), and named animations by labels. Titles call update (elapsed ms) and draw
// once per turn.
#pragma once
#include <glibmm/ustring.h>
#include <cstdint>
#include <map>
#include <vector>

#include <SparvoBase/BlitBuffer.h>
#include <SparvoBase/SparvoBaseExport.h>
#include <SparvoJSON/JsonValue.h>

class CBlitActor;
namespace blitanim {
class Images;
}

// One image of a frame. Copies share the image's pixels; each copy has its own place.
class SPARVOBASE_API CBlitBillboard {
 public:
  // An empty image at 0, 0.
  CBlitBillboard();
  // A child of the file: its image (folder + "URL"), place and registration point.
  CBlitBillboard(const OZM::Value& child, const Glib::ustring& folder, long actorX, long actorY);
  // The same, its image taken from the pictures of the actor's load.
  CBlitBillboard(const OZM::Value& child, const Glib::ustring& folder, long actorX, long actorY,
                 blitanim::Images& images);
  // Blended at (x - registration x, y + registration y).
  void draw(CBlitBuffer& target);
  void moveTo(long x, long y);
  void moveRegTo(long x, long y);

  int32_t mID;
  int32_t mX, mY, mZ;
  int32_t mRegX, mRegY;
  CBlitBuffer mImage;
};

class SPARVOBASE_API CBlitActorOperation {
 public:
  enum { kTrigger = 3, kStop = 4, kPlayAudio = 5 };
  // Opcode and argument from the file's operation object; the default is no operation.
  CBlitActorOperation();
  explicit CBlitActorOperation(const OZM::Value& operation);
  // Runs when its frame starts (the others at its end, to no effect).
  bool isOnEnterOperation() const;

  int32_t mOpcode;
  uint16_t mArgument;
  std::vector<Glib::ustring> mAudioNames;
};

class SPARVOBASE_API CBlitActorFrame {
 public:
  // No images and no operations.
  CBlitActorFrame();
  // A frame of the file; its children come from the pool when their ID is there already.
  CBlitActorFrame(const OZM::Value& frame, const Glib::ustring& folder, long actorX, long actorY,
                  std::vector<CBlitBillboard>& pool);
  // The same, its new billboards' images taken from the pictures of the actor's load (each
  // file decoded once, its pixels shared); with none, each new billboard decodes its own.
  CBlitActorFrame(const OZM::Value& frame, const Glib::ustring& folder, long actorX, long actorY,
                  std::vector<CBlitBillboard>& pool, blitanim::Images* images);
  void draw(CBlitBuffer& target);

  uint16_t mDuration;
  std::vector<CBlitActorOperation> mStartOperations;
  std::vector<CBlitActorOperation> mEndOperations;
  std::vector<CBlitBillboard> mBillboards;
};

struct tBlitAnimation {
  int32_t start;       // its first frame
  int32_t end;         // one past its last frame
  Glib::ustring next;  // the animation that follows in the file; "" for the last
};

typedef void (*tBlitActorUpdateFcn)(CBlitActor* actor, int ms);
typedef void (*tBlitActorTriggerFcn)(CBlitActor* actor, int argument);
typedef void (*tBlitActorDoneFcn)(CBlitActor* actor, Glib::ustring const& animation);

class SPARVOBASE_API CBlitActor {
 public:
  enum {
    kPlaying = 0x01,
    kSkippable = 0x02,  // may pass several frames in one update
    kTriggered = 0x10,  // a trigger ran in this step
    kAnimationEnded = 0x40,
  };
  // Playing, with nothing loaded.
  CBlitActor();
  virtual ~CBlitActor();
  // Blends the current frame's images into target; nothing without frames.
  virtual void draw(CBlitBuffer& target);
  // Advances ms of time: one frame at most, or several when skippable; a trigger or the end of an
  // animation ends the step. Callbacks run inside it, on the caller's thread.
  virtual void update(int ms);
  // Callbacks for every update, each trigger operation and each animation end; null for none.
  virtual void setUpdateFunction(tBlitActorUpdateFcn function);
  virtual void setTriggerFunction(tBlitActorTriggerFcn function);
  virtual void setAnimationDoneFunction(tBlitActorDoneFcn function);
  // Appends the file's frames and animations to what the actor holds. Malformed parts are
  // reported through BaseUtils::Assert; each picture file is decoded once, its pixels shared by
  // the billboards that name it, and pictures past what an actor may hold are left empty. A load
  // that runs out of memory is refused whole and logged.
  virtual void loadJson(Glib::ustring path);
  virtual void play();
  virtual void stop();
  void setSkippable(bool skippable);
  void setDefaultAudioPath(Glib::ustring path);
  Glib::ustring getDefaultAudioPath();

  // Read by tests and titles.
  uint16_t currentFrame() const { return mCurrentFrame; }
  uint32_t flags() const { return mFlags; }
  uint32_t frameTime() const { return mFrameTime; }
  int32_t mPositionX;
  int32_t mPositionY;

 private:
  void LoadFrames(const Glib::ustring& path);
  void RunStartOperations(const CBlitActorFrame& frame);
  void PlayAudio(const Glib::ustring& name);

  uint32_t mFrameTime;
  tBlitActorUpdateFcn mUpdateFunction;
  tBlitActorTriggerFcn mTriggerFunction;
  tBlitActorDoneFcn mDoneFunction;
  std::vector<CBlitActorFrame> mFrames;
  std::map<Glib::ustring, tBlitAnimation> mAnimations;
  std::map<Glib::ustring, tBlitAnimation>::iterator mLastAnimation;
  std::vector<CBlitBillboard> mBillboardPool;
  std::map<Glib::ustring, tBlitAnimation>::iterator mCurrentAnimation;
  uint16_t mCurrentFrame;
  Glib::ustring mDefaultAudioPath;
  uint32_t mFlags;
};
