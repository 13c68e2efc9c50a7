// Shared pieces of the actor tests: actors built from short frame descriptions, a view of
// their playback state, and the draw-list entries an element holds.
#pragma once
#include <string>
#include <vector>

#include <Sparvo2D/CActor2D.h>
#include <Sparvo2D/CTexture.h>

namespace actortest {

struct FrameDesc {
  const char* label;  // nullptr: the frame continues the last animation
  int duration;
  std::vector<operation> ops;  // placed by CActor2D::pushBackOperation
  tColor colour = {255, 255, 255, 255};
};

// Exposes the playback state that the tests check.
class PeekActor : public CActor2D {
 public:
  int frame() const { return mCurrentFrame; }
  int time() const { return mTimeInFrame; }
  uint32_t flags() const { return mFlags; }
  const tAnimationMap& animations() const { return mAnimationMap; }
  std::string current() const { return mCurrentAnimationIterator->first; }
  size_t frameCount() const { return mFrames.size(); }
  const std::vector<tActor2DFrameStruct>& frames() const { return mFrames; }
};

// One 8 x 8 opaque quad per frame at (x, y), textured with the frame's colour.
boost::shared_ptr<PeekActor> Build(const std::vector<FrameDesc>& frames, int x = 0, int y = 0);

// Chunks as comparable text: their triangles, sorted, one line each with the texture, its
// alpha mark and each corner's position and texture coordinates.
std::string Triangles(const std::vector<boost::shared_ptr<CDrawChunk>>& chunks);

// Entries of the draw lists that hold this element, and the chunks among them.
struct Filed {
  int entries = 0;
  int hidden = 0;
  std::vector<boost::shared_ptr<CDrawChunk>> chunks;
};
Filed FiledFor(const boost::shared_ptr<CGraphicElement>& element);

}  // namespace actortest
