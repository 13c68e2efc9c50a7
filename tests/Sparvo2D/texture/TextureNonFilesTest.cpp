// A PNG texture's file against what the file system can put at its name: a regular file is
// decoded as before; a FIFO, a link to /dev/zero or a folder is a file that does not open (the
// missing-asset picture takes its place), at once, and is left where it was.
#include <gtest/gtest.h>

#include <string>

#include <Sparvo2D/CTexturePNG.h>
#include "../../common/BoundedChild.h"
#include "../../common/FileKinds.h"
#include "DeviceRootEnvironment.h"
#include "texture/TextureTestSupport.h"

TEST(TextureNonFiles, OnlyARegularFileIsDecodedAndNothingElseBlocks) {
  const texturetest::FixtureCase fixture{"kinds-source.png", 6, 8, 5, 3};
  ASSERT_TRUE(texturetest::MakePNGs({fixture}));
  const std::string png = pxtest::ReadFile(texturetest::Folder() + fixture.name);
  const std::string path = texturetest::Folder() + "kind.png";
  for (pxtest::FileKind kind : pxtest::kFileKinds) {
    SCOPED_TRACE(pxtest::NameOf(kind));
    ASSERT_TRUE(pxtest::PlaceKind(path, kind, png));
    const int answer = pxtest::InBoundedChild([&] {
      CTexturePNG texture(path, false, true, false);
      if (!texture.mInRAM) return 2;
      if (texture.mInfo.width == 5 && texture.mInfo.height == 3) return 0;  // the file itself
      // The device image's 1 x 1 art, in place of a file that does not open.
      return texture.mInfo.width == 1 &&
                     texturetest::Logged("CTexturePNG::LoadPNG() failed to open file: " + path + "\n")
                 ? 1
                 : 2;
    });
    EXPECT_EQ(kind == pxtest::FileKind::kRegular ? 0 : 1, answer);
    EXPECT_TRUE(pxtest::StillKind(path, kind));
  }
}
