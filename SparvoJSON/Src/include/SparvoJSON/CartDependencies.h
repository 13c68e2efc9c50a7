// The cartridge dependency check's language-pack scan (the check itself is
// OZM::CMetaInfo::CheckCartDependencies).
#pragma once
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>

namespace OZM {

struct tLanguagePackInfo {
  Glib::ustring id;       // the language pack's package id
  Glib::ustring version;  // the minimum version
  bool found;             // set when a good enough pack is installed
};

// Folder-scan callback, given a folder and a tLanguagePackInfo: 1 goes on, 0 stops (the
// first folder holding the id ends the scan).
SPARVOJSON_API unsigned char CheckLanguagePacks(Glib::ustring const& folder, void* info);

}  // namespace OZM
