// PX.OS.system: a script's shell command line, run through the device's command runner.
#pragma once
#include "PluginInterface.h"

// system(command): the raw wait status; -1 without a command.
void PX_OS_system(FnInfo* fn);
