// A title that builds, draws and drops screens for a long time over a screen it keeps: the
// draw lists the dropped screens emptied go with them, so the lists and the heap stay flat,
// and the kept screen, which shares a picture with them, is drawn as before.
#include <Sparvo2D/CDrawManager.h>
#include "../common/HeapInUse.h"
#include "GLCallCounter.h"
#include "ScreenFixture.h"

TEST_F(ScreenTest, BuildingAndDroppingScreensStaysFlat) {
  uitest::WriteSolidPNG(std::string(uitest::kDir) + "pic.png", 20, 20, tColor{0, 255, 0, 255});
  const std::string path =
      Write(Label("Title", "Menu", 4, 100) + "," + Button("BtnA", 10, 10, R"(, "BtnText": "OK", "FontSize": 18)") +
            R"(, {"Type": "StdImgHolder", "UniqueName": "Pic", "TextureURL": "pic.png", "Pos": [100, 70, 0]})");
  ProbeScreen kept(
      Write(Label("Kept", "Kept", 150, 100) +
                R"(, {"Type": "StdImgHolder", "UniqueName": "Pic", "TextureURL": "pic.png", "Pos": [150, 10, 0]})",
            "kept.json"),
      uitest::kDir);
  const gltest::Image keptAlone = uitest::DrawFrame();
  CDrawManager* manager = CDrawManager::Instance();
  auto lists = [manager] { return manager->mOpaqueLists.size() + manager->mAlphaLists.size(); };
  const size_t before = lists();
  ASSERT_EQ(2u, before);
  const int kWarmUp = 10, kRounds = 100;
  size_t heapAfterWarmUp = 0;
  for (int i = 0; i < kWarmUp + kRounds; ++i) {
    {
      ProbeScreen screen(path, uitest::kDir);
      screen.OnScreenUpdate();
      uitest::DrawFrame();
      gltest::ClearFrames();                       // the call counter's own record of each frame
      Plovix::Tessel::Host::ClearCapturedDebug();  // and the debug lines the host keeps
      // The label, the button's caption and actor: each on a texture of its own; the picture
      // joins the kept screen's list.
      ASSERT_LE(before + 3, lists()) << "round " << i;
    }
    ASSERT_EQ(before, lists()) << "round " << i;
    if (i % 25 == 0) ASSERT_EQ(keptAlone.rgba, uitest::DrawFrame().rgba) << "round " << i;
    if (i + 1 == kWarmUp) heapAfterWarmUp = heaptest::HeapInUse();
  }
  // A round takes some kilobytes while it runs; none of it may stay (the screen's emptied
  // lists kept each round added tens of kilobytes, megabytes over the rounds).
  const long grown = static_cast<long>(heaptest::HeapInUse()) - static_cast<long>(heapAfterWarmUp);
  RecordProperty("heap_growth_bytes", static_cast<int>(grown));
  EXPECT_LT(grown, 128 * 1024);
}
