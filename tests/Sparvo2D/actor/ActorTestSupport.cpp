// Shared pieces of the actor tests.
#include "actor/ActorTestSupport.h"

#include <algorithm>
#include <map>
#include <sstream>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CTexturedDrawList.h>
#include "draw/DrawTestSupport.h"

namespace actortest {

// Frames of one colour share a texture through the map. Labelled frames start an animation, and
// each frame's operations go to the frame just appended (frameCount() - 1).
boost::shared_ptr<PeekActor> Build(const std::vector<FrameDesc>& frames, int x, int y) {
  boost::shared_ptr<PeekActor> actor(new PeekActor);
  std::map<uint32_t, boost::shared_ptr<CTexture>> textures;
  for (const FrameDesc& d : frames) {
    // The key packs r, g and b and ignores alpha, so kActorRed gives 0xFF0000.
    const uint32_t key = d.colour.r << 16 | d.colour.g << 8 | d.colour.b;
    if (!textures[key]) textures[key] = drawtest::SolidTexture(d.colour, false);
    tActor2DFrameStruct frame;
    // The duration is stored as 16 bits, so values above 65535 wrap.
    frame.duration = static_cast<uint16_t>(d.duration);
    frame.chunks.push_back(drawtest::QuadChunk(textures[key], x, y, x + 8, y + 8));
    if (d.label)
      actor->appendFrameStart(frame, d.label);
    else
      actor->appendFrame(frame);
    for (const operation& op : d.ops)
      actor->pushBackOperation(static_cast<unsigned short>(actor->frameCount() - 1), op.opcode, op.argument);
  }
  return actor;
}

// Non-textured chunks appear as "not textured". Indices are read in threes, and a trailing
// incomplete group is skipped by the i + 2 test.
std::string Triangles(const std::vector<boost::shared_ptr<CDrawChunk>>& chunks) {
  std::vector<std::string> triangles;
  for (const auto& chunk : chunks) {
    auto* t = dynamic_cast<CTexturedChunk*>(chunk.get());
    if (!t) {
      triangles.push_back("not textured");
      continue;
    }
    for (size_t i = 0; i + 2 < t->mIndices.size(); i += 3) {
      std::ostringstream tri;
      // Printing the texture's address makes two actors compare equal only when they use the same
      // texture objects.
      tri << "tex " << t->mTexture.get() << " alpha " << t->mHasAlpha;
      for (int k = 0; k < 3; ++k) {
        const uint16_t v = t->mIndices[i + k];
        tri << " (" << t->mVertices[v].x.raw() << "," << t->mVertices[v].y.raw() << "," << t->mVertices[v].z.raw()
            << " " << t->mTexCoords[v].x.raw() << "," << t->mTexCoords[v].y.raw() << ")";
      }
      triangles.push_back(tri.str());
    }
  }
  // Sorting makes the text independent of the order of chunks and triangles.
  std::sort(triangles.begin(), triangles.end());
  std::string out;
  for (const auto& t : triangles) out += "  " + t + "\n";
  return out;
}

// Walks the opaque lists and then the alpha lists, looks only at textured lists, matches entries
// by element pointer and keeps their chunks in list order.
Filed FiledFor(const boost::shared_ptr<CGraphicElement>& element) {
  Filed filed;
  CDrawManager* manager = CDrawManager::Instance();
  for (const auto* lists : {&manager->mOpaqueLists, &manager->mAlphaLists})
    for (const auto& list : *lists) {
      auto* textured = dynamic_cast<CTexturedDrawList*>(list.get());
      if (!textured) continue;
      for (const auto& entry : textured->mEntries) {
        if (entry.element != element) continue;
        ++filed.entries;
        if (!entry.visible) ++filed.hidden;
        filed.chunks.push_back(entry.chunk);
      }
    }
  return filed;
}

}  // namespace actortest
