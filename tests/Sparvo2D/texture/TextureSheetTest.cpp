// Texture sheets: atlas JSON to a table of names and rectangles, sheet images loaded once
// through the cache and shared, several files merged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <Sparvo2D/CTextureManager.h>
#include <Sparvo2D/CTextureSheet.h>
#include "DeviceRootEnvironment.h"
#include "GLCallCounter.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "texture/TextureTestSupport.h"

namespace Host = Plovix::Tessel::Host;

namespace {

// Two sheet images: "bare" lacks optional keys, "real" mixes reals, a string and an unknown key,
// and "dup" appears in both images. This gives five entries but four distinct names.
const char kSheet[] = R"({"ImageData": [
  {"Bitmap": "sheet0.png", "Images": [
    {"Name": "star", "P1": [10, 20], "P2": [42, 52], "RegPoint": [16, 16], "CropRect": [1, 2, 3, 4]},
    {"Name": "bare", "P1": [0, 0], "P2": [8, 8]},
    {"Name": "real", "P1": [10.7, -20.2], "P2": [12, "x"], "Unknown": 5},
    {"Name": "dup", "P1": [1, 1], "P2": [2, 2], "RegPoint": [9, 9], "CropRect": [9, 9, 9, 9]}]},
  {"Bitmap": "sheet1.png", "Images": [
    {"Name": "dup", "P1": [5, 6], "P2": [7, 8], "RegPoint": [1, 1], "CropRect": [0, 0, 9, 9]}]}]})";

// "moon" reuses sheet0.png, and gone.png has no file, so "lost" must fall back to the
// missing-asset picture.
const char kMore[] =
    R"({"ImageData": [{"Bitmap": "sheet0.png", "Images": [{"Name": "moon", "P1": [64, 0], "P2": [96, 32]}]},
                        {"Bitmap": "gone.png", "Images": [{"Name": "lost", "P1": [1, 2], "P2": [3, 4]}]}]})";

class TextureSheet : public testing::Test {
 protected:
  // Each test gets fresh files, a fresh context and zeroed GL call counts, so its upload count
  // covers only its own loads. The sheet images are named relative to the JSON's own folder, ui/.
  void SetUp() override {
    pxtest::MakeDirs(texturetest::Folder() + "ui");
    ASSERT_TRUE(texturetest::MakePNGs({{"ui/sheet0.png", 6, 8, 16, 16}, {"ui/sheet1.png", 3, 8, 8, 8, 4}}));
    pxtest::WriteFile(Path("sheet.json"), kSheet);
    pxtest::WriteFile(Path("more.json"), kMore);
    texturetest::InitContext();
    gltest::ResetCalls();
  }
  static std::string Path(const std::string& file) { return texturetest::Folder() + "ui/" + file; }
  // Looks up the cache with get rather than load, so the result is empty once nothing holds the
  // image, as SheetKeepsItsImagesAlive relies on.
  static boost::shared_ptr<CTexture> Cached(const std::string& file) {
    return CTextureManager::Instance()->get(Path(file));
  }
};

// Whole numbers in the fixed-point type the sheet stores.
tFixed F(int n) { return tFixed::FromInt(n); }

}  // namespace

