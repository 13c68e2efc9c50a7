// A screen of a label, an image and two buttons on Mesa, pressed through the SDK's event
// thread: the caption inside its button, "over" after A, "up" again 1001 ms later.
#include "CStdButton.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "ScreenFixture.h"

using namespace Plovix::Tessel;

namespace {
int Bright(const gltest::Image& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const gltest::Rgba p = image.At(x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) ++n;
    }
  return n;
}
}  // namespace

TEST_F(ScreenTest, PressedScreenReadBack) {
  uitest::WriteSolidPNG(std::string(uitest::kDir) + "pic.png", 20, 20, tColor{0, 255, 0, 255});
  const std::string caption = R"(, "BtnText": "OK", "FontSize": 18, "FontColor": [255, 255, 255, 255])";
  ProbeScreen screen(
      Write(Label("Title", "Menu", 4, 100) + "," + Button("BtnA", 10, 10, caption) + "," + Button("BtnB", 90, 10) +
            R"(, {"Type": "StdImgHolder", "UniqueName": "Pic", "TextureURL": "pic.png", "Pos": [100, 70, 0]})"),
      uitest::kDir);
  screen.OnScreenUpdate();
  gltest::Image frame = uitest::DrawFrame("ui_screen");
  const int captionPixels = Bright(frame, 10, 10, 70, 40);
  EXPECT_GT(captionPixels, 10);
  EXPECT_GT(Bright(frame, 0, 90, 80, 120), 10);  // the label
  EXPECT_EQ(400, uitest::CountColour(frame, gltest::Rgba{0, 255, 0, 255}, 0, 0, uitest::kWidth, uitest::kHeight));
  // Nothing white outside the label and the caption's button.
  EXPECT_EQ(Bright(frame, 0, 0, uitest::kWidth, uitest::kHeight), captionPixels + Bright(frame, 0, 90, 80, 120));
  // The caption lies inside its button, over the "up" picture.
  EXPECT_GT(uitest::CountColour(frame, uitest::Rgba(uitest::kUp), 10, 10, 70, 40), 60 * 30 / 2);

  Host::InjectButton(0x10, 0x10);
  Host::InjectButton(0x00, 0x10);
  Host::WaitEventsIdle();
  screen.OnScreenUpdate();
  EXPECT_EQ(std::vector<std::string>{"A"}, screen.calls);
  frame = uitest::DrawFrame("ui_screen_pressed");
  EXPECT_GT(uitest::CountColour(frame, uitest::Rgba(uitest::kOver), 10, 10, 70, 40), 60 * 30 / 2);
  EXPECT_EQ(60 * 30, uitest::CountColour(frame, uitest::Rgba(uitest::kUp), 90, 10, 150, 40));

  Host::AdvanceClock(1000 * 1000);
  screen.OnScreenUpdate();
  EXPECT_GT(uitest::CountColour(uitest::DrawFrame(), uitest::Rgba(uitest::kOver), 10, 10, 70, 40), 0);
  Host::AdvanceClock(1000);
  screen.OnScreenUpdate();
  frame = uitest::DrawFrame();
  EXPECT_EQ(0, uitest::CountColour(frame, uitest::Rgba(uitest::kOver), 0, 0, uitest::kWidth, uitest::kHeight));
  EXPECT_EQ(captionPixels, Bright(frame, 10, 10, 70, 40));
}
