// PX.CThemes: the theme images of the theme packs in the downloads folder, the system's
// default pack first.
#pragma once
#include <glibmm/ustring.h>

#include "PluginInterface.h"

// Folder-scan callback: appends the folder to the list (a std::vector<Glib::ustring>) when it
// is a theme pack offered to the current player; always goes on.
unsigned char GetNewThemePack(Glib::ustring const& folder, void* list);

namespace PX_CThemes {
void get(FnInfo* fn);  // an array of theme image paths
}
