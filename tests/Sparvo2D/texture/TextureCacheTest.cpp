// The texture cache: one decode and one upload per name while the texture is held, a new
// load after release, unload and deleteAll, and the missing-asset fallback.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <string>
#include <vector>

#include <Sparvo2D/CTextureManager.h>
#include <Sparvo2D/CTexturePNG.h>
#include "DeviceRootEnvironment.h"
#include "GLCallCounter.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "texture/TextureTestSupport.h"

namespace Host = Plovix::Tessel::Host;

namespace {

const std::string kArt = "/PX/Bulk/LanguagePack/Art/missingAsset.png";

class TextureCache : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(texturetest::MakePNGs({{"a.png", 6, 8, 4, 2}, {"b.png", 3, 4, 4, 4, 3}}));
    texturetest::InitContext();
    gltest::ResetCalls();
    Host::ClearCapturedDebug();
  }
  static boost::shared_ptr<CTexture> Load(const std::string& name) {
    return CTextureManager::Instance()->load(texturetest::Folder() + name, true, false, false);
  }
};

}  // namespace

TEST_F(TextureCache, OneTexturePerNameWhileHeldAndANewLoadAfterRelease) {
  CTextureManager* cache = CTextureManager::Instance();
  boost::shared_ptr<CTexture> first = Load("a.png");
  ASSERT_TRUE(first);
  EXPECT_EQ(first, Load("a.png"));
  EXPECT_EQ(first, cache->get(texturetest::Folder() + "a.png"));
  EXPECT_EQ(1, gltest::Calls().textureUploads());
  // Another spelling of the same file is another entry.
  boost::shared_ptr<CTexture> other = cache->load(texturetest::Folder() + "./a.png", true, false, false);
  EXPECT_NE(first, other);
  EXPECT_EQ(2, gltest::Calls().textureUploads());

  const uint32_t name = first->mTextureId;
  first.reset();  // the cache alone keeps nothing alive
  EXPECT_FALSE(cache->get(texturetest::Folder() + "a.png"));
  EXPECT_FALSE(glIsTexture(name));
  boost::shared_ptr<CTexture> again = Load("a.png");
  ASSERT_TRUE(again);
  EXPECT_EQ(3, gltest::Calls().textureUploads());
  EXPECT_EQ(again, cache->get(texturetest::Folder() + "a.png"));
  EXPECT_TRUE(Host::CapturedAsserts().empty());
}

TEST_F(TextureCache, UnloadForgetsOnlyALiveTexturesName) {
  CTextureManager* cache = CTextureManager::Instance();
  const std::string path = texturetest::Folder() + "b.png";
  EXPECT_FALSE(cache->unload(path));  // never loaded
  boost::shared_ptr<CTexture> held = Load("b.png");
  ASSERT_TRUE(held);
  EXPECT_TRUE(cache->unload(path));
  EXPECT_FALSE(cache->get(path));
  EXPECT_TRUE(glIsTexture(held->mTextureId));  // still drawn wherever it is held
  EXPECT_FALSE(cache->unload(path));
  // An expired entry is not unloaded, and a load overwrites it.
  boost::shared_ptr<CTexture> second = Load("b.png");
  second.reset();
  EXPECT_FALSE(cache->unload(path));
  EXPECT_TRUE(Load("b.png"));
}

TEST_F(TextureCache, DeleteAllAndDestroyForgetEverything) {
  boost::shared_ptr<CTexture> a = Load("a.png");
  boost::shared_ptr<CTexture> b = Load("b.png");
  CTextureManager::Instance()->deleteAll();
  EXPECT_FALSE(CTextureManager::Instance()->get(texturetest::Folder() + "a.png"));
  EXPECT_NE(a, Load("a.png"));  // decoded and uploaded again
  CTextureManager::Destroy();
  EXPECT_FALSE(CTextureManager::Instance()->get(texturetest::Folder() + "b.png"));
  EXPECT_TRUE(glIsTexture(b->mTextureId));
}

TEST_F(TextureCache, NothingIsCachedWithoutAnImageOrAGLTexture) {
  EXPECT_FALSE(CTextureManager::Instance()->load(texturetest::Folder() + "a.png", false, false, false));
  boost::shared_ptr<CTexture> ram =
      CTextureManager::Instance()->load(texturetest::Folder() + "a.png", false, true, false);
  ASSERT_TRUE(ram);
  EXPECT_TRUE(ram->mInRAM);
  EXPECT_EQ(0u, ram->mTextureId);
  EXPECT_EQ(0, gltest::Calls().textureUploads());
}

TEST_F(TextureCache, MissingFileGivesTheMissingAssetArt) {
  const std::string missing = texturetest::Folder() + "nothing-here.png";
  boost::shared_ptr<CTexture> texture = CTextureManager::Instance()->load(missing, true, false, false);
  ASSERT_TRUE(texture);
  EXPECT_NE(0u, texture->mTextureId);
  EXPECT_EQ(1, texture->mInfo.width);  // the 1 x 1 art of the device image
  EXPECT_EQ(uint32_t(PAL_NONE), texture->mInfo.palType);
  const std::string line = "CTexturePNG::LoadPNG() failed to open file: " + missing + "\n";
  EXPECT_EQ(1, texturetest::Logged(line));
  EXPECT_EQ(texture, CTextureManager::Instance()->load(missing, true, false, false));
  EXPECT_EQ(1, texturetest::Logged(line));  // the second load is the cached picture
  EXPECT_TRUE(Host::CapturedAsserts().empty());
}

