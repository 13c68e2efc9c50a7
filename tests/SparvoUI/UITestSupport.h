// Shared pieces of the widget and screen tests: a Mesa surface for the 2D library, a button
// actor with "up" and "over" states, screen files and JSON objects from text.
#pragma once
#include <string>

#include <Sparvo2D/Vectors.h>
#include <SparvoJSON/JsonValue.h>
#include "FrameReadBack.h"

namespace uitest {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
// The fixtures' device folder.
extern const char* const kDir;

// CGraphics2D on a surface (160 x 120 unless given) cleared to opaque black.
void InitContext(int width = kWidth, int height = kHeight);

// Pictures of the button states and the actor that shows them: "up" blue, "over" red, each
// one cel of w x h pixels held for a minute, so that frames within a test never leave it.
constexpr tColor kUp{0, 0, 255, 255};
constexpr tColor kOver{255, 0, 0, 255};
void WriteButtonActor(const std::string& file = "button.json", int w = 60, int h = 30);
// An actor whose "up" animation has two cels of 32 ms, blue then green.
constexpr tColor kUpSecond{0, 255, 0, 255};
void WriteTwoCelActor(const std::string& file);
// A w x h picture of one colour at a device path.
void WriteSolidPNG(const std::string& logical, int w, int h, tColor c);

// A screen file {"Components": [components]} at a device path.
void WriteScreen(const std::string& logical, const std::string& components);

OZM::Value Parse(const std::string& json);

// Clear, draw the managed elements, read back (also kept as a PNG when named), present.
gltest::Image DrawFrame(const std::string& png = "");
gltest::Rgba Rgba(tColor c);
// Pixels of this colour inside [x0, x1) x [y0, y1) (window coordinates, y up).
int CountColour(const gltest::Image& image, gltest::Rgba colour, int x0, int y0, int x1, int y1);

}  // namespace uitest
