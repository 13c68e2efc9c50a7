// OZM::CJSonFile: a JSON document bound to a file. Load reads and parses the whole file;
// Save replaces the file as a whole with the compact text of the root. When another writer
// saved the file since this document loaded or saved it, Save writes that writer's document
// with this document's own changes applied, so neither loses the other's.
#pragma once
#include <SparvoJSON/JsonValue.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>
#include <cstdint>
#include <string>

namespace OZM {

class SPARVOJSON_API CJSonFile {
 public:
  // Bound to the path with a null root until Load; nothing is read here. The destructor does
  // not save.
  CJSonFile(const Glib::ustring& path, unsigned char createIfMissing);
  // The path is the folder followed directly by the file name.
  CJSonFile(const Glib::ustring& folder, const Glib::ustring& fileName, unsigned char createIfMissing);
  // An in-memory document: no path, an empty object.
  CJSonFile();
  virtual ~CJSonFile();

  // 0 on success, 1 on any failure.
  virtual uint32_t Load();
  // 0 on success, kPermissionsErr on any failure. The root is written as it is; it is not
  // refreshed with another writer's changes (callers may hold references into it). A file that
  // is there but cannot be read is left as it is (kPermissionsErr).
  virtual uint32_t Save();
  // Replaces the file at path with compact text (as FastWriter ends it, in "\n") the way Save()
  // does: 0 on success, kPermissionsErr on any failure.
  static uint32_t SaveText(const Glib::ustring& path, const std::string& text);

 protected:
  Glib::ustring mRsrcPath;
  unsigned char mCreateIfMissing;

 public:
  Value mRoot;

 private:
  // What mBase holds.
  enum BaseState : unsigned char {
    kNoBase,      // never loaded: Save replaces the file whole
    kBaseAbsent,  // the file was missing when loaded: all of the root is this object's
    kBaseFile,    // the file's bytes as this object last read or wrote them
    kBaseOwn,     // the root's text as last saved; the file holds another writer's changes too
  };
  // Save's own changes are those that turn mBase into mRoot.
  std::string mBase;
  BaseState mBaseState;
};

}  // namespace OZM