TEST_F(TextureCache, MissingFileWithoutTheArtEndsWithoutAnImage) {
  pxtest::RemoveAll(kArt);
  const std::string missing = texturetest::Folder() + "nothing-here.png";
  CTexturePNG bare(missing, false, true, false);
  EXPECT_FALSE(bare.mInRAM);
  EXPECT_TRUE(texturetest::Asserted("CTexturePNG::LoadPNG() no missing-asset art in place of: " + missing));
  // Without a GL request nothing is cached; with one the texture holds a GL name and is.
  EXPECT_FALSE(CTextureManager::Instance()->load(missing, false, true, false));
  Host::ClearCapturedAsserts();
  boost::shared_ptr<CTexture> named = CTextureManager::Instance()->load(missing, true, false, false);
  ASSERT_TRUE(named);
  EXPECT_NE(0u, named->mTextureId);
  EXPECT_EQ(0, gltest::Calls().textureUploads());
  EXPECT_TRUE(texturetest::Asserted("CTexture::InitGLTexture - image not in RAM"));
}

// A picture that does not decode is read once per name, however often it is asked for, until
// unload or deleteAll forgets the failure. Flags that keep nothing are no failure of the picture.
TEST_F(TextureCache, DamagedPictureIsDecodedOncePerName) {
  ASSERT_TRUE(texturetest::MakePNGs({{"cut.png", 6, 8, 64, 64, 0, 0, false, "truncate"}}));
  CTextureManager* cache = CTextureManager::Instance();
  const std::string cut = texturetest::Folder() + "cut.png";
  const std::string reading = "unexpected problem reading: " + cut;
  Host::ClearCapturedAsserts();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(cache->load(cut, false, true, false));
  EXPECT_EQ(1, texturetest::AssertCount(reading));
  EXPECT_FALSE(cache->unload(cut));
  EXPECT_FALSE(cache->load(cut, false, true, false));
  EXPECT_FALSE(cache->load(cut, false, true, false));
  EXPECT_EQ(2, texturetest::AssertCount(reading));
  cache->deleteAll();
  EXPECT_FALSE(cache->load(cut, false, true, false));
  EXPECT_EQ(3, texturetest::AssertCount(reading));
  // With a GL request a failed picture still gives a texture of its description holding a GL
  // name, reported as before, which is cached; the picture is not read for it again.
  Host::ClearCapturedAsserts();
  boost::shared_ptr<CTexture> named = cache->load(cut, true, false, false);
  ASSERT_TRUE(named);
  EXPECT_NE(0u, named->mTextureId);
  EXPECT_EQ(64, named->mInfo.width);
  EXPECT_EQ(named, cache->load(cut, true, false, false));
  EXPECT_EQ(0, texturetest::AssertCount(reading));
  EXPECT_EQ(1, texturetest::AssertCount("CTexture::InitGLTexture - image not in RAM"));

  // A good picture loaded with flags that keep nothing is loaded again when asked properly.
  EXPECT_FALSE(cache->load(texturetest::Folder() + "a.png", false, false, false));
  EXPECT_FALSE(cache->load(texturetest::Folder() + "a.png", false, false, false));
  EXPECT_TRUE(cache->load(texturetest::Folder() + "a.png", false, true, false));
}

// A damaged picture repaired in place is read again: its file's size (a truncated one) or
// modification time (a bad checksum, same size) changed, so the remembered failure and the
// texture that failed no longer answer for its name, though that texture lives on where held.
TEST_F(TextureCache, RepairedPictureLoadsAgain) {
  CTextureManager* cache = CTextureManager::Instance();
  for (const char* damage : {"truncate", "crc"}) {
    SCOPED_TRACE(damage);
    ASSERT_TRUE(texturetest::MakePNGs({{"fix.png", 6, 8, 64, 64, 0, 0, false, damage}}));
    const std::string path = texturetest::Folder() + "fix.png";
    Host::ClearCapturedAsserts();
    EXPECT_FALSE(cache->load(path, false, true, false));
    const boost::shared_ptr<CTexture> failed = Load("fix.png");
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->mInRAM);
    EXPECT_EQ(failed, Load("fix.png"));
    EXPECT_EQ(1, texturetest::AssertCount("unexpected problem reading: " + path));

    ASSERT_TRUE(texturetest::MakePNGs({{"fix.png", 6, 8, 64, 64}}));
    gltest::ResetCalls();
    const boost::shared_ptr<CTexture> repaired = Load("fix.png");
    ASSERT_TRUE(repaired);
    EXPECT_NE(failed, repaired);
    EXPECT_EQ(1, gltest::Calls().textureUploads());
    EXPECT_EQ(repaired, Load("fix.png"));
    EXPECT_EQ(1, texturetest::AssertCount("unexpected problem reading: " + path));
    const boost::shared_ptr<CTexture> kept = cache->load(path, false, true, false);
    EXPECT_EQ(repaired, kept);  // the live texture, whatever the flags
    EXPECT_NE(0u, failed->mTextureId);
  }
  // Without the missing-asset art, a missing picture is looked for once while it stays
  // missing, and loads once it is there.
  pxtest::RemoveAll(kArt);
  const std::string late = texturetest::Folder() + "late.png";
  Host::ClearCapturedAsserts();
  EXPECT_FALSE(cache->load(late, false, true, false));
  const size_t reports = Host::CapturedAsserts().size();
  EXPECT_LT(0u, reports);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(cache->load(late, false, true, false));
  EXPECT_EQ(reports, Host::CapturedAsserts().size());
  ASSERT_TRUE(texturetest::MakePNGs({{"late.png", 6, 8, 64, 64}}));
  EXPECT_TRUE(cache->load(late, false, true, false));
}
