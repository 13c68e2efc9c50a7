// A blit buffer's PNG file against what the file system can put at its name: a regular file
// loads as before; a FIFO, a link to /dev/zero or a folder fails as a file that does not open,
// at once, leaves the buffer as it was and is left where it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <SparvoBase/BlitBuffer.h>
#include "BoundedChild.h"
#include "DeviceRootEnvironment.h"
#include "FileKinds.h"
#include "Plovix/Tessel/Host/CoreControl.h"

TEST(BlitPngNonFiles, OnlyARegularFileLoadsAndNothingElseBlocks) {
  std::ifstream in(std::string(PX_PNG_FIXTURES) + "/rgba8.png", std::ios::binary);
  std::stringstream png;
  png << in.rdbuf();
  ASSERT_FALSE(png.str().empty());
  const std::string path = "/PX/Bulk/Art/kind.png";
  for (pxtest::FileKind kind : pxtest::kFileKinds) {
    SCOPED_TRACE(pxtest::NameOf(kind));
    ASSERT_TRUE(pxtest::PlaceKind(path, kind, png.str()));
    const int answer = pxtest::InBoundedChild([&] {
      CBlitBuffer b;
      Plovix::Tessel::Host::ClearCapturedDebug();
      b.createFromPng(path);
      if (b.format == Plovix::Tessel::kPixelFormatARGB8888 && b.width > 0 && b.height > 0) return 0;
      const auto lines = Plovix::Tessel::Host::CapturedDebug();
      const bool unopened =
          !lines.empty() && lines.back().text == "CBlitBuffer::createFromPng unable to open png " + path;
      return b.format == 0 && unopened ? 1 : 2;
    });
    EXPECT_EQ(kind == pxtest::FileKind::kRegular ? 0 : 1, answer);
    EXPECT_TRUE(pxtest::StillKind(path, kind));
  }
}
