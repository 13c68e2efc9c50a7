// Dataset loading for titles and the library's loaders.
#include "CSceneLoaderDset.h"

#include "DsetReader.h"

Glib::ustring CSceneLoaderDset::dsetExtension = ".dsetBin";

boost::shared_array<unsigned char> CSceneLoaderDset::LoadDset(Glib::ustring path, void*& root) {
  root = nullptr;
  tDsetFile file;
  if (!LoadDsetFile(path, file)) return boost::shared_array<unsigned char>();
  root = file.blob.get() + file.root;
  return file.blob;
}
