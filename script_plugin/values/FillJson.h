// Script objects and arrays to JSON values, walked through the player's property enumeration.
#pragma once
#include "PluginInterface.h"
#include "json_value.h"

// A JSON object of the script object's properties; an empty one for a null object.
OZM::Value FillJsonObject(ExtensionInterface* ext, void* object);
// A JSON array of the script array's elements (the player lists three properties before them).
OZM::Value FillJsonArray(ExtensionInterface* ext, void* array);
