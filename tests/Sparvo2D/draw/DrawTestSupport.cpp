// Shared pieces of the drawing tests.
#include "draw/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CGraphics2D.h>

namespace drawtest {

// Each of the w * h pixels gets the colour in 3 or 4 tightly packed bytes, matching the RGB888 or
// RGBA8888 format in info; the texture is then uploaded, and a nonzero id shows the upload
// produced a GL texture.
boost::shared_ptr<CTexture> SolidTexture(tColor colour, bool alpha, int w, int h) {
  tImageInfo info{PAL_NONE, static_cast<uint32_t>(alpha ? PF_RGBA8888 : PF_RGB888), w, h};
  boost::shared_ptr<CTexture> texture(new CTexture(info, false));
  const int channels = alpha ? 4 : 3;
  for (int i = 0; i < w * h; ++i) {
    // Pixel i starts at byte i * channels, so with alpha the 6th pixel (i = 5) starts at byte 20.
    unsigned char* p = texture->mpImage + i * channels;
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    if (alpha) p[3] = colour.a;
  }
  texture->InitGLTexture();
  EXPECT_NE(0u, texture->mTextureId);
  return texture;
}

// Vertices 0 and 1 lie on y1 and get t = 0, and vertices 2 and 3 lie on y0 and get t = 1; the
// indices build two triangles sharing the edge from vertex 1 to vertex 2.
boost::shared_ptr<CTexturedChunk> QuadChunk(boost::shared_ptr<CTexture> texture, int x0, int y0, int x1, int y1,
                                            double z) {
  boost::shared_ptr<CTexturedChunk> chunk(new CTexturedChunk(4, 6));
  const tFixed d = tFixed::FromReal(z);
  chunk->mVertices = {{tFixed::FromInt(x0), tFixed::FromInt(y1), d},
                      {tFixed::FromInt(x1), tFixed::FromInt(y1), d},
                      {tFixed::FromInt(x0), tFixed::FromInt(y0), d},
                      {tFixed::FromInt(x1), tFixed::FromInt(y0), d}};
  chunk->mIndices = {0, 1, 2, 2, 1, 3};
  chunk->mTexCoords = {{tFixed(), tFixed()}, {ONE_X, tFixed()}, {tFixed(), ONE_X}, {ONE_X, ONE_X}};
  // A null texture leaves the chunk untextured.
  if (texture) chunk->setTexture(texture);
  return chunk;
}

boost::shared_ptr<ChunkElement> Element(boost::shared_ptr<CDrawChunk> chunk) {
  return boost::shared_ptr<ChunkElement>(new ChunkElement({chunk}));
}

// The frame is read before swapBuffer, so the pixels are those drawAll drew into the buffer being
// rendered.
gltest::Image DrawFrame() {
  CGraphics2D::Instance()->clearBuffer();
  CDrawManager::Instance()->drawAll();
  gltest::Image frame = gltest::ReadFrame();
  CGraphics2D::Instance()->swapBuffer();
  return frame;
}

// The frame's counters are taken as the last entry of gltest::Frames(), where DrawFrame's calls
// end up.
gltest::GLCalls CountFrame() {
  DrawFrame();
  return gltest::Frames().back();
}

gltest::Rgba Rgba(tColor c) { return gltest::Rgba{c.r, c.g, c.b, c.a}; }

}  // namespace drawtest
