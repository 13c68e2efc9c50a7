// The plug-in's debug-output object, made when the library is loaded.
#include "entry/PluginDebug.h"

Plovix::Tessel::CDebugMPI debugMPI_(0x200);
