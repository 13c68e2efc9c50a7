// Shared pieces of the texture tests.
#include "texture/TextureTestSupport.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"

namespace texturetest {

void InitContext() {
  ASSERT_TRUE(CGraphics2D::Instance()->init(tVect2{tFixed::FromInt(kSurfaceWidth), tFixed::FromInt(kSurfaceHeight)},
                                            tColor{0, 0, 0, 255}, kSurfaceWidth, kSurfaceHeight));
}

void DrawTexture(uint32_t textureId) {
  // GL_FIXED is 16.16 fixed point, so the 64-pixel width becomes 64 << 16 and 1.0 becomes 1 << 16.
  const GLfixed w = kSurfaceWidth << 16, h = kSurfaceHeight << 16, one = 1 << 16;
  // Corners top-left, top-right, bottom-left, bottom-right; image rows are stored top first.
  const GLfixed vertices[] = {0, h, 0, w, h, 0, 0, 0, 0, w, 0, 0};
  // Texture coordinates in vertex order: t = 0 meets the top two corners, so the texture's first
  // row lands at the top of the surface.
  const GLfixed coords[] = {0, 0, one, 0, 0, one, one, one};
  CGraphics2D::Instance()->clearBuffer();
  // With blending off, each texel's alpha is written into the frame as it is; blending is switched
  // back on after the draw.
  glDisable(GL_BLEND);
  // White, so a modulating texture environment leaves each texel's colour unchanged.
  glColor4ub(255, 255, 255, 255);
  glBindTexture(GL_TEXTURE_2D, textureId);
  glVertexPointer(3, GL_FIXED, 0, vertices);
  glTexCoordPointer(2, GL_FIXED, 0, coords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glEnable(GL_BLEND);
}

void ExpectEveryPixel(const gltest::Image& frame, int w, int h,
                      const std::function<gltest::Rgba(int column, int row)>& texel) {
  ASSERT_EQ(kSurfaceWidth, frame.width);
  ASSERT_EQ(kSurfaceHeight, frame.height);
  for (int yFromTop = 0; yFromTop < kSurfaceHeight; ++yFromTop)
    for (int x = 0; x < kSurfaceWidth; ++x) {
      // Pixel centres never fall on a texel edge for the sizes the tests use.
      const int column = (2 * x + 1) * w / (2 * kSurfaceWidth);
      const int row = (2 * yFromTop + 1) * h / (2 * kSurfaceHeight);
      const gltest::Rgba want = texel(column, row);
      // The frame's rows run from the bottom up, so the row counted from the top is flipped.
      const gltest::Rgba got = frame.At(x, kSurfaceHeight - 1 - yFromTop);
      if (want != got) {
        ADD_FAILURE() << "pixel " << x << "," << yFromTop << " from the top (texel " << column << "," << row
                      << "): want " << want << ", got " << got;
        // Stops at the first mismatch, so a wrong texture reports one pixel rather than thousands.
        return;
      }
    }
}

// A device path; pxtest::Host turns it into the host path the script needs.
std::string Folder() { return "/PX/Bulk/TextureTest/"; }

bool MakePNGs(const std::vector<FixtureCase>& cases) {
  pxtest::MakeDirs(Folder());
  const std::string manifest = pxtest::Host(Folder() + "manifest.txt");
  {
    // The scope closes the stream, so the manifest is complete on disk before the script runs.
    // Each line carries one case's fields separated by spaces.
    std::ofstream out(manifest);
    for (const FixtureCase& c : cases)
      out << pxtest::Host(Folder() + c.name) << ' ' << c.type << ' ' << c.depth << ' ' << c.width << ' ' << c.height
          << ' ' << c.palette << ' ' << c.trns << ' ' << (c.interlace ? 1 : 0) << ' ' << c.damage << '\n';
  }
  // Debian's interpreter when there is one; the script needs only the standard library.
  const std::string python = std::ifstream("/usr/bin/python3").good() ? "/usr/bin/python3" : "python3";
  // The manifest path is quoted for the shell, and SPARVO2D_TEST_DIR joins the literal at compile
  // time.
  const std::string command = python + " " SPARVO2D_TEST_DIR "/png_fixtures.py '" + manifest + "'";
  // Success means the script exited with status 0.
  return std::system(command.c_str()) == 0;
}

bool Asserted(const std::string& text) {
  for (const std::string& a : Plovix::Tessel::Host::CapturedAsserts())
    if (a.find(text) != std::string::npos) return true;
  return false;
}

int AssertCount(const std::string& text) {
  int n = 0;
  // Each match adds 1, since the comparison yields a bool.
  for (const std::string& a : Plovix::Tessel::Host::CapturedAsserts()) n += a.find(text) != std::string::npos;
  return n;
}

int Logged(const std::string& line) {
  int n = 0;
  // Counts only lines equal to the text in full, newline included.
  for (const Plovix::Tessel::Host::DebugLine& l : Plovix::Tessel::Host::CapturedDebug()) n += l.text == line;
  return n;
}

// Entry 2 gives {85, 189, 135}, with alpha 155 when trnsCount exceeds 2 and 255 otherwise.
gltest::Rgba PaletteEntry(int i, int trnsCount) {
  return gltest::Rgba{static_cast<uint8_t>((37 * i + 11) % 256), static_cast<uint8_t>((91 * i + 7) % 256),
                      static_cast<uint8_t>((53 * i + 29) % 256),
                      static_cast<uint8_t>(i < trnsCount ? (71 * i + 13) % 256 : 255)};
}

int PaletteIndex(int x, int y, int palette, int depth) {
  // Dividing by the smaller of the PLTE count and 2^depth keeps every index valid and
  // representable. p4t.png uses mod 5, so pixel (3, 1) gives (3 + 2 + 0) % 5 = 0.
  return (x + 2 * y + (x * y) % 3) % std::min(palette, 1 << depth);
}

// The four channels of a direct-colour fixture pixel: (1, 0) gives {30, 15, 8, 45}.
gltest::Rgba Sample(int x, int y) {
  return gltest::Rgba{
      static_cast<uint8_t>((29 * x + 7 * y + 1) % 256), static_cast<uint8_t>((13 * x + 31 * y + 2) % 256),
      static_cast<uint8_t>((5 * x + 17 * y + 3) % 256), static_cast<uint8_t>((41 * x + 3 * y + 4) % 256)};
}

}  // namespace texturetest
