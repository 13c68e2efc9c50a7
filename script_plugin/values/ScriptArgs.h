// Reading a call's arguments through the player.
#pragma once
#include <glibmm/ustring.h>

#include "PluginInterface.h"

// The value's text as the player gives it (its own conversion for other types), freed through
// the player; "" when the player gives none.
Glib::ustring ArgText(ExtensionInterface* ext, void* value);
