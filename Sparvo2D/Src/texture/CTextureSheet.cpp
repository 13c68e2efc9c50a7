// Texture sheets: the atlas JSON read into a map of picture names to rectangles.
#include <Sparvo2D/CTextureSheet.h>

#include <Sparvo2D/CTextureManager.h>
#include <SparvoJSON/JsonFile.h>
#include "Plovix/Tessel/DebugMPI.h"

using Plovix::Tessel::CDebugMPI;
using Plovix::Tessel::kDbgLvlNoteable;

namespace {
// Whole pixels from the file; a missing element reads as 0.
tFixed Pixel(const OZM::Value& array, int index) { return tFixed::FromInt(array[index].asInt()); }
// The first two elements of an array such as P1 become x and y.
tVect2 Point(const OZM::Value& array) { return tVect2{Pixel(array, 0), Pixel(array, 1)}; }
}  // namespace

CTextureSheet::CTextureSheet() = default;

// Further files can be merged into the same map with addFromJson.
CTextureSheet::CTextureSheet(const Glib::ustring& path) { addFromJson(path); }

CTextureSheet::~CTextureSheet() = default;

void CTextureSheet::addFromJson(const Glib::ustring& path) {
  CDebugMPI debug(0);
  debug.DebugOut(kDbgLvlNoteable, "Adding file to textureMap: [%s]...\n", path.c_str());
  // The folder keeps its trailing slash, so "art/ui.json" gives "art/". A path with no slash gives
  // an empty folder, so bitmap names are used as they stand.
  const std::string::size_type slash = path.raw().rfind('/');
  const Glib::ustring folder =
      slash == std::string::npos ? Glib::ustring() : Glib::ustring(path.raw().substr(0, slash + 1));
  OZM::CJSonFile document(path, 0);
  document.Load();  // an unreadable document reads as empty
  const OZM::Value& root = document.mRoot;
  const OZM::Value& images = root["ImageData"];
  debug.DebugOut(kDbgLvlNoteable, "loading Bitmaps... (%d total)\n", static_cast<int>(images.size()));
  for (unsigned i = 0; i < images.size(); ++i) {
    const OZM::Value& entry = images[i];
    // Each ImageData entry loads one texture, named relative to the sheet's folder. Every picture
    // listed in that entry shares this pointer.
    const boost::shared_ptr<CTexture> texture =
        CTextureManager::Instance()->load(folder + entry["Bitmap"].asString(), true, false, false);
    const OZM::Value& pictures = entry["Images"];
    for (unsigned j = 0; j < pictures.size(); ++j) {
      const OZM::Value& picture = pictures[j];
      // The map is keyed by the name's collation key, the same key getElement looks up. A name
      // seen again, in this file or an earlier one, overwrites that element's fields.
      tTextureSheetElement& element = textureMap[picture["Name"].asString().collate_key()];
      element.p1 = Point(picture["P1"]);
      element.p2 = Point(picture["P2"]);
      element.regPoint = Point(picture["RegPoint"]);
      const OZM::Value& crop = picture["CropRect"];
      // The four elements are read in the order x1, y1, x2, y2, as debugDump prints them.
      element.cropRect = tRect2{Pixel(crop, 0), Pixel(crop, 1), Pixel(crop, 2), Pixel(crop, 3)};
      element.texture = texture;
    }
  }
}

// Returns a copy of the element. An unknown name is logged and gives a default-constructed
// element.
tTextureSheetElement CTextureSheet::getElement(const Glib::ustring& name) {
  const auto found = textureMap.find(name.collate_key());
  if (found != textureMap.end()) return found->second;
  CDebugMPI(0).DebugOut(kDbgLvlNoteable, "could not find %s\n", name.c_str());
  return tTextureSheetElement();
}

// The names printed are the collation keys, not the names as the file wrote them.
void CTextureSheet::debugDump() {
  CDebugMPI debug(0);
  debug.DebugOut(kDbgLvlNoteable, "Current contents of Texture Sheet object:\n");
  debug.DebugOut(kDbgLvlNoteable, "--------------------------------------------------\n");
  for (const auto& item : textureMap) {
    const tTextureSheetElement& e = item.second;
    debug.DebugOut(kDbgLvlNoteable, "%s :\n", item.first.c_str());
    debug.DebugOut(kDbgLvlNoteable, "  p1:  [%f, %f]\n", e.p1.x.toReal(), e.p1.y.toReal());
    debug.DebugOut(kDbgLvlNoteable, "  p2:  [%f, %f]\n", e.p2.x.toReal(), e.p2.y.toReal());
    debug.DebugOut(kDbgLvlNoteable, "  reg: [%f, %f]\n", e.regPoint.x.toReal(), e.regPoint.y.toReal());
    debug.DebugOut(kDbgLvlNoteable, "  cropRect: [%f, %f]-[%f, %f]\n", e.cropRect.x1.toReal(), e.cropRect.y1.toReal(),
                   e.cropRect.x2.toReal(), e.cropRect.y2.toReal());
  }
}
