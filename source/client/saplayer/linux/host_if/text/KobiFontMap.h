// The device's font map: family name to TrueType file, with the default device font that the
// data library's font lookup finds. Nothing fills it, so every lookup gives the default.
#pragma once
#include <glibmm/ustring.h>

#include <map>

#include "Plovix/Tessel/DebugMPI.h"

// The font map's debug object (module 0x200), set to level 1 when the map is made.
extern Plovix::Tessel::CDebugMPI debugMPI_;

class KobiFontMap {
 public:
  static KobiFontMap* Instance();
  static void Destroy();
  static KobiFontMap* mpInstance;

  // The path mapped to the family, else the default font's path.
  Glib::ustring getPathByFontName(const char* name);
  void setDefaultFontPath(const char* path);
  Glib::ustring getDefaultFontPath() const { return mDefaultPath; }
  // Maps the family of every ".ttf" file of the folder (which ends in "/"); the number of
  // families added, or the map's size when the folder can't be read.
  int addFontsInDirectory(const char* folder);
  // The family name of face 0 of the file, "" when it has none.
  static Glib::ustring getFontNameFromFile(Glib::ustring path);
  void dump();
  int isEmpty() const { return mFonts.empty() ? 1 : 0; }
  void clear() { mFonts.clear(); }
  size_t size() const { return mFonts.size(); }

 private:
  KobiFontMap();

  Glib::ustring mDefaultPath;
  std::map<Glib::ustring, Glib::ustring> mFonts;
};
