// CTextureManager: the process-wide cache of PNG textures by file name. It holds only weak
// references: a texture lives exactly as long as something else holds it.
#pragma once
#include <map>
#include <string>

#include <sys/types.h>
#include <time.h>

#include <glibmm/ustring.h>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <Sparvo2D/CTexture.h>

class SPARVO2D_API CTextureManager {
 public:
  // The one cache, made on first use; Destroy deletes it (textures live on with their holders).
  static CTextureManager* Instance();
  static void Destroy();

  // The live texture of that name, or empty; never loads.
  boost::shared_ptr<CTexture> get(const Glib::ustring& name);
  // The live texture, or a newly loaded one (the flags apply only then); empty when the new
  // texture has neither a RAM image nor a GL texture. A picture that failed to decode is
  // remembered by name and not read again while its file keeps its size and modification
  // time, or until unload or deleteAll forgets it; one that found no memory is not remembered.
  boost::shared_ptr<CTexture> load(const Glib::ustring& name, bool createGL, bool keepRAM, bool unpack);
  // Forgets a live texture's name (the texture lives on with its holders); false otherwise.
  // A failure remembered under the name is forgotten either way.
  bool unload(const Glib::ustring& name);
  // Forgets every name and every failure; the textures live on with their holders.
  void deleteAll();

 private:
  CTextureManager() = default;
  static CTextureManager* mInstance;
  // Keyed by the collate key of the name exactly as passed, in byte order.
  std::map<std::string, boost::weak_ptr<CTexture>> mTextures;
  // Names (keyed alike) whose picture did not decode, with the description it left and the
  // file as it was then.
  struct Failure {
    tImageInfo info;
    off_t size;
    struct timespec modified;
  };
  std::map<std::string, Failure> mFailed;
};
