// Image buttons: the hit test includes the right and bottom edges, the position follows the
// image rectangle, and each state's image is blended at the button's place.
#include <gtest/gtest.h>

#include <SparvoBase/BlitButton.h>
#include "BlitTestSupport.h"

using Plovix::Tessel::tRect;

namespace {
// Builds a shared w by h buffer filled with one opaque colour by a single unblended blitRect at
// alpha 255; tRect is given as left, right, top, bottom, cast to int16_t to fit its fields.
boost::shared_ptr<CBlitBuffer> Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  boost::shared_ptr<CBlitBuffer> image(new CBlitBuffer);
  image->createNew(w, h);
  image->blitRect(tRect{0, static_cast<int16_t>(w), 0, static_cast<int16_t>(h)}, r, g, b, 255, false);
  return image;
}
}  // namespace

TEST(BlitButton, HitTestIncludesTheFarEdges) {
  CBlitButton button(Solid(10, 8, 255, 0, 0), Solid(10, 8, 0, 255, 0), tRect{0, 10, 0, 8}, 20, 30);
  const tRect place = button.getPosRect();
  // The position rectangle is the 10x8 image rectangle moved to (20, 30): right 20 + 10 = 30,
  // bottom 30 + 8 = 38.
  EXPECT_EQ((std::vector<int>{20, 30, 30, 38}), (std::vector<int>{place.left, place.right, place.top, place.bottom}));
  struct Case {
    unsigned short x, y;
    bool hit;
  } cases[] = {{20, 30, true}, {30, 38, true}, {31, 38, false}, {30, 39, false}, {19, 30, false}, {25, 29, false}};
  for (const Case& c : cases) EXPECT_EQ(c.hit, button.checkHit(c.x, c.y)) << c.x << "," << c.y;
}

TEST(BlitButton, AWiderImageRectangleWidensToTheRight) {
  CBlitButton button(Solid(10, 8, 255, 0, 0), Solid(10, 8, 0, 255, 0), tRect{0, 10, 0, 8}, 20, 30);
  // Only the right edge moves: it goes from 30 to 20 + 16 = 36, while the left stays at 20.
  button.setImageRect(tRect{0, 16, 0, 8});
  EXPECT_TRUE(button.checkHit(36, 30));
  EXPECT_FALSE(button.checkHit(19, 30));
  button.setPos(0, 0);
  EXPECT_EQ(16, button.getPosRect().right);
  EXPECT_EQ(8, button.getPosRect().bottom);
}

TEST(BlitButton, StatesDrawTheirImagesAndTrackPressed) {
  CBlitButton button(Solid(4, 4, 255, 0, 0), Solid(4, 4, 0, 255, 0), tRect{0, 4, 0, 4}, 2, 1);
  button.setImageBuffers(Solid(4, 4, 255, 0, 0), Solid(4, 4, 0, 255, 0), Solid(4, 4, 0, 0, 255));
  CBlitBuffer screen;
  screen.createNew(8, 8);
  screen.blitRect(tRect{0, 8, 0, 8}, 0, 0, 0, 255, false);
  // The down image (green) lands at columns 2 to 5 and rows 1 to 4, so (1, 1), just left of it,
  // keeps the black background.
  button.addDownToBuffer(&screen);
  EXPECT_TRUE(button.isPressed());
  EXPECT_EQ(0xFF00FF00u, blittest::Argb(screen, 2, 1));
  EXPECT_EQ(0xFF000000u, blittest::Argb(screen, 1, 1));
  // The highlight state draws the third image (blue) and leaves the pressed flag set.
  button.addHighlightToBuffer(&screen);
  EXPECT_TRUE(button.isPressed());
  EXPECT_EQ(0xFF0000FFu, blittest::Argb(screen, 5, 4));
  button.addUpToBuffer(&screen);
  EXPECT_FALSE(button.isPressed());
  EXPECT_EQ(0xFFFF0000u, blittest::Argb(screen, 5, 4));
  // A default-made button has no images, so drawing leaves the screen as it is and no point hits.
  CBlitButton empty;  // no images: nothing drawn
  empty.addUpToBuffer(&screen);
  EXPECT_FALSE(empty.checkHit(1, 1));
}
