// What libhostif exports. The player needs only getSILibraryFactoryObject; the rest are
// process-wide data and helpers that other libraries of the player's process may look up.
#pragma once
#include <hostif/HostIfExport.h>

class ISILibraryFactory;
struct IAllocator;

// Hands out a new factory of library objects, which the player ends with its release call; 1, or
// 0 when it could not be made.
extern "C" HOSTIF_API int getSILibraryFactoryObject(ISILibraryFactory** out);

// Number of live per-player hubs.
extern HOSTIF_API int gNumberSIInterface;

// XOR masks that turn an ASCII letter to upper / lower case and leave every other byte.
extern HOSTIF_API unsigned char g_toupper_map[256];
extern HOSTIF_API unsigned char g_tolower_map[256];

// Debug hooks kept for the player's tooling; nothing in the system calls them.
extern "C" HOSTIF_API int Debugging();
extern "C" HOSTIF_API void FcDebugPanic();

// The allocator the player hands to video decoder libraries, and its primitives. New and ZeroNew
// (zero-filled) give a malloc block the caller frees with Delete, or null when memory runs out.
extern "C" HOSTIF_API void* CFAllocator_New(IAllocator* allocator, unsigned long size);
extern "C" HOSTIF_API void* CFAllocator_ZeroNew(IAllocator* allocator, unsigned long size);
extern "C" HOSTIF_API void CFAllocator_Delete(IAllocator* allocator, void* block);
// 0 with a new allocator in *out; -2 when memory runs out; -3 for a null slot.
extern "C" HOSTIF_API int CFAllocator_CreateComponentSingleton(IAllocator** out);
// 0, or -3 for null.
extern "C" HOSTIF_API int CFAllocator_FreeComponentSingleton(IAllocator* allocator);
// malloc, free and memset under exported names; AllocateSysMem gives null when memory runs out.
extern "C" HOSTIF_API void* AllocateSysMem(unsigned long size, void* unused);
extern "C" HOSTIF_API void FreeSysMem(void* block, void* unused);
extern "C" HOSTIF_API void MemSet(void* block, unsigned char value, unsigned long size);

// Month abbreviations "Jan" to "Dec".
extern HOSTIF_API const char* monthNames[12];

// Widens `count` bytes into 16-bit units and a terminating zero unit; returns `count`.
extern "C" HOSTIF_API int cstrToutf(const char* text, int count, unsigned short* out);
// New array of the low bytes up to the first unit whose low byte is 0, terminated, which the
// caller frees with delete[]; null for null text or when memory runs out.
extern "C" HOSTIF_API char* utfTocstr(const unsigned short* text);
// UTF-8 to UTF-16 (with a byte-order mark) and back; -1 on failure, else
// (length + 1) * 2, respectively length / 2.
extern "C" HOSTIF_API int ConvertCStringToUTF16String(const char* in, int length, char* out);
extern "C" HOSTIF_API int ConvertUTF16StringToCString(const char* in, int length, char* out);
