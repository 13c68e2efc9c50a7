// The data library's own debug object (module 0x281), alive from load to unload.
#pragma once
#include "Plovix/Tessel/DebugMPI.h"

extern Plovix::Tessel::CDebugMPI debug_mpi;
