// The framework library's own debug object (module 512). It has internal linkage, so it can
// never bind to another library's object of the same name.
#pragma once
#include "Plovix/Tessel/DebugMPI.h"

Plovix::Tessel::CDebugMPI& LibraryDebug();
