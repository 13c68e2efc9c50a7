// The plug-in's own debug-output object (module id 0x200); every handler writes through it.
// It stays inside the library: other libraries in the process keep their own.
#pragma once
#include "Plovix/Tessel/DebugMPI.h"

extern Plovix::Tessel::CDebugMPI debugMPI_;

// Levels of the plug-in's lines.
const Plovix::Tessel::tDebugLevel kPluginError = Plovix::Tessel::kDbgLvlCritical;     // "ERROR:  " lines
const Plovix::Tessel::tDebugLevel kPluginWarning = Plovix::Tessel::kDbgLvlImportant;  // "WARNING:  " lines
const Plovix::Tessel::tDebugLevel kPluginInfo = Plovix::Tessel::kDbgLvlNoteable;
const Plovix::Tessel::tDebugLevel kPluginTrace = Plovix::Tessel::kDbgLvlVerbose;
