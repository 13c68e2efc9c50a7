// The font map: default device font, lookups, and the folder scan by SFNT family names.
#include "text/KobiFontMap.h"

#include <dirent.h>
#include <sys/stat.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <cstring>
#include <string>

#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "pxos/FileSystem.h"
#include "text/FontFile.h"

// Shared by every use of the map; each time a map is constructed, its constructor sets this
// object's debug level to critical.
Plovix::Tessel::CDebugMPI debugMPI_(0x200);

KobiFontMap* KobiFontMap::mpInstance = nullptr;

// Created on the first call; after Destroy, the next call builds a fresh map with an empty family
// table and a newly looked-up default path.
KobiFontMap* KobiFontMap::Instance() {
  if (mpInstance == nullptr) mpInstance = new KobiFontMap();
  return mpInstance;
}

void KobiFontMap::Destroy() {
  delete mpInstance;
  mpInstance = nullptr;
}

KobiFontMap::KobiFontMap() {
  debugMPI_.SetDebugLevel(Plovix::Tessel::kDbgLvlCritical);
  // An empty result from the data library's lookup leaves every unmapped name resolving to an
  // empty path.
  mDefaultPath = CSystemData::Instance()->FindFont("PXCurry.ttf");
  if (mDefaultPath.empty()) debugMPI_.DebugOut(Plovix::Tessel::kDbgLvlCritical, "WARNING: No default font found!!!");
}

Glib::ustring KobiFontMap::getPathByFontName(const char* name) {
  // A null name skips the lookup and, like an unknown family, falls through to the default path.
  if (name != nullptr) {
    auto it = mFonts.find(Glib::ustring(name));
    if (it != mFonts.end()) return it->second;
  }
  // Every miss is logged at the important level before the default is returned; a null name is
  // logged as empty.
  debugMPI_.DebugOut(Plovix::Tessel::kDbgLvlImportant,
                     "KobiFontMap::getPathByFontName Failed to find font (%s), loading default font.\n",
                     name != nullptr ? name : "");
  return mDefaultPath;
}

// Null clears the default, so later misses return an empty path.
void KobiFontMap::setDefaultFontPath(const char* path) { mDefaultPath = path != nullptr ? path : ""; }

int KobiFontMap::addFontsInDirectory(const char* folder) {
  // The result is the growth of the map, so a family that is already mapped gets its path replaced
  // without being counted. For example, with 5 entries before and 3 files of which one family is
  // already known, the result is 2.
  const int before = static_cast<int>(mFonts.size());
  struct stat st;
  if (folder == nullptr || pxos::Stat(folder, &st) != 0) return before;
  DIR* dir = pxos::Opendir(folder);
  if (dir == nullptr) return before;
  while (struct dirent* entry = readdir(dir)) {
    const char* dot = std::strrchr(entry->d_name, '.');
    // Only names whose last extension is exactly ".ttf" are taken, case sensitive, so "A.TTF" and
    // "a.ttf.bak" are skipped.
    if (dot == nullptr || std::strcmp(dot, ".ttf") != 0) continue;
    // This is plain concatenation, so the folder must end in a separator.
    const Glib::ustring path = Glib::ustring(folder) + entry->d_name;
    const Glib::ustring family = getFontNameFromFile(path);
    // Files without a family name are skipped; when two files share a family, the one read last
    // wins.
    if (!family.empty()) mFonts[family] = path;
  }
  closedir(dir);
  return static_cast<int>(mFonts.size()) - before;
}

// The first Microsoft / Unicode BMP family-name record; each UTF-16BE unit keeps its low byte.
Glib::ustring KobiFontMap::getFontNameFromFile(Glib::ustring path) {
  FT_Library library = nullptr;
  // Each call starts and releases its own FreeType library, so no state carries between calls.
  if (FT_Init_FreeType(&library) != 0) return "";
  std::string name;
  FT_Face face = nullptr;
  if (OpenFontFace(library, path.c_str(), 0, &face) == 0) {
    if (FT_IS_SFNT(face)) {
      const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
      for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName record;
        if (FT_Get_Sfnt_Name(face, i, &record) != 0) continue;
        if (record.platform_id != TT_PLATFORM_MICROSOFT || record.encoding_id != TT_MS_ID_UNICODE_CS ||
            record.name_id != TT_NAME_ID_FONT_FAMILY)
          continue;
        // Odd indices pick the low byte of each big-endian unit: "Ab" stored as 00 41 00 62 gives
        // "Ab". Characters above 0xFF lose their high byte.
        for (FT_UInt b = 1; b < record.string_len; b += 2) name.push_back(static_cast<char>(record.string[b]));
        break;
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return name;
}

void KobiFontMap::dump() {
  debugMPI_.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "KobiFontMap::dump()\n");
  for (const auto& entry : mFonts)
    debugMPI_.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "\tname: %s  path: %s\n", entry.first.c_str(),
                       entry.second.c_str());
}
