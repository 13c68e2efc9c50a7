// Script objects and arrays to JSON values, walked through the player's property enumeration.
#pragma once
#include <string>

#include <SparvoJSON/JsonValue.h>
#include "PluginInterface.h"

// A JSON object of the script object's properties; an empty one for a null object.
OZM::Value FillJsonObject(ExtensionInterface* ext, void* object);
// A JSON array of the script array's elements (the player lists three properties before them).
OZM::Value FillJsonArray(ExtensionInterface* ext, void* array);
// The compact text (ending in "\n") that the value FillJsonObject / FillJsonArray makes would be
// written in, made straight from the walk.
std::string JsonTextOfObject(ExtensionInterface* ext, void* object);
std::string JsonTextOfArray(ExtensionInterface* ext, void* array);