TEST_F(TextureSheet, NamesMapToRectanglesInTheirSheetImage) {
  CTextureSheet sheet(Path("sheet.json"));
  struct Row {
    const char* name;
    tVect2 p1, p2, reg;
    tRect2 crop;
    const char* image;
  };
  const Row rows[] = {
      {"star", {F(10), F(20)}, {F(42), F(52)}, {F(16), F(16)}, {F(1), F(2), F(3), F(4)}, "sheet0.png"},
      // Missing keys read as 0; reals are truncated; a string reads as 0.
      {"bare", {F(0), F(0)}, {F(8), F(8)}, {F(0), F(0)}, {F(0), F(0), F(0), F(0)}, "sheet0.png"},
      {"real", {F(10), F(-20)}, {F(12), F(0)}, {F(0), F(0)}, {F(0), F(0), F(0), F(0)}, "sheet0.png"},
      // The later entry of a name wins, texture included.
      {"dup", {F(5), F(6)}, {F(7), F(8)}, {F(1), F(1)}, {F(0), F(0), F(9), F(9)}, "sheet1.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const tTextureSheetElement e = sheet.getElement(row.name);
    EXPECT_EQ(row.p1.x, e.p1.x);
    EXPECT_EQ(row.p1.y, e.p1.y);
    EXPECT_EQ(row.p2.x, e.p2.x);
    EXPECT_EQ(row.p2.y, e.p2.y);
    EXPECT_EQ(row.reg.x, e.regPoint.x);
    EXPECT_EQ(row.reg.y, e.regPoint.y);
    EXPECT_EQ(row.crop.x1, e.cropRect.x1);
    EXPECT_EQ(row.crop.y1, e.cropRect.y1);
    EXPECT_EQ(row.crop.x2, e.cropRect.x2);
    EXPECT_EQ(row.crop.y2, e.cropRect.y2);
    ASSERT_TRUE(e.texture);
    EXPECT_EQ(Cached(row.image), e.texture);
  }
  // Four names from five entries, because both "dup" entries share one key.
  EXPECT_EQ(4u, sheet.textureMap.size());
  // One upload per sheet image, however many pictures it holds.
  EXPECT_EQ(2, gltest::Calls().textureUploads());
  EXPECT_FALSE(Host::CapturedAsserts().empty());  // the string in "P2"
}

// A miss neither throws nor adds a key: the map keeps its 4 entries, and one debug line at level 3
// reports the name.
TEST_F(TextureSheet, UnknownNamesGiveAnElementWithoutTexture) {
  CTextureSheet sheet(Path("sheet.json"));
  Host::ClearCapturedDebug();
  const tTextureSheetElement e = sheet.getElement("nope");
  EXPECT_FALSE(e.texture);
  EXPECT_EQ(ZERO_X, e.p2.x);
  EXPECT_EQ(4u, sheet.textureMap.size());
  const std::vector<Host::DebugLine> lines = Host::CapturedDebug();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("could not find nope\n", lines[0].text);
  EXPECT_EQ(3, lines[0].level);
}

TEST_F(TextureSheet, SeveralFilesMergeAndShareTheirImages) {
  CTextureSheet sheet;
  sheet.addFromJson(Path("sheet.json"));
  sheet.addFromJson(Path("more.json"));
  sheet.addFromJson(Path("absent.json"));  // adds nothing
  // Four names from sheet.json plus "moon" and "lost" make 6.
  EXPECT_EQ(6u, sheet.textureMap.size());
  // Both names come from sheet0.png in different files and share one cached texture.
  EXPECT_EQ(sheet.getElement("star").texture, sheet.getElement("moon").texture);
  EXPECT_EQ(F(96), sheet.getElement("moon").p2.x);
  // A sheet image that is missing gives its pictures the missing-asset picture.
  const tTextureSheetElement lost = sheet.getElement("lost");
  ASSERT_TRUE(lost.texture);
  EXPECT_EQ(1, lost.texture->mInfo.width);
  // Three uploads: sheet0.png, sheet1.png and the missing-asset picture; the second use of
  // sheet0.png adds none.
  EXPECT_EQ(3, gltest::Calls().textureUploads());
}

TEST_F(TextureSheet, SheetKeepsItsImagesAlive) {
  uint32_t name = 0;
  {
    // The sheet is the only holder of its images, so they leave the cache when it goes out of
    // scope.
    CTextureSheet sheet(Path("sheet.json"));
    name = sheet.getElement("star").texture->mTextureId;
    EXPECT_TRUE(Cached("sheet0.png"));
  }
  EXPECT_FALSE(Cached("sheet0.png"));
  // The GL name read inside the scope shows the image had been uploaded before it was released.
  EXPECT_NE(0u, name);
}

TEST_F(TextureSheet, DebugDumpListsEveryElementInKeyOrder) {
  CTextureSheet sheet(Path("sheet.json"));
  Host::ClearCapturedDebug();
  sheet.debugDump();
  std::string text;
  for (const Host::DebugLine& l : Host::CapturedDebug()) text += l.text;
  // The dump opens with a header and then lists keys in sorted order, so "bare" comes first and
  // "dup" before "real". Fixed-point values print with six decimals.
  EXPECT_EQ(0u, text.find("Current contents of Texture Sheet object:\n"
                          "--------------------------------------------------\n"
                          "bare :\n"));
  EXPECT_NE(std::string::npos, text.find("star :\n"
                                         "  p1:  [10.000000, 20.000000]\n"
                                         "  p2:  [42.000000, 52.000000]\n"
                                         "  reg: [16.000000, 16.000000]\n"
                                         "  cropRect: [1.000000, 2.000000]-[3.000000, 4.000000]\n"));
  EXPECT_LT(text.find("dup :\n"), text.find("real :\n"));
}
