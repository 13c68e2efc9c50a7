// CSceneLoaderDset: loading of packed datasets (a ".dsetBin" blob with its ".relinkBin"
// relocation list).
#pragma once
#include <boost/shared_array.hpp>
#include <glibmm/ustring.h>

#include "Sparvo2DExport.h"

class SPARVO2D_API CSceneLoaderDset {
 public:
  static Glib::ustring dsetExtension;  // ".dsetBin"

  // The relocated blob and its root record (the record the link at offset 8 refers to); an
  // empty array and a null root when the pair cannot be loaded or its header is damaged.
  // The caller keeps the array alive while it reads records.
  static boost::shared_array<unsigned char> LoadDset(Glib::ustring path, void*& root);
};
