// What libhostif exports. The player needs only getSILibraryFactoryObject; the rest are
// process-wide data and helpers that other libraries of the player's process may look up.
#pragma once
#include "HostIfExport.h"

class ISILibraryFactory;

// Hands out the factory of library objects; 1, or 0 when it could not be made.
extern "C" HOSTIF_API int getSILibraryFactoryObject(ISILibraryFactory** out);

// Number of live per-player hubs.
extern HOSTIF_API int gNumberSIInterface;

// XOR masks that turn an ASCII letter to upper / lower case and leave every other byte.
extern HOSTIF_API unsigned char g_toupper_map[256];
extern HOSTIF_API unsigned char g_tolower_map[256];

// Debug hooks kept for the player's tooling; nothing in the system calls them.
extern "C" HOSTIF_API int Debugging();
extern "C" HOSTIF_API void FcDebugPanic();
