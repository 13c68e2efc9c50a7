// The font map: the default device font, fallback lookups, family names read from SFNT name
// tables (against fontTools) and the folder scan.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "OracleTool.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "text/KobiFontMap.h"

namespace Host = Plovix::Tessel::Host;

namespace {
// Expected path for any family the map cannot find, as long as this file exists in the device
// root; the second test deletes it to see what happens without it.
const char kDefaultFont[] = "/PX/Base/Fonts/PXCurry.ttf";

// Copies one of Debian's DejaVu files into the device root.
void InstallFont(const std::string& file, const std::string& logical) {
  // Reads the whole host file as bytes into one string, so the font is copied byte for byte under
  // its new logical name.
  std::ifstream in(std::string(HOSTIF_FONT_DIR) + "/" + file, std::ios::binary);
  pxtest::WriteFile(logical, std::string(std::istreambuf_iterator<char>(in), {}));
}

// Runs Python with fontTools and prints the family name record (name ID 1) for the Windows
// platform with Unicode BMP encoding (3, 1), then returns that one line of output.
std::string FontToolsFamily(const std::string& hostPath) {
  return RunOracleLine(std::string(HOSTIF_PYTHON3) +
                       " -c \"import sys; from fontTools.ttLib import TTFont; "
                       "print(TTFont(sys.argv[1])['name'].getName(1, 3, 1).toUnicode())\" " +
                       hostPath);
}

// Looks through the captured debug lines for one whose module, level and text all match exactly,
// so the text must include any trailing newline.
bool Logged(unsigned short module, int level, const std::string& text) {
  for (const Host::DebugLine& line : Host::CapturedDebug())
    if (line.module == module && line.level == level && line.text == text) return true;
  return false;
}
}  // namespace

// The map starts at critical level, so the level-2 failure line is only captured after the level
// is raised to verbose. Destroy must clear the static instance so a later Instance() builds a new
// map.
TEST(KobiFontMap, UnknownFamiliesGetTheDataLibrarysDefaultFont) {
  KobiFontMap* map = KobiFontMap::Instance();
  EXPECT_EQ(Plovix::Tessel::kDbgLvlCritical, debugMPI_.GetDebugLevel());
  debugMPI_.SetDebugLevel(Plovix::Tessel::kDbgLvlVerbose);  // to see the lines the device filters out
  EXPECT_EQ(kDefaultFont, map->getDefaultFontPath().raw());
  EXPECT_EQ(1, map->isEmpty());
  Host::ClearCapturedDebug();
  EXPECT_EQ(kDefaultFont, map->getPathByFontName("Arial").raw());
  EXPECT_TRUE(Logged(0x200, 2, "KobiFontMap::getPathByFontName Failed to find font (Arial), loading default font.\n"));
  map->setDefaultFontPath("/elsewhere.ttf");
  EXPECT_EQ("/elsewhere.ttf", map->getPathByFontName(nullptr).raw());
  KobiFontMap::Destroy();
  EXPECT_EQ(nullptr, KobiFontMap::mpInstance);
}

// With the device font removed, the map gives an empty default path and logs a level-1 warning
// whose text has no trailing newline.
TEST(KobiFontMap, WithoutTheDeviceFontTheDefaultIsEmptyAndAWarningWritten) {
  pxtest::RemoveAll(kDefaultFont);
  Host::ClearCapturedDebug();
  EXPECT_EQ("", KobiFontMap::Instance()->getDefaultFontPath().raw());
  EXPECT_TRUE(Logged(0x200, 1, "WARNING: No default font found!!!"));
}

// Bold, italic, mono, condensed and math files are included to check that the map's family string
// matches the one fontTools reads. A file that is not a font and a file that does not exist both
// give an empty name.
TEST(KobiFontMap, FamilyNamesAreFontToolsNames) {
  for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSansMono.ttf",
                           "DejaVuSansCondensed.ttf", "DejaVuMathTeXGyre.ttf"}) {
    const std::string logical = std::string("/PX/Fonts/") + file;
    InstallFont(file, logical);
    EXPECT_EQ(FontToolsFamily(pxtest::Host(logical)), KobiFontMap::getFontNameFromFile(logical).raw()) << file;
  }
  pxtest::WriteFile("/PX/Fonts/notes.ttf", "not a font at all");
  EXPECT_EQ("", KobiFontMap::getFontNameFromFile("/PX/Fonts/notes.ttf").raw());
  EXPECT_EQ("", KobiFontMap::getFontNameFromFile("/PX/Fonts/missing.ttf").raw());
}

// Only names ending exactly in ".ttf" count; of two files of one family the one the folder
// lists later wins.
TEST(KobiFontMap, AddFontsInDirectoryMapsEachFamilyOnce) {
  // a.ttf and d.ttf share one family. b.TTF and e.ttf.bak fail the exact ".ttf" suffix test, and
  // broken.ttf has no family to read, so none of these three is mapped.
  InstallFont("DejaVuSans.ttf", "/PX/Fonts/a.ttf");
  InstallFont("DejaVuSerif.ttf", "/PX/Fonts/b.TTF");
  InstallFont("DejaVuSansMono.ttf", "/PX/Fonts/c.ttf");
  InstallFont("DejaVuSans-Bold.ttf", "/PX/Fonts/d.ttf");
  InstallFont("DejaVuSerif.ttf", "/PX/Fonts/e.ttf.bak");
  pxtest::WriteFile("/PX/Fonts/broken.ttf", "not a font");
  // Walks the folder in the same order the scan will, to learn which of a.ttf and d.ttf is listed
  // last and so owns "DejaVu Sans".
  std::string laterSans;
  DIR* dir = opendir(pxtest::Host("/PX/Fonts").c_str());
  ASSERT_NE(nullptr, dir);
  while (dirent* e = readdir(dir))
    if (std::string(e->d_name) == "a.ttf" || std::string(e->d_name) == "d.ttf") laterSans = e->d_name;
  closedir(dir);

  KobiFontMap* map = KobiFontMap::Instance();
  debugMPI_.SetDebugLevel(Plovix::Tessel::kDbgLvlVerbose);
  // Two families get mapped, DejaVu Sans and DejaVu Sans Mono. Serif exists only under the skipped
  // names, so at 431 it falls back to the default font.
  EXPECT_EQ(2, map->addFontsInDirectory("/PX/Fonts/"));
  EXPECT_EQ(0, map->isEmpty());
  EXPECT_EQ("/PX/Fonts/" + laterSans, map->getPathByFontName("DejaVu Sans").raw());
  EXPECT_EQ("/PX/Fonts/c.ttf", map->getPathByFontName("DejaVu Sans Mono").raw());
  EXPECT_EQ(kDefaultFont, map->getPathByFontName("DejaVu Serif").raw());
  EXPECT_EQ(0, map->addFontsInDirectory("/PX/Fonts/"));
  EXPECT_EQ(2, map->addFontsInDirectory("/PX/NoSuchFolder/"));
  EXPECT_EQ(2, map->addFontsInDirectory(nullptr));

  Host::ClearCapturedDebug();
  // dump writes a header line, then one tab-indented line per entry, all at level 5, with two
  // spaces between the name and "path:".
  map->dump();
  EXPECT_TRUE(Logged(0x200, 5, "KobiFontMap::dump()\n"));
  EXPECT_TRUE(Logged(0x200, 5, "\tname: DejaVu Sans Mono  path: /PX/Fonts/c.ttf\n"));
  // clear empties the family map but leaves the default path in place.
  map->clear();
  EXPECT_EQ(1, map->isEmpty());
  EXPECT_EQ(kDefaultFont, map->getDefaultFontPath().raw());
}
