// Shared pieces of the costume tests.
#include "avatar/CostumeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "DeviceRootEnvironment.h"
#include "scene/DsetWriter.h"

namespace costumetest {

// Pixels are stored row by row from row 0, four RGBA bytes each, from texel(column, row); parent
// directories are made first.
void WritePicture(const std::string& path, int w, int h, const std::function<gltest::Rgba(int, int)>& texel) {
  gltest::Image image;
  image.width = w;
  image.height = h;
  for (int row = 0; row < h; ++row)
    for (int column = 0; column < w; ++column) {
      const gltest::Rgba p = texel(column, row);
      image.rgba.insert(image.rgba.end(), {p.r, p.g, p.b, p.a});
    }
  pxtest::MakeDirs(path.substr(0, path.rfind('/')));
  // ASSERT_TRUE in a void function returns from it only; the calling test goes on after the
  // failure is recorded.
  ASSERT_TRUE(gltest::WritePNG(image, pxtest::Host(path)));
}

// Three 8- or 16-pixel pictures: solid red, blue with alpha 128 in columns 0 to 3, and green
// rising 16 per column (0 to 240); the costume has one level, 100, with arm/left from piece.png.
void WriteActorArt(const std::string& dir, AvatarCostume& costume) {
  WritePicture(dir + "red.png", 8, 8, [](int, int) { return gltest::Rgba{255, 0, 0, 255}; });
  WritePicture(dir + "glass.png", 8, 8, [](int c, int) {
    return gltest::Rgba{0, 0, 255, static_cast<uint8_t>(c < 4 ? 128 : 255)};
  });
  WritePicture(dir + "piece.png", 16, 16, [](int c, int) {
    return gltest::Rgba{0, static_cast<uint8_t>(c * 16), 0, 255};
  });
  dsettest::CostumeDesc desc;
  desc.levels = {{100, "piece.png", {{"arm", {{"left", {2, 2, 14, 10}, {2, 10}}}}}}};
  pxtest::WriteFile(dir + "costume.json", dsettest::CostumeJson(desc));
  costume.addFromJson(dir + "costume.json", nullptr, 0);
}

// One line per audio entry and per component, variation and level. The texture's address is part
// of each line, so equal catalogues from two costumes also mean they hold the same texture
// objects.
std::string Catalogue(const AvatarCostume& costume) {
  std::ostringstream out;
  for (const auto& a : costume.mAudio)
    out << "audio " << a.first << " " << a.second.name << " " << a.second.uri << "\n";
  for (const auto& c : costume.mComponents)
    for (const auto& v : c.second)
      for (const auto& l : v.second) {
        const tAvatarTexturePiece& p = l.second;
        out << c.first << "/" << v.first << "/" << l.first << " scale " << p.scale.raw() << " rect " << p.rect.x1.raw()
            << "," << p.rect.y1.raw() << "," << p.rect.x2.raw() << "," << p.rect.y2.raw() << " reg "
            << p.regPoint.x.raw() << "," << p.regPoint.y.raw() << " texture "
            << (p.texture ? std::to_string(p.texture->mInfo.width) + "x" + std::to_string(p.texture->mInfo.height)
                          : std::string("none"))
            << " @" << p.texture.get() << "\n";
      }
  return out.str();
}

// Captured stdout must match the golden text exactly. The part between the first line and "-----
// End" is then written out, and xmllint must accept it as XML.
void ExpectDumpMatches(const std::function<void()>& dump, const std::string& golden) {
  testing::internal::CaptureStdout();
  dump();
  const std::string out = testing::internal::GetCapturedStdout();
  std::ifstream file(SPARVO2D_TEST_DIR "/golden/" + golden);
  std::stringstream want;
  want << file.rdbuf();
  EXPECT_EQ(want.str(), out);
  // With no newline, find gives npos and npos + 1 wraps to 0, so the XML would start at the
  // beginning.
  const size_t begin = out.find('\n') + 1, end = out.rfind("----- End");
  ASSERT_NE(std::string::npos, end);
  const std::string xml = pxtest::Host("/PX/Bulk/dump.xml");
  pxtest::MakeDirs("/PX/Bulk");
  std::ofstream(xml) << out.substr(begin, end - begin);
  EXPECT_EQ(0, std::system(("xmllint --noout '" + xml + "'").c_str()));
}

}  // namespace costumetest
