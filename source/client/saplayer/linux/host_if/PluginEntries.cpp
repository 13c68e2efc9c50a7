// Plug-in loading entry (not built yet: answers no plug-ins).
#include "SIInterface.h"

PluginInfo* SIInterface::SI_GetPluginInfo(MM_Object*, ExtensionInterface*) { return nullptr; }
