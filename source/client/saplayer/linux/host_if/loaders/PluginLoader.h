// Loading of the player's extension plug-ins listed in "plugin.ini".
#pragma once
#include "SIPlayerInterface.h"

// Opens the library at `path` and returns the record of its InitPlugin (its handle written
// in), or null. The library stays loaded in every case.
PluginInfo* LoadPlugin(const char* path, MM_Object* movie, ExtensionInterface* extension);
