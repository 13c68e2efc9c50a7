// Shared pieces of the widget and screen tests.
#include "UITestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CGraphics2D.h>
#include <SparvoJSON/JsonReader.h>
#include "DeviceRootEnvironment.h"

namespace uitest {

// All fixture files are written under this device folder. It ends in '/', so file names are
// appended directly.
const char* const kDir = "/PX/Bulk/UITest/";

void InitContext(int width, int height) {
  // The size is passed both as a fixed-point vector and as integer pixels, and the clear colour is
  // opaque black.
  ASSERT_TRUE(CGraphics2D::Instance()->init(tVect2{tFixed::FromInt(width), tFixed::FromInt(height)},
                                            tColor{0, 0, 0, 255}, width, height));
}

void WriteSolidPNG(const std::string& logical, int w, int h, tColor c) {
  // Creates every folder up to the last '/' of the path.
  pxtest::MakeDirs(logical.substr(0, logical.rfind('/')));
  gltest::Image image;
  image.width = w;
  image.height = h;
  // Four bytes per pixel, row after row. A zero width or height leaves the buffer empty.
  for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, c.a});
  // pxtest::Host turns the device path into the file's path on the host.
  ASSERT_TRUE(gltest::WritePNG(image, pxtest::Host(logical)));
}

namespace {
// Builds one animation cel holding a single element that shows url at the origin. A null label
// omits "Label", as in the middle cel of WriteTwoCelActor.
std::string Cel(int id, const char* label, int duration, const std::string& url) {
  std::ostringstream j;
  j << "{\"ID\": " << id << ", ";
  if (label) j << "\"Label\": \"" << label << "\", ";
  j << "\"Duration\": " << duration << ", \"Operations\": [], \"Children\": [{\"ElementType\": 0, \"ID\": " << id
    << ", \"URL\": \"" << url
    << "\", \"Position\": [0.0, 0.0, 0.0], \"Rotation\": 0.0, \"Scale\": [1.0, 1.0], \"Reg\": [0.0, 0.0], "
       "\"Color\": [255, 255, 255, 255]}]}";
  return j.str();
}
// Opens the actor object and its "Animation" array. Callers append cels and close the array and
// object with "]}".
const char* kActorHead =
    "{\"Position\": [0.0, 0.0, 0.0], \"Rotation\": 0.0, \"Scale\": [1.0, 1.0], \"Reg\": [0.0, 0.0], "
    "\"Color\": [255, 255, 255, 255], \"Animation\": [";
}  // namespace

void WriteButtonActor(const std::string& file, int w, int h) {
  // "slot.json" gives the stem "slot", hence slot_up.png and slot_over.png.
  const std::string stem = file.substr(0, file.rfind('.'));
  WriteSolidPNG(kDir + stem + "_up.png", w, h, kUp);
  WriteSolidPNG(kDir + stem + "_over.png", w, h, kOver);
  pxtest::WriteFile(kDir + file, std::string(kActorHead) + Cel(1, "up", 60000, stem + "_up.png") + ", " +
                                     Cel(2, "over", 60000, stem + "_over.png") + "]}\n");
}

void WriteTwoCelActor(const std::string& file) {
  const std::string stem = file.substr(0, file.rfind('.'));
  WriteSolidPNG(kDir + stem + "_a.png", 8, 8, kUp);
  WriteSolidPNG(kDir + stem + "_b.png", 8, 8, kUpSecond);
  WriteSolidPNG(kDir + stem + "_c.png", 8, 8, kOver);
  // The unlabelled cel sits between the "up" and "over" cels.
  pxtest::WriteFile(kDir + file, std::string(kActorHead) + Cel(1, "up", 32, stem + "_a.png") + ", " +
                                     Cel(2, nullptr, 60000, stem + "_b.png") + ", " +
                                     Cel(3, "over", 60000, stem + "_c.png") + "]}\n");
}

void WriteScreen(const std::string& logical, const std::string& components) {
  pxtest::WriteFile(logical, "{\"Components\": [" + components + "]}\n");
}

OZM::Value Parse(const std::string& json) {
  OZM::Value root;
  OZM::Reader reader;
  EXPECT_TRUE(reader.parse(Glib::ustring(json), root)) << json;
  return root;
}

gltest::Image DrawFrame(const std::string& png) {
  CGraphics2D::Instance()->clearBuffer();
  CDrawManager::Instance()->drawAll();
  // An empty name only reads the frame back; a given name also saves it as a PNG.
  gltest::Image frame = png.empty() ? gltest::ReadFrame() : gltest::SaveFrame(png);
  CGraphics2D::Instance()->swapBuffer();
  return frame;
}

gltest::Rgba Rgba(tColor c) { return gltest::Rgba{c.r, c.g, c.b, c.a}; }

int CountColour(const gltest::Image& image, gltest::Rgba colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  // Counts over the half-open rectangle. The caller keeps it inside the image.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (image.At(x, y) == colour) ++n;
  return n;
}

}  // namespace uitest
