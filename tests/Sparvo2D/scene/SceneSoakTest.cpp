// A title that loads, draws and drops scenes for a long time, in the loader's calling order
// (the loader goes once the scene is parsed), or shows a new text every frame: the draw lists
// that dropped scenes and texts emptied go with their textures, so the lists and the heap
// stay flat.
#include <gtest/gtest.h>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CSceneLoaderJson.h>
#include <Sparvo2D/CText.h>
#include "DeviceRootEnvironment.h"
#include "HeapInUse.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "avatar/CostumeTestSupport.h"
#include "draw/DrawTestSupport.h"
#include "texture/TextureTestSupport.h"

namespace {
const std::string kSoakDir = "/PX/Bulk/Soak/";

// Opaque and blended billboards, a sprite merging both, an actor, its copy and an avatar piece.
const char* const kSoakScene = R"([
  {"ElementType": 0, "ID": 0, "URL": "red.png", "Position": [1.0, 2.0]},
  {"ElementType": 1, "ID": 0, "Children": [{"ElementType": 0, "ID": 0}, {"ElementType": 0, "ID": 1, "URL": "glass.png"}]},
  {"ElementType": 3, "ID": 0, "Animation": [{"ID": 0, "Duration": 100, "Children": [{"ElementType": 0, "ID": 1}]}]},
  {"ElementType": 3, "ID": 0, "Position": [20.0, 0.0]},
  {"ElementType": 5, "ID": 0, "Component": "arm", "Variation": "left"}
])";
}  // namespace

TEST(SceneSoak, LoadingDrawingAndDroppingScenesStaysFlat) {
  texturetest::InitContext();
  AvatarCostume costume;
  costumetest::WriteActorArt(kSoakDir, costume);
  pxtest::WriteFile(kSoakDir + "scene.json", kSoakScene);
  CDrawManager* manager = CDrawManager::Instance();
  auto lists = [manager] { return manager->mOpaqueLists.size() + manager->mAlphaLists.size(); };
  size_t listsOfAScene = 0, heapAfterWarmUp = 0;
  const int kWarmUp = 30, kRounds = 300;
  for (int i = 0; i < kWarmUp + kRounds; ++i) {
    std::vector<boost::shared_ptr<CGraphicElement>> scene;
    {
      CSceneLoaderJson loader;
      loader.setCostume(&costume);
      loader.setDefaultPath(kSoakDir);
      std::string path = kSoakDir + "scene.json";
      scene = loader.parseJsonFile(&path[0]);
    }
    ASSERT_EQ(5u, scene.size());
    for (const auto& element : scene) manager->add(element);
    if (i == 0) listsOfAScene = lists();
    ASSERT_EQ(listsOfAScene, lists()) << "round " << i;
    drawtest::DrawFrame();
    gltest::ClearFrames();                       // the call counter's own record of each frame
    Plovix::Tessel::Host::ClearCapturedDebug();  // and the debug lines the host keeps
    for (const auto& element : scene) manager->remove(element);
    scene.clear();  // the scene's textures go with it
    if (i + 1 == kWarmUp) heapAfterWarmUp = heaptest::HeapInUse();
  }
  // Red, glass and the costume's piece: one list each.
  EXPECT_EQ(3u, listsOfAScene);
  const long grown = static_cast<long>(heaptest::HeapInUse()) - static_cast<long>(heapAfterWarmUp);
  RecordProperty("heap_growth_bytes", static_cast<int>(grown));
  EXPECT_LT(grown, 64 * 1024);
}

// A title that shows a new text every frame (a score, a timer) and drops the old one: the
// list the text emptied goes with its texture, so lists and heap stay flat.
TEST(SceneSoak, TextAddedAndRemovedEveryFrameStaysFlat) {
  Glib::ustring font = "/PX/Base/Fonts/Box.ttf";
  Plovix::Tessel::Host::RegisterBoxFont(font, Plovix::Tessel::Host::BoxFontMetrics{10, 10, -3, 13});
  texturetest::InitContext();
  CDrawManager* manager = CDrawManager::Instance();
  auto lists = [manager] { return manager->mOpaqueLists.size() + manager->mAlphaLists.size(); };
  const size_t before = lists();
  const int kWarmUp = 30, kRounds = 1000;
  size_t heapAfterWarmUp = 0;
  for (int i = 0; i < kWarmUp + kRounds; ++i) {
    {
      boost::shared_ptr<CText> text(new CText("Score " + std::to_string(i), font, 12));
      manager->add(text);
      ASSERT_EQ(before + 1, lists()) << "round " << i;
      drawtest::DrawFrame();
      gltest::ClearFrames();                       // the call counter's own record of each frame,
      Plovix::Tessel::Host::ClearCapturedDebug();  // the debug lines
      Plovix::Tessel::Host::ClearDrawnStrings();   // and the strings the host font drew
      manager->remove(text);
    }
    ASSERT_EQ(before, lists()) << "round " << i;
    if (i + 1 == kWarmUp) heapAfterWarmUp = heaptest::HeapInUse();
  }
  // Each emptied list kept took most of a kilobyte: 1,000 rounds, most of a megabyte.
  const long grown = static_cast<long>(heaptest::HeapInUse()) - static_cast<long>(heapAfterWarmUp);
  RecordProperty("heap_growth_bytes", static_cast<int>(grown));
  EXPECT_LT(grown, 64 * 1024);
}
