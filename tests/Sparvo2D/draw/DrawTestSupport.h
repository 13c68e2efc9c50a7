// Shared pieces of the drawing tests: solid textures, quad elements and frames drawn by the
// draw manager between clearing and presenting.
#pragma once
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CGraphicElement.h>
#include "FrameReadBack.h"
#include "GLCallCounter.h"

namespace drawtest {

// A w x h texture of one colour, uploaded; RGBA (alpha pass) or RGB (opaque pass).
boost::shared_ptr<CTexture> SolidTexture(tColor colour, bool alpha, int w = 4, int h = 4);

// A quad chunk from (x0, y0) to (x1, y1) in its element's coordinates at depth z, showing
// the whole texture (t = 0 at the top).
boost::shared_ptr<CTexturedChunk> QuadChunk(boost::shared_ptr<CTexture> texture, int x0, int y0, int x1, int y1,
                                            double z = 0);

// An element holding the given chunks.
class ChunkElement : public CGraphicElement {
 public:
  explicit ChunkElement(std::vector<boost::shared_ptr<CDrawChunk>> chunks) { mChunks = std::move(chunks); }
};
boost::shared_ptr<ChunkElement> Element(boost::shared_ptr<CDrawChunk> chunk);

// clearBuffer, drawAll, read the frame back, swapBuffer; the GL calls of the frame are in
// gltest::Frames().back().
gltest::Image DrawFrame();
// DrawFrame, and the calls it made.
gltest::GLCalls CountFrame();

gltest::Rgba Rgba(tColor c);

}  // namespace drawtest
