// CActor2D: the cel-animated element. It owns a sequence of frames grouped into named
// animations, shows one frame at a time, runs the frames' operations as playback passes
// them, and keeps only the current frame's chunks in the draw lists.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glibmm/ustring.h>
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CBaseActor.h>
#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CSprite.h>

namespace Plovix {
namespace Tessel {
class CAudioMPI;
}
}  // namespace Plovix

class AvatarCostume;
class CTextureSheet;

struct tActor2DFrameStruct {
  uint16_t duration = 0;  // milliseconds
  std::vector<operation> enterOperations;
  std::vector<operation> exitOperations;
  std::vector<boost::shared_ptr<CDrawChunk>> chunks;  // in the actor's coordinates
};

struct animation {
  uint32_t start = 0;  // first frame
  uint32_t end = 0;    // last frame, inclusive
  Glib::ustring next;  // the animation opened right after this one, or ""
};

class SPARVO2D_API CActor2D : public CBaseActor {
 public:
  typedef std::map<std::string, animation> tAnimationMap;  // by the name's collate key

  // Flags.
  static const uint32_t kPlaying = 0x01;
  static const uint32_t kSkippable = 0x02;
  static const uint32_t kJumped = 0x04;
  static const uint32_t kTriggered = 0x10;
  static const uint32_t kGotoPending = 0x20;
  static const uint32_t kEnded = 0x40;

  // No frames, playing from frame 0.
  CActor2D();
  // The initial state, then loadFile.
  CActor2D(Glib::ustring path, AvatarCostume* costume, CTextureSheet* sheet);
  CActor2D(const CActor2D& other);
  // Leaves the draw lists holding the new current frame's chunks, each once.
  CActor2D& operator=(const CActor2D& other);
  // Drops its frames; it does not take itself out of the draw manager.
  ~CActor2D() override;

  // Plays ms further, running the passed frames' operations and the owner's hooks on the caller's
  // thread; at most one frame unless skippable.
  void update(int ms) override;
  // An actor document; the costume is needed only for avatar pieces, the sheet may be null.
  virtual void loadJson(Glib::ustring path, AvatarCostume* costume, CTextureSheet* sheet);
  // An actor dataset; a damaged one leaves the actor unchanged.
  virtual void loadDset(Glib::ustring path, AvatarCostume* costume, CTextureSheet* sheet);
  // Jump to an animation or frame and play or stop there, running its enter operations; an
  // unknown name or frame is reported through BaseUtils::Assert.
  virtual void gotoAndPlay(const Glib::ustring& name);
  virtual void gotoAndPlay(int frame);
  virtual void gotoAndStop(const Glib::ustring& name);
  virtual void gotoAndStop(int frame);
  virtual void play();
  virtual void stop();
  // The playing flag.
  virtual bool isPlaying();
  virtual void setSkippable(bool skippable);
  // Always (10, 10), whatever the frames hold.
  virtual tVect2 getWidthHeight();
  // The current frame's chunks; the element's own while there are no frames.
  std::vector<boost::shared_ptr<CDrawChunk>>& getChunks() override;

  // A path ending in ".dsetBin" (after at least one character) is a dataset, else JSON.
  void loadFile(Glib::ustring path, AvatarCostume* costume, CTextureSheet* sheet);

  // Building, for the loaders or a title assembling an actor by hand, before it plays; a
  // duplicate animation name is reported and reuses its entry.
  void appendAnimationStart(const Glib::ustring& name);
  void appendFrame(tActor2DFrameStruct& frame);
  void appendFrameStart(tActor2DFrameStruct& frame, const Glib::ustring& name);
  void appendSpriteCel(boost::shared_ptr<CSpriteCel> cel);
  void appendSpriteCelStart(boost::shared_ptr<CSpriteCel> cel, const Glib::ustring& name);
  void pushBackOperation(unsigned short frame, int opcode, unsigned short argument);

  // Navigation under update and the goto calls; a frame or name out of range is reported
  // through BaseUtils::Assert.
  void gotoCel(unsigned int frame);
  void gotoAnimation(const Glib::ustring& name);
  void findCurrentAnimation();
  void executeOperations(bool exit);

  // Queries: an animation's first and last frame (a missing name is reported).
  unsigned short getAnimationStartOffset(const Glib::ustring& name);
  unsigned short getAnimationEndOffset(const Glib::ustring& name);
  // Boxes as (min x, min y, max x, max y); without vertices (MAX_X, MAX_X, MIN_X, MIN_X).
  tRect2 getBoundingBox();
  tRect2 getBoundingBoxAccurate();

  // Put the current frame's chunks into the draw lists, or take them out; only while draw-managed.
  void addCurrentFrameToDrawManager();
  void removeCurrentFrameFromDrawManager();

 protected:
  std::vector<tActor2DFrameStruct> mFrames;
  tAnimationMap mAnimationMap;
  // Both designate entries of mAnimationMap.
  tAnimationMap::iterator mLastAnimationIterator;
  tAnimationMap::iterator mCurrentAnimationIterator;
  uint16_t mCurrentFrame;
  uint32_t mFlags;
  std::unique_ptr<Plovix::Tessel::CAudioMPI> mAudio;  // kept for titles; nothing plays

 private:
  // The scene loader weighs a copy before it makes one.
  friend class CSceneLoaderJson;
  // About what a copy of this actor takes in memory beyond the object itself, in bytes.
  size_t copyBytes() const;
  void copyActorPart(const CActor2D& other);
  // What a load may change, kept to be put back when the load is refused: loads only append
  // frames and touch the animations.
  struct tLoadMark {
    size_t frames;
    tAnimationMap animations;
    bool hasLast, hasCurrent;
    std::string last, current;
    uint16_t frame;
  };
  tLoadMark markLoad() const;
  void refuseLoad(tLoadMark& mark);
  void loadJsonFrames(const Glib::ustring& path, AvatarCostume* costume, CTextureSheet* sheet);
  void loadDsetFrames(const Glib::ustring& path, AvatarCostume* costume, CTextureSheet* sheet);
  // One step of update; false when update must return at once.
  bool step();
  tAnimationMap::iterator findAnimation(const Glib::ustring& name);
  void runOperation(const operation& op);
};

namespace OZM {
class CJSonFile;
}
// Prints an actor document as the XML from which actor datasets are built.
SPARVO2D_API void actorDsetDump(const Glib::ustring& name, OZM::CJSonFile& file);
