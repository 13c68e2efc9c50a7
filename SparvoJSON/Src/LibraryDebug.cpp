/*
 * Defines the global debug_mpi object that the library writes debug output through.
 */
#include "LibraryDebug.h"

Plovix::Tessel::CDebugMPI debug_mpi(0x281);
