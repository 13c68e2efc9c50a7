// AvatarCostume: the catalogue of avatar pieces (component, variation, level of detail) cut
// from texture images, and the costume's named audio files; read from costume JSON files or
// costume datasets.
#pragma once
#include <map>

#include <glibmm/ustring.h>
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CTexture.h>

namespace OZM {
class CJSonFile;
}

struct tAvatarTexturePiece {
  tFixed scale;  // AVATAR_BASE_SIZE / the level's size; 0: no piece
  boost::shared_ptr<CTexture> texture;
  tRect2 rect;      // left, top, right, bottom in image pixels, y down from the top row
  tVect2 regPoint;  // in the same coordinates
};

struct tAvatarAudio {
  Glib::ustring name;
  Glib::ustring uri;  // as written in the file
};

// 100.0: the avatar size every level is scaled back to.
SPARVO2D_API extern tFixed AVATAR_BASE_SIZE;

class SPARVO2D_API AvatarCostume {
 public:
  typedef std::map<unsigned int, tAvatarTexturePiece> tLevels;  // by level size
  typedef std::map<Glib::ustring, tLevels> tVariations;
  typedef std::map<Glib::ustring, tVariations> tComponents;

  // Empty; the destructor drops the pieces' textures.
  AvatarCostume();
  // Every level of one JSON costume file.
  explicit AvatarCostume(const Glib::ustring& path);
  ~AvatarCostume();

  // A path ending in ".dsetBin" is a dataset (whose levels are all read), else JSON.
  void addFromFile(const Glib::ustring& path, int* lods, int count);
  // Adds the levels that best match the requested sizes (all of them when count is 0).
  void addFromJson(const Glib::ustring& path, int* lods, int count);
  // Adds every level of a costume dataset; a damaged dataset adds nothing.
  void addFromDset(const Glib::ustring& path);
  // The piece at the current level of detail; a zero piece for a missing component.
  tAvatarTexturePiece getAvatarTexturePiece(Glib::ustring component, Glib::ustring variation);
  void setLOD(int lod);
  int getLOD();
  void clear();
  void debugDump();

  tComponents mComponents;
  std::map<Glib::ustring, tAvatarAudio> mAudio;
  int mLOD;
};

// Whether key is among the count values; false for null values.
SPARVO2D_API bool isInList(int key, int* values, int count);
// Prints the costume document as the XML from which costume datasets are built.
SPARVO2D_API void dsetDump(const Glib::ustring& name, OZM::CJSonFile& file);
