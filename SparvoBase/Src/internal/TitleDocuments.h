// The documents a title is loaded and entered with: the platform's compatibility entry of a
// product, and the view-frame document of a title on the tablets.
#pragma once
#include <glibmm/ustring.h>

#include <SparvoJSON/JsonValue.h>

namespace titledocs {

// The entry of the product ("0x%08X") in the platform's compatibility document, when the
// platform has one, it loads and the entry is an object.
bool CompatibilityEntry(unsigned long productId, OZM::Value& entry);
// A whole number of the entry that fits a signed 32-bit word and is not negative.
bool CountOf(const OZM::Value& entry, const char* key, long& value);
// The title's view-frame document, or "" when it asks for none: "ViewFrame" of its
// "GameInfo.json", else the document its metadata's device type and locale choose.
Glib::ustring ViewFrameDocument(Glib::ustring const& titleFolder, Glib::ustring const& appPath);
// Whether the title folder's "GameInfo.json" loads and has the key.
bool GameInfoHas(Glib::ustring const& titleFolder, const char* key);

}  // namespace titledocs
