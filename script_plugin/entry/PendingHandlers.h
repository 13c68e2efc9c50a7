// Stand-ins for the handlers and player callbacks of script classes that are not built yet:
// they store nothing, so a script sees its call's result as the player set it.
#pragma once
#include "PluginInterface.h"

void PendingHandler(FnInfo* fn);
// The player's exit and resume notifications (the application-stack class answers them).
void notifyOnExit(void* data);
void notifyOnResume(void* data);
