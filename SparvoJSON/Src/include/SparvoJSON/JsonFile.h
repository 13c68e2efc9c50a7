// OZM::CJSonFile: a JSON document bound to a file. Load reads and parses the whole file;
// Save replaces the file as a whole with the compact text of the root; it never reads the file.
// A document costs at most 512 MiB, its text and its values together: a larger file is refused
// before it is read, one whose values would pass the reader's bound as they are read.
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

  // 0 on success, 1 on any failure (a file refused by the memory bound too). A failure leaves
  // the root as it was when the file could not be opened or read whole, and makes it an empty
  // object when the text was read but not taken (no document, or values past the bound).
  virtual uint32_t Load();
  // 0 on success, kPermissionsErr on any failure. Something at the path that is not a regular
  // file (a FIFO, a device, a folder, or a link to one) is left as it is (kPermissionsErr), and
  // so is a file the last Load could not read (refused by the memory bound, or there but not
  // opened or read whole) while anything stands at the path.
  virtual uint32_t Save();
  // Replaces the file at path with compact text (as FastWriter ends it, in "\n") the way Save()
  // does: 0 on success, kPermissionsErr on any failure.
  static uint32_t SaveText(const Glib::ustring& path, const std::string& text);

 protected:
  // The most a document's file may hold; a larger one is refused before it is read.
  static constexpr uint64_t kMaxFileBytes = 512u * 1024 * 1024;

  Glib::ustring mRsrcPath;
  unsigned char mCreateIfMissing;

 public:
  Value mRoot;

 private:
  bool mRefused;  // the last Load found a file it could not read whole: Save leaves what stands there
};

}  // namespace OZM
