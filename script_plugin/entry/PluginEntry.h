// The plug-in's entry, as the loader finds it by name.
#pragma once
#include "PluginInterface.h"

extern "C" __attribute__((visibility("default"))) PluginInfo* InitPlugin(MM_Object*, ExtensionInterface*);
