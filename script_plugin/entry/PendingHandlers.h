// Stand-ins for the handlers of script classes that are not built yet:
// they store nothing, so a script sees its call's result as the player set it.
#pragma once
#include "PluginInterface.h"

void PendingHandler(FnInfo* fn);
