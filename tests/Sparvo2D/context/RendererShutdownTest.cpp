// Renderer shutdown: cleanup releases lists and textures in order and deletes the context;
// a new init works in the same process, elements drawn before can be added again, and GL
// names kept across the cleanup never delete objects of the new scene.
#include <gtest/gtest.h>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CTextureManager.h>
#include <Sparvo2D/CTexturedDrawList.h>
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/OpenGLControl.h"
#include "draw/DrawTestSupport.h"
#include "texture/TextureTestSupport.h"

using drawtest::Element;
using drawtest::QuadChunk;
using drawtest::SolidTexture;
using gltest::Rgba;

namespace Host = Plovix::Tessel::Host;

TEST(RendererShutdown, CleanupThenInitAgainDrawsTheOldElements) {
  texturetest::InitContext();
  CGraphics2D* first = CGraphics2D::Instance();
  auto e = Element(QuadChunk(SolidTexture({255, 0, 0, 255}, false), 0, 0, 8, 8, 1));
  CDrawManager::Instance()->add(e);
  EXPECT_EQ((Rgba{255, 0, 0, 255}), drawtest::DrawFrame().At(4, 4));

  Host::ClearCapturedDebug();
  CGraphics2D::Instance()->cleanup();
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("CGraphics2D::cleanup()\n"));
  EXPECT_EQ(0, Host::LiveOpenGLContexts());
  // A fresh, uninitialised object: nothing to present.
  EXPECT_FALSE(CGraphics2D::Instance()->swapBuffer());
  (void)first;

  texturetest::InitContext();
  EXPECT_EQ(1, Host::LiveOpenGLContexts());
  EXPECT_TRUE(CDrawManager::Instance()->mOpaqueLists.empty());
  // The element is free: its chunk takes a texture of the new context and it is added anew.
  auto chunk = boost::dynamic_pointer_cast<CTexturedChunk>(e->getChunks()[0]);
  chunk->setTexture(SolidTexture({0, 255, 0, 255}, false));
  CDrawManager::Instance()->add(e);
  EXPECT_EQ(1u, CDrawManager::Instance()->mOpaqueLists.size());
  EXPECT_EQ((Rgba{0, 255, 0, 255}), drawtest::DrawFrame().At(4, 4));
}

TEST(RendererShutdown, NamesKeptAcrossCleanupDeleteNothingOfTheNewScene) {
  texturetest::InitContext();
  boost::shared_ptr<CTexture> kept = SolidTexture({255, 0, 0, 255}, false);
  const uint32_t keptName = kept->mTextureId;
  auto keptChunk = QuadChunk(kept, 0, 0, 8, 8, 1);
  boost::shared_ptr<CDrawList> keptList = keptChunk->createDrawList();
  ASSERT_TRUE(keptList->add(Element(keptChunk), keptChunk));
  CDrawManager::Instance()->addList(keptList);
  drawtest::DrawFrame();
  const uint32_t keptBuffer = keptList->mVertexBuffer;
  CGraphics2D::Instance()->cleanup();

  texturetest::InitContext();
  auto green = SolidTexture({0, 255, 0, 255}, false);
  ASSERT_EQ(keptName, green->mTextureId);  // names start again in the new context
  auto e = Element(QuadChunk(green, 0, 0, 8, 8, 1));
  CDrawManager::Instance()->add(e);
  drawtest::DrawFrame();
  ASSERT_EQ(
      keptBuffer,
      boost::dynamic_pointer_cast<CTexturedDrawList>(CDrawManager::Instance()->mOpaqueLists.at(0))->mVertexBuffer);

  keptList.reset();
  keptChunk.reset();
  kept.reset();
  EXPECT_EQ((Rgba{0, 255, 0, 255}), drawtest::DrawFrame().At(4, 4));
}
