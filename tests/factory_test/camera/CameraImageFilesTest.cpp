// The camera's picture files through CImageIO: PNG and TGA exactly, JPEG closely, ImageMagick
// reading what was written, and pictures of another size refused before the buffer is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CameraFixture.h"
#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "ImageIO.h"

using namespace cameratest;
using Plovix::Tessel::tVideoSurf;

namespace {
// bytes is declared before surf, so the buffer exists when surf takes its address; pitch 4800 is
// 1600 x 3, and a copied Picture's surf would still point into the original's bytes.
struct Picture {
  std::vector<unsigned char> bytes = std::vector<unsigned char>(1600 * 1200 * 3);
  tVideoSurf surf{1600, 1200, 4800, bytes.data(), Plovix::Tessel::kPixelFormatRGB888};
};
}  // namespace

TEST(TollgateCameraImageFiles, RoundTripsByExtension) {
  Picture in;
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1600; ++x) {
      unsigned char* p = &in.bytes[(y * 1600 + x) * 3];
      // Four flat quadrants, red split at column 800 and green at row 600, so pixel (10, 10) is
      // 200, 100, 30, as the ImageMagick probe expects.
      p[0] = static_cast<unsigned char>(x < 800 ? 200 : 20);  // red first
      p[1] = static_cast<unsigned char>(y < 600 ? 100 : 50);
      p[2] = 30;
    }
  CImageIO io;
  for (const char* name : {"/tmp/a.png", "/tmp/a.tga", "/tmp/a.jpg"}) {
    ASSERT_TRUE(io.Save(name, in.surf)) << name;
    Picture out;
    ASSERT_TRUE(io.Load(name, out.surf)) << name;
    // PNG and TGA must come back unchanged; JPEG is lossy, so each byte may differ by up to 40.
    const bool exact = std::string(name).find(".jpg") == std::string::npos;
    int worst = 0;
    for (size_t i = 0; i < in.bytes.size(); ++i) worst = std::max(worst, std::abs(in.bytes[i] - out.bytes[i]));
    EXPECT_LE(worst, exact ? 0 : 40) << name;
    // ImageMagick reads the same size and, at a flat corner, the same colour (red first;
    // JPEG only the size).
    const std::string seen = factorytest::Python(
        "import subprocess\n"
        "print(subprocess.run(['convert', '" +
        pxtest::Host(name) +
        "', '-format', '%wx%h %[fx:int(255*u.p{10,10}.r+.5)],"
        "%[fx:int(255*u.p{10,10}.g+.5)],%[fx:int(255*u.p{10,10}.b+.5)]', 'info:'],"
        " capture_output=True, text=True).stdout)\n");
    // For JPEG only the first nine characters, the size, are compared.
    EXPECT_EQ(exact ? "1600x1200 200,100,30\n" : "1600x1200", exact ? seen : seen.substr(0, 9)) << name;
  }
}

// Loading a 320 x 240 file into a 1600 x 1200 surface must fail without writing, so the 0x5A fill
// stays at both ends.
TEST(TollgateCameraImageFiles, OtherSizesAndFormatsAreRefused) {
  Picture small;
  small.surf.width = 320;
  small.surf.height = 240;
  small.surf.pitch = 960;
  CImageIO io;
  ASSERT_TRUE(io.Save("/tmp/small.png", small.surf));
  Picture target;
  target.bytes.assign(target.bytes.size(), 0x5A);
  EXPECT_FALSE(io.Load("/tmp/small.png", target.surf));
  EXPECT_EQ(0x5A, target.bytes[0]);
  EXPECT_EQ(0x5A, target.bytes.back());
  // Save refuses an extension it does not handle.
  EXPECT_FALSE(io.Save("/tmp/a.bmp", target.surf));
  EXPECT_FALSE(io.Load("/tmp/missing.png", target.surf));
  pxtest::WriteFile("/tmp/broken.png", "not a picture");
  EXPECT_FALSE(io.Load("/tmp/broken.png", target.surf));
  pxtest::WriteFile("/tmp/broken.jpg", "not a picture");
  EXPECT_FALSE(io.Load("/tmp/broken.jpg", target.surf));
  // Eighteen zero bytes, the size of a TGA header, must be refused too.
  pxtest::WriteFile("/tmp/broken.tga", std::string(18, '\0'));
  EXPECT_FALSE(io.Load("/tmp/broken.tga", target.surf));
  // After every refused load, the buffer still holds the fill.
  EXPECT_EQ(0x5A, target.bytes[0]);
}
