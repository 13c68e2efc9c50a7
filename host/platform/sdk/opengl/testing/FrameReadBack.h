// Test support: read the current GL surface back as pixels and keep it as a PNG a person
// can open.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gltest {

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Rgba& o) const { return !(*this == o); }
};

// Pixels stored top row first, as in a picture file.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  // (x, y) in window coordinates: y counts up from the bottom row, like the scene's y.
  Rgba At(int x, int y) const;
};

// The whole surface current on this thread (read before swapping); empty without one.
Image ReadFrame();
// 8-bit RGBA PNG; false when the file cannot be written.
bool WritePNG(const Image& image, const std::string& path);
// Where a test's pictures go: $PX_SCREENS_DIR, else the build tree's "screens" folder.
std::string ScreenPath(const std::string& name);
// ReadFrame, then WritePNG to ScreenPath(name); returns the frame.
Image SaveFrame(const std::string& name);

}  // namespace gltest

std::ostream& operator<<(std::ostream& out, const gltest::Rgba& p);
